/*
 * Checks small editor widgets by setting values in code or sending simulated mouse and key events,
 * then reading back values, texts and signals. Spin2D edits go through a helper that types into
 * the inner line edit, so they take the same path as user input. Steps within a test depend on
 * their order, since later checks build on the ratio, selection or tab order left by earlier ones.
 */
#include "editor/gui/widgets/clickable_tab_bar.hpp"
#include "editor/gui/widgets/custom_tree_view.hpp"
#include "editor/gui/widgets/enum_combo.hpp"
#include "editor/gui/widgets/smaller_spin_box.hpp"
#include "editor/gui/widgets/spin_2d.hpp"
#include "editor/gui/widgets/tab_bar_close_button.hpp"

#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kelvane;
using namespace kelvane::gui;

namespace {

// Replaces the text of a spin box as a user would and confirms it: one value change per call.
void type_value(QAbstractSpinBox* box, const QString& text)
{
    // Without this the box would report a change for each key, so typing "20" would signal once
    // for 2 and again for 20, and the callers' signal counts would be off.
    box->setKeyboardTracking(false);
    auto edit = box->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Enter);
}

} // namespace

TEST(SmallerSpinBoxTest, OneCompactWidthForEveryBox)
{
    SmallerSpinBox first;
    EXPECT_EQ(first.value(), 0);
    EXPECT_EQ(first.decimals(), 2);
    EXPECT_EQ(first.maximum(), 999999.99);
    EXPECT_EQ(first.minimum(), -999999.99);
    int width = first.sizeHint().width();
    EXPECT_EQ(first.width(), width);

    // An integer box with a font four times as large must still report the decimal box's width, so
    // the width follows neither the number type nor the box's own font.
    SmallerSpinBoxInt other;
    QFont big = other.font();
    big.setPointSize(big.pointSize() * 4);
    other.setFont(big);
    EXPECT_EQ(other.sizeHint().width(), width);
    EXPECT_EQ(other.maximum(), 999999);
    EXPECT_EQ(other.minimum(), -999999);
}

TEST(Spin2DTest, RatioLock)
{
    Spin2D free;
    free.set_value(10, 5);
    QSignalSpy free_spy(&free, &Spin2D::value_changed);
    type_value(free.spin_box_x(), "20");
    EXPECT_EQ(free.y(), 5);
    EXPECT_EQ(free_spy.count(), 1);
    EXPECT_EQ(free.ratio_lock_button(), nullptr);

    Spin2D locked(true);
    ASSERT_NE(locked.ratio_lock_button(), nullptr);
    EXPECT_EQ(locked.ratio_lock_button()->toolTip(), "Lock Ratio");
    locked.set_value(QSizeF(40, 20));
    EXPECT_EQ(locked.spin_box_x()->minimum(), 0);
    QSignalSpy spy(&locked, &Spin2D::value_changed);
    QTest::mouseClick(locked.ratio_lock_button(), Qt::LeftButton);
    EXPECT_TRUE(locked.ratio_lock());
    // With 40 by 20 locked the ratio is 2, so x 10 gives y 5 and y 30 gives x 60. Two edits make
    // two signals because the coupled change adds none of its own.
    type_value(locked.spin_box_x(), "10");
    EXPECT_EQ(locked.y(), 5);
    type_value(locked.spin_box_y(), "30");
    EXPECT_EQ(locked.x(), 60);
    EXPECT_EQ(spy.count(), 2);

    // A zero second value keeps the ratio already captured, both through set_value and when
    // the lock is engaged again.
    locked.set_value(7, 0);
    // The ratio is still 2, so y 4 gives x 8. The count rises only from 2 to 3, which also shows
    // that set_value emits nothing.
    type_value(locked.spin_box_y(), "4");
    EXPECT_EQ(locked.x(), 8);
    EXPECT_EQ(locked.value_size(), QSizeF(8, 4));
    EXPECT_EQ(spy.count(), 3);

    // This click releases the lock, and the one after set_value engages it with y at 0. The old
    // ratio of 2 survives, so y 1 moves x from 3 to 2.
    QTest::mouseClick(locked.ratio_lock_button(), Qt::LeftButton);
    locked.set_value(3, 0);
    QTest::mouseClick(locked.ratio_lock_button(), Qt::LeftButton);
    type_value(locked.spin_box_y(), "1");
    EXPECT_EQ(locked.x(), 2);

    // A ratio of 0 locks nothing.
    QTest::mouseClick(locked.ratio_lock_button(), Qt::LeftButton);
    locked.set_value(0, 5);
    QTest::mouseClick(locked.ratio_lock_button(), Qt::LeftButton);
    type_value(locked.spin_box_y(), "9");
    EXPECT_EQ(locked.x(), 0);
}

