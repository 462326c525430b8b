/*
 * Sets up one form in two ways, compiled into a class by uic and loaded from its .ui file at run
 * time, and checks that the colour widgets get the same kind of settings both times. The compiled
 * path calls setters directly, so it breaks at build time when a setter is missing. The run-time
 * path goes through the meta-object and needs a loader that can turn class names into widgets.
 */
#include "ui_color_form.h"

#include "compat/color_widgets/color_line_edit.hpp"

#include <QFile>
#include <QUiLoader>

#include "widget_test_support.hpp"

using namespace color_widgets;

// A form compiled by uic sets the widgets' properties through the setters it derives from the
// property names; the widgets come out configured as the form says.
TEST(ColorForm, CompiledFormConfiguresTheWidgets)
{
    // The created widgets are children of this one, which deletes them; the Ui object just holds
    // pointers to them.
    QWidget form;
    Ui::ColorForm ui;
    ui.setupUi(&form);
    EXPECT_EQ(ui.color_hsl->selectorShape(), ColorWheel::ShapeSquare);
    EXPECT_FALSE(ui.color_hsl->rotatingSelector());
    EXPECT_EQ(ui.color_hsl->colorSpace(), ColorWheel::ColorHSL);
    EXPECT_EQ(ui.color_preview->displayMode(), ColorPreview::AllAlpha);
    EXPECT_FALSE(ui.color_preview->drawFrame());
    EXPECT_EQ(ui.color_preview->color(), QColor(Qt::black));
    EXPECT_EQ(ui.color_preview->toolTip(), "Primary Color");
    EXPECT_TRUE(ui.color_line_edit->showAlpha());
    EXPECT_EQ(ui.swatch->colorSize(), QSize(32, 32));
    EXPECT_TRUE(ui.swatch->showClearColor());
    // Hues run from 0 to 359, as 360 would be red again.
    EXPECT_EQ(ui.slider_hsv_hue->maximum(), 359);
}

namespace {

// Creates the colour widgets by class name, as the editor's plugin forms do at run time.
class ColorFormLoader : public QUiLoader
{
public:
    // Called by QUiLoader for the widgets in the file, with the class name as written there. The
    // names are compared with their namespace. A colour class that neither this chain nor the base
    // loader knows cannot be created, so a new one in the form needs a branch here.
    QWidget* createWidget(const QString& class_name, QWidget* parent, const QString& name) override
    {
        QWidget* widget = nullptr;
        if ( class_name == "color_widgets::ColorWheel" )
            widget = new ColorWheel(parent);
        else if ( class_name == "color_widgets::ColorSelector" )
            widget = new ColorSelector(parent);
        else if ( class_name == "color_widgets::ColorLineEdit" )
            widget = new ColorLineEdit(parent);
        else if ( class_name == "color_widgets::Swatch" )
            widget = new Swatch(parent);
        else if ( class_name == "color_widgets::HueSlider" )
            widget = new HueSlider(parent);
        // Plain Qt widgets are left to the base class, which also gives them their object name.
        if ( !widget )
            return QUiLoader::createWidget(class_name, parent, name);
        // The constructors take just the parent, so the name is set here; without it the findChild
        // calls in the test would return null.
        widget->setObjectName(name);
        return widget;
    }
};

} // namespace

TEST(ColorForm, FormLoadedAtRunTimeConfiguresTheWidgets)
{
    QFile file(KV_TEST_DATA_DIR "/color_form.ui");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ColorFormLoader loader;
    // load() gives the caller the root widget, and deleting that deletes the whole tree. A null
    // result leaves its reason in errorString().
    std::unique_ptr<QWidget> form(loader.load(&file));
    ASSERT_NE(form, nullptr) << loader.errorString().toStdString();
    auto wheel = form->findChild<ColorWheel*>("color_hsl");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->selectorShape(), ColorWheel::ShapeSquare);
    EXPECT_FALSE(wheel->rotatingSelector());
    EXPECT_EQ(wheel->colorSpace(), ColorWheel::ColorHSL);
    // The form's preview is a ColorSelector here, and its display mode and frame come from the
    // ColorPreview base.
    auto preview = form->findChild<ColorSelector*>("color_preview");
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->displayMode(), ColorPreview::AllAlpha);
    EXPECT_FALSE(preview->drawFrame());
    EXPECT_TRUE(form->findChild<ColorLineEdit*>("color_line_edit")->showAlpha());
    EXPECT_EQ(form->findChild<Swatch*>("swatch")->colorSize(), QSize(32, 32));

    // Scripts read and write the widgets' values by property name.
    EXPECT_TRUE(preview->setProperty("color", QColor(Qt::red)));
    EXPECT_EQ(preview->property("color").value<QColor>(), QColor(Qt::red));
}
