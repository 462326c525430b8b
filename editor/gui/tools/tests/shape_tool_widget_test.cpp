/*
 * Exercises the side panels of the shape tools: three exclusive choices for what a new shape is
 * put in (nothing, a group or a layer), two style check boxes, and the extra star fields. The
 * panels have no link to each other. They meet only in the shared "tools" settings, which a panel
 * reads when it is built or shown and writes when the user acts. The tests therefore drive the
 * widgets by object name and compare three views of the same state: the widgets, the panel's
 * accessors and the stored values.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "editor/core/model/shapes/polystar.hpp"
#include "editor/gui/tools/shape_tool_widget.hpp"
#include "editor/gui/tools/star_tool_widget.hpp"
#include "tool_canvas_fixture.hpp"

using namespace kelvane;
using namespace kelvane::gui;

namespace {

namespace settings = app::settings;

// Tests fill this by position, so the member order is part of every expectation. For example
// {false, true, false, true, false, true, true} means Group chosen, fill on, stroke off, and both
// boxes enabled.
struct Checks
{
    bool raw, group, layer, fill, stroke;
    bool fill_enabled, stroke_enabled;
};

// Reads the widgets rather than the panel's accessors, because only the widgets show whether a box
// is greyed out. The lookups are dereferenced directly, so the five object names must exist in the
// panel.
Checks checks_of(const ShapeToolWidget& panel)
{
    auto radio = [&](const char* name) {
        return panel.findChild<QRadioButton*>(name)->isChecked();
    };
    auto box = [&](const char* name) { return panel.findChild<QCheckBox*>(name); };
    return {radio("check_raw_shape"),
            radio("check_group"),
            radio("check_layer"),
            box("check_fill")->isChecked(),
            box("check_stroke")->isChecked(),
            box("check_fill")->isEnabled(),
            box("check_stroke")->isEnabled()};
}

// Compares flag by flag with non-fatal checks, so one failing run names every flag that differs.
void expect_checks(const ShapeToolWidget& panel, Checks expected)
{
    Checks got = checks_of(panel);
    EXPECT_EQ(got.raw, expected.raw);
    EXPECT_EQ(got.group, expected.group);
    EXPECT_EQ(got.layer, expected.layer);
    EXPECT_EQ(got.fill, expected.fill);
    EXPECT_EQ(got.stroke, expected.stroke);
    EXPECT_EQ(got.fill_enabled, expected.fill_enabled);
    EXPECT_EQ(got.stroke_enabled, expected.stroke_enabled);
}

// Looks up the common button base class, so radio buttons and check boxes both work. click() acts
// as the user would: it emits clicked, which setChecked() does not, and it does nothing on a
// disabled button. The assertion leaves only this helper, and the calling test carries on.
void click(const ShapeToolWidget& panel, const char* name)
{
    auto button = panel.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// Asks the settings, not a panel, so it proves that a choice was saved and not merely displayed.
bool stored(const char* key)
{
    return settings::get<bool>("tools", key);
}

class ShapeToolWidgetTest : public testing::Test
{
protected:
    // Runs before the test body, so the settings are registered by the time the first panel reads
    // them.
    ShapeToolWidgetTest() { tools::test::register_tool_settings(); }
};

TEST_F(ShapeToolWidgetTest, StartsWithGroupFillAndStrokeAndTheStarDefaults)
{
    ShapeToolWidget panel;
    EXPECT_EQ(panel.objectName(), "ShapeToolWidget");
    expect_checks(panel, {false, true, false, true, true, true, true});
    EXPECT_TRUE(panel.create_group());
    EXPECT_FALSE(panel.create_layer());
    EXPECT_TRUE(panel.create_fill());
    EXPECT_TRUE(panel.create_stroke());
    EXPECT_TRUE(stored("shape_check_group"));
    EXPECT_FALSE(stored("shape_check_layer"));

    StarToolWidget star;
    EXPECT_EQ(star.star_type(), model::PolyStar::Star);
    EXPECT_DOUBLE_EQ(star.spoke_ratio(), 0.5);
    EXPECT_EQ(star.points(), 5);
    // The star's own box sits above the shape choices.
    auto first = qobject_cast<QGroupBox*>(star.layout()->itemAt(0)->widget());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), "Star");
}

TEST_F(ShapeToolWidgetTest, RawShapeDisablesFillAndStrokeAndGroupBringsThemBack)
{
    ShapeToolWidget panel;
    QSignalSpy changed(&panel, &ShapeToolWidget::checks_changed);
    click(panel, "check_stroke");
    expect_checks(panel, {false, true, false, true, false, true, true});
    click(panel, "check_raw_shape");
    // Raw Shape clears both boxes as well as disabling them, and the cleared values are stored
    // too.
    expect_checks(panel, {true, false, false, false, false, false, false});
    EXPECT_FALSE(stored("shape_check_fill"));
    EXPECT_FALSE(stored("shape_check_stroke"));
    EXPECT_TRUE(stored("shape_check_raw_shape"));
    click(panel, "check_layer");
    // Fill returns checked and stroke unchecked: the panel remembers what stood before Raw Shape,
    // not a fixed default.
    expect_checks(panel, {false, false, true, true, false, true, true});
    EXPECT_TRUE(panel.create_layer());
    EXPECT_TRUE(stored("shape_check_fill"));
    // One signal for each of the three clicks (stroke, raw, layer), although changing a radio
    // choice toggles two buttons.
    EXPECT_EQ(changed.count(), 3);

    // A panel built while the raw shape is stored: Group then brings back the stored states.
    click(panel, "check_raw_shape");
    ShapeToolWidget later;
    expect_checks(later, {true, false, false, false, false, false, false});
    click(later, "check_group");
    // The stored fill and stroke were both false when this panel was built, so the boxes come back
    // enabled but unchecked. The first panel would have restored its fill.
    expect_checks(later, {false, true, false, false, false, true, true});
}

TEST_F(ShapeToolWidgetTest, PanelsShareTheirChoicesAndReloadThemWhenShown)
{
    ShapeToolWidget rectangle_panel;
    ShapeToolWidget ellipse_panel;
    rectangle_panel.show();
    click(rectangle_panel, "check_layer");
    click(rectangle_panel, "check_fill");
    rectangle_panel.hide();

    // Built before the clicks and not shown since, so it still holds the old choice. Showing it is
    // what reloads the settings.
    EXPECT_FALSE(ellipse_panel.create_layer());
    ellipse_panel.show();
    EXPECT_TRUE(ellipse_panel.create_layer());
    EXPECT_FALSE(ellipse_panel.create_fill());
    EXPECT_TRUE(ellipse_panel.create_stroke());

    // Through a real settings file: what one run stores, the next shows.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.ini");
    {
        // The inner scopes matter: QSettings writes pending changes when it is destroyed, so each
        // block finishes with the file before the next one opens it.
        QSettings file(path, QSettings::IniFormat);
        settings::Settings::instance().save(file);
    }
    {
        QSettings file(path, QSettings::IniFormat);
        EXPECT_EQ(file.value("tools/shape_check_layer").toBool(), true);
        EXPECT_EQ(file.value("tools/shape_check_group").toBool(), false);
        EXPECT_EQ(file.value("tools/shape_check_fill").toBool(), false);
    }
    // Reverses layer and group in memory, so that the values seen afterwards can only have come
    // from loading the file.
    settings::set("tools", "shape_check_layer", false);
    settings::set("tools", "shape_check_group", true);
    {
        QSettings file(path, QSettings::IniFormat);
        settings::Settings::instance().load(file);
    }
    ShapeToolWidget next_run;
    EXPECT_TRUE(next_run.create_layer());
    EXPECT_FALSE(next_run.create_group());
    EXPECT_FALSE(next_run.create_fill());
}

TEST_F(ShapeToolWidgetTest, StarFieldsSaveOnActivationAndFinishedEditsWithinTheirRanges)
{
    StarToolWidget panel;
    panel.show();
    auto combo = panel.findChild<QComboBox*>();
    auto ratio = panel.findChild<QDoubleSpinBox*>();
    auto corners = panel.findChild<QSpinBox*>();
    ASSERT_TRUE(combo && ratio && corners);

    const int polygon = combo->findData(int(model::PolyStar::Polygon));
    ASSERT_GE(polygon, 0);
    // Changing the index from code does not emit activated, which Qt keeps for a choice by the
    // user. The stored type thus stays Star until the signal is sent by hand.
    combo->setCurrentIndex(polygon);
    EXPECT_EQ(settings::get<int>("tools", "star_type"), int(model::PolyStar::Star));
    emit combo->activated(polygon);
    EXPECT_EQ(settings::get<int>("tools", "star_type"), int(model::PolyStar::Polygon));
    EXPECT_EQ(panel.star_type(), int(model::PolyStar::Polygon));

    // The spin boxes clamp at once, 7 to 1 and 40 to 16, and the accessors follow them. The
    // settings keep the old ratio until editing is finished.
    ratio->setValue(7);
    corners->setValue(40);
    EXPECT_DOUBLE_EQ(panel.spoke_ratio(), 1);
    EXPECT_EQ(panel.points(), 16);
    EXPECT_DOUBLE_EQ(settings::get<double>("tools", "star_ratio"), 0.5);
    emit ratio->editingFinished();
    EXPECT_DOUBLE_EQ(settings::get<double>("tools", "star_ratio"), 1);
    EXPECT_EQ(settings::get<int>("tools", "star_points"), 16);
    // Below the lower bound: 1 becomes 3, and 3 is what gets stored.
    corners->setValue(1);
    emit corners->editingFinished();
    EXPECT_EQ(settings::get<int>("tools", "star_points"), 3);

    // Another star panel shows the stored values.
    StarToolWidget other;
    EXPECT_EQ(other.star_type(), int(model::PolyStar::Polygon));
    EXPECT_DOUBLE_EQ(other.spoke_ratio(), 1);
    EXPECT_EQ(other.points(), 3);
}

TEST_F(ShapeToolWidgetTest, ALanguageChangeRetranslatesTheShapeChoices)
{
    StarToolWidget panel;
    auto create = panel.findChild<QGroupBox*>("group_box");
    auto raw = panel.findChild<QRadioButton*>("check_raw_shape");
    // Wrong texts are put in first, so the checks pass only if the event handler really sets them
    // again. sendEvent delivers before it returns, so no event loop is needed.
    create->setTitle("stale");
    raw->setText("stale");
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&panel, &change);
    EXPECT_EQ(create->title(), "Create");
    EXPECT_EQ(raw->text(), "Raw Shape");
    EXPECT_EQ(panel.findChild<QLabel*>()->text(), "Spoke Ratio");
}

} // namespace