TEST(Spin2DTest, ScaleShownAsPercent)
{
    Spin2D spin;
    QSignalSpy spy(&spin, &Spin2D::value_changed);
    // A QVector2D is taken as a scale factor and shown times 100, so 0.5 reads as 50%, while
    // value_vector returns the factor itself.
    spin.set_value(QVector2D(0.5, 2));
    EXPECT_EQ(spin.spin_box_x()->text(), "50%");
    EXPECT_EQ(spin.spin_box_y()->text(), "200%");
    EXPECT_EQ(spin.value_vector(), QVector2D(0.5, 2));
    EXPECT_EQ(spy.count(), 0);
    // A QPointF is taken in plain units. 1.25 is rounded to 1 when it is set, so it has to be set
    // again after set_decimals for the fraction to survive.
    spin.set_value(QPointF(1.25, -3));
    EXPECT_EQ(spin.value_point(), QPointF(1, -3));
    spin.set_decimals(2);
    spin.set_value(QPointF(1.25, -3));
    EXPECT_EQ(spin.value_point(), QPointF(1.25, -3));
}

TEST(EnumComboTest, LabelsAndIcons)
{
    struct Case
    {
        QVariant value;
        QString label;
        QString icon;
    };
    // The result depends on the enum type the variant carries, so a plain int, or a string that
    // spells a key, gets an empty label and the unknown icon.
    const Case cases[] = {
        {QVariant::fromValue(model::Fill::EvenOdd), "Even Odd", "fill-rule-even-odd"},
        {QVariant::fromValue(model::Fill::NonZero), "NonZero", "fill-rule-nonzero"},
        {QVariant::fromValue(model::Stroke::SquareCap), "Square", "stroke-cap-square"},
        {QVariant::fromValue(model::Stroke::BevelJoin), "Bevel", "stroke-join-bevel"},
        {QVariant::fromValue(model::Gradient::Radial), "Radial", "paint-gradient-radial"},
        {QVariant(2), "", "paint-unknown"},
        {QVariant(QString("Radial")), "", "paint-unknown"},
    };
    for ( const auto& c : cases )
    {
        auto data = EnumCombo::data_for(c.value);
        EXPECT_EQ(data.first, c.label) << c.value.typeName();
        EXPECT_EQ(QString::fromLatin1(data.second), c.icon) << c.value.typeName();
    }

    // Any other enum shows its key; a value without a key shows nothing.
    auto data = EnumCombo::data_for(QMetaEnum::fromType<Qt::CursorShape>(), Qt::ArrowCursor);
    EXPECT_EQ(data.first, "ArrowCursor");
    EXPECT_STREQ(data.second, "paint-unknown");
    data = EnumCombo::data_for(QMetaEnum::fromType<model::Stroke::Cap>(), 5);
    EXPECT_EQ(data.first, "");
    EXPECT_STREQ(data.second, "paint-unknown");
}

