/*
 * Tests a dock style and two item delegates by what they produce: grabbed pixels for the dock
 * title, the text that reaches the style for elision, and the size hint for row height. The dock
 * tests compare two windows that differ only in whether Fusion is wrapped, so a difference in the
 * images comes from the wrapper.
 */
#include "editor/gui/widgets/better_elide_delegate.hpp"
#include "editor/gui/widgets/dock_widget_style.hpp"
#include "editor/gui/widgets/fixed_height_delegate.hpp"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

#include "red_pixels.hpp"

using namespace kelvane::gui::style;

namespace {

// A main window with one docked dock, drawn through the dock style when asked.
struct DockWindow
{
    QMainWindow window;
    QDockWidget* dock;
    std::unique_ptr<QStyle> style;

    DockWindow(bool dock_style, const QIcon& icon)
    {
        dock = new QDockWidget("Layers", &window);
        dock->setWidget(new QLabel("contents"));
        dock->setWindowIcon(icon);
        QStyle* fusion = QStyleFactory::create("Fusion");
        style.reset(dock_style ? new DockWidgetStyle(fusion) : fusion);
        // QWidget::setStyle does not take ownership, so the style member has to keep the object
        // alive while the dock draws with it.
        dock->setStyle(style.get());
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        window.resize(300, 200);
        window.show();
    }

    QImage grab() const { return dock->grab().toImage(); }
};

// Records the text the delegate hands to the style.
class RecordingStyle : public QProxyStyle
{
public:
    RecordingStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if ( element == CE_ItemViewItem )
            if ( auto item = qstyleoption_cast<const QStyleOptionViewItem*>(option) )
                texts.push_back(item->text);
        // Forwarding keeps the normal drawing intact; the recorder only listens.
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // Mutable because drawControl is const in QStyle and still has to append here.
    mutable QStringList texts;
};

} // namespace

TEST(DockWidgetStyleTest, TitleWithoutIconIsUnchanged)
{
    DockWindow plain(false, QIcon());
    DockWindow styled(true, QIcon());
    EXPECT_EQ(plain.grab(), styled.grab());
}

TEST(DockWidgetStyleTest, IconDrawnInFrontOfTheTitle)
{
    DockWindow plain(false, red_icon());
    DockWindow styled(true, red_icon());
    // The unwrapped style draws no icon in the title, so red found in the styled image can only
    // come from the dock style.
    EXPECT_TRUE(red_extent(plain.grab()).isNull());

    QImage image = styled.grab();
    QRect icon = red_extent(image);
    // A null rectangle has width and height 0 and would pass the square and size checks below, so
    // the test stops here if no icon was drawn.
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.width(), icon.height());
    int tool_bar_icon = styled.style->pixelMetric(QStyle::PM_ToolBarIconSize);
    EXPECT_LE(icon.height(), tool_bar_icon);
    // The icon sits in the title bar, above the dock's contents.
    EXPECT_LT(icon.bottom(), styled.dock->widget()->geometry().top());
    EXPECT_NE(image, plain.grab());
}

TEST(BetterElideDelegateTest, KeepsTheEndOfLongTexts)
{
    QStandardItemModel model;
    model.appendRow(
        new QStandardItem("a very long log message that cannot fit, ending with the cause"));
    RecordingStyle style;
    QListView view;
    view.setStyle(&style);
    BetterElideDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.resize(120, 60);

    QImage target(120, 60, QImage::Format_ARGB32);
    QPainter painter(&target);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    // initFrom does not set the widget. It is the delegate's link to the view's recording style; a
    // standard styled delegate without it paints through the application style.
    option.widget = &view;
    option.rect = QRect(0, 0, 120, 20);
    delegate.paint(&painter, option, model.index(0, 0));

    ASSERT_EQ(style.texts.size(), 1);
    const QString& text = style.texts.front();
    // The ellipsis character comes first and the ending is kept, so the text is cut on the left to
    // fit the 120 pixels.
    EXPECT_TRUE(text.startsWith(QChar(0x2026))) << text.toStdString();
    EXPECT_TRUE(text.endsWith("the cause")) << text.toStdString();
}

TEST(FixedHeightDelegateTest, RowHeight)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem("row"));
    FixedHeightDelegate delegate;
    QStyleOptionViewItem option;
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)).height(), -1);
    // The fraction is dropped, not rounded: 24.7 gives 24, where rounding would give 25. Until a
    // height is set, the hint's height is -1.
    delegate.height = 24.7;
    EXPECT_EQ(delegate.sizeHint(option, model.index(0, 0)).height(), 24);
}