TEST(EnumComboTest, PopulatesFromAVariant)
{
    EnumCombo combo;
    EXPECT_FALSE(combo.set_data_from_qvariant(QVariant(3)));
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.current_value(), 0);

    ASSERT_TRUE(combo.set_data_from_qvariant(QVariant::fromValue(model::Stroke::RoundJoin)));
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "Miter");
    EXPECT_EQ(combo.current_value(), int(model::Stroke::RoundJoin));
    EXPECT_EQ(combo.currentText(), "Round");

    combo.set_current_value(model::Stroke::BevelJoin);
    EXPECT_EQ(combo.currentText(), "Bevel");
    combo.set_current_value(12345);
    EXPECT_EQ(combo.currentText(), "Bevel");

    // Picking an item as a user would.
    QSignalSpy activated(&combo, &QComboBox::activated);
    combo.setFocus();
    // Round sits just above Bevel, so one Up press selects it. QComboBox emits activated for user
    // choices only, not for changes made in code.
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.current_value(), int(model::Stroke::RoundJoin));
    EXPECT_EQ(activated.count(), 1);

    combo.set_data(QMetaEnum::fromType<model::Fill::Rule>(), model::Fill::EvenOdd);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), "Even Odd");
}

TEST(ClickableTabBarTest, RightAndMiddleClicks)
{
    ClickableTabBar bar;
    bar.addTab("One");
    bar.addTab("Two");
    // Keeps the tabs at their natural width instead of stretching them over the 400 pixels, which
    // leaves empty bar at x 390 for the last two clicks, where no signal may follow.
    bar.setExpanding(false);
    bar.resize(400, 40);
    bar.show();
    QSignalSpy menu(&bar, &ClickableTabBar::context_menu_requested);
    QSignalSpy close(&bar, &QTabBar::tabCloseRequested);

    QPoint second = bar.tabRect(1).center();
    QTest::mouseClick(&bar, Qt::RightButton, {}, second);
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toInt(), 1);
    QTest::mouseClick(&bar, Qt::MiddleButton, {}, bar.tabRect(0).center());
    ASSERT_EQ(close.count(), 1);
    EXPECT_EQ(close.at(0).at(0).toInt(), 0);

    QTest::mouseClick(&bar, Qt::RightButton, {}, QPoint(390, 20));
    QTest::mouseClick(&bar, Qt::MiddleButton, {}, QPoint(390, 20));
    EXPECT_EQ(menu.count(), 1);
    EXPECT_EQ(close.count(), 1);
}

TEST(TabBarCloseButtonTest, ClosesTheTabItSitsOnAfterAMove)
{
    QTabBar bar;
    bar.setMovable(true);
    for ( auto name : {"A", "B", "C"} )
        bar.addTab(name);
    for ( int i = 0; i < 3; i++ )
        TabBarCloseButton::add_button(&bar, i);
    bar.show();
    // The style decides which side holds the close button, and tabButton returns null for a side
    // without one.
    auto side = QTabBar::ButtonPosition(
        bar.style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, &bar));
    auto button = qobject_cast<TabBarCloseButton*>(bar.tabButton(0, side));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Delete Composition");
    EXPECT_EQ(button->size(), button->sizeHint());
    EXPECT_EQ(button->minimumSizeHint(), button->sizeHint());

    // The order becomes B, C, A and the button travels with tab A to index 2. A button that
    // remembered its first index, 0, would ask to close B.
    bar.moveTab(0, 2);
    QSignalSpy close(&bar, &QTabBar::tabCloseRequested);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(close.count(), 1);
    EXPECT_EQ(close.at(0).at(0).toInt(), 2);
}

TEST(CustomTreeViewTest, RightClickKeepsTheSelection)
{
    QStandardItemModel model;
    for ( auto name : {"one", "two", "three"} )
        model.appendRow(new QStandardItem(name));
    CustomTreeView view;
    view.setModel(&model);
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    view.resize(200, 200);
    view.show();

    QRect first = view.visualRect(model.index(0, 0));
    QRect third = view.visualRect(model.index(2, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_EQ(view.currentIndex(), model.index(0, 0));

    QSignalSpy menu(&view, &QWidget::customContextMenuRequested);
    // A stock tree view would select the pressed row on a right click. Here the first row stays
    // current while the menu position, in viewport coordinates like visualRect, points at the
    // third.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, third.center());
    EXPECT_EQ(view.currentIndex(), model.index(0, 0));
    EXPECT_EQ(view.selectionModel()->selectedIndexes(), QModelIndexList{model.index(0, 0)});
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(0).toPoint(), third.center());
}
