/*
 * Tests the dialog from which a new document is created or an existing file is opened. Settings
 * are declared before each test; the dialog then fills its fields, template table and recent list,
 * and create() builds a document from whatever the fields show at that moment. The tests change
 * units, pick a template or overwrite a field, and compare the resulting composition. Opening a
 * file creates nothing here: the dialog only reports the request through signals.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "document_fixture.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/gui/dialogs/document_templates.hpp"
#include "editor/gui/dialogs/startup_dialog.hpp"
#include "editor/gui/widgets/spin_2d.hpp"
#include "settings_fixture.hpp"

using namespace kelvane;
using kelvane::gui::StartupDialog;

namespace {

struct StartupDialogTest : ::testing::Test
{
    void SetUp() override { gui::test::declare_editor_settings(); }

    template <class T>
    static T* child(QDialog& dialog, const char* name)
    {
        return dialog.findChild<T*>(name);
    }

    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so the helper emits it itself. Unit 0 stands for frames and 1 for seconds.
    static void pick_unit(QDialog& dialog, int unit)
    {
        auto* combo = child<QComboBox>(dialog, "combo_time_units");
        combo->setCurrentIndex(unit);
        emit combo->activated(unit);
    }
};

TEST_F(StartupDialogTest, BlankDocumentFromTheDefaults)
{
    StartupDialog dialog;
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "spin_duration")->suffix(), "'");
    auto document = dialog.create();
    auto& comps = document->assets()->compositions()->values;
    ASSERT_EQ(comps.size(), 1);
    model::Composition* comp = comps[0];
    EXPECT_EQ(comp->size(), QSize(512, 512));
    EXPECT_EQ(comp->fps.get(), 60.f);
    // The default duration of 3 seconds at 60 fps.
    EXPECT_EQ(comp->animation->last_frame.get(), 180.f);
    ASSERT_EQ(comp->shapes.size(), 1);
    auto* layer = qobject_cast<model::Layer*>(comp->shapes[0]);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->name.get(), "Layer");
    // Anchor and position are both the centre of the 512 by 512 canvas. Being equal, they cancel
    // out and leave artwork where it is drawn, while rotation and scaling turn around the middle.
    EXPECT_EQ(layer->transform->anchor_point.get(), QPointF(256, 256));
    EXPECT_EQ(layer->transform->position.get(), QPointF(256, 256));
    EXPECT_EQ(layer->animation->last_frame.get(), 180.f);
}

TEST_F(StartupDialogTest, SwitchingUnitsConvertsTheDuration)
{
    StartupDialog dialog;
    auto* duration = child<QDoubleSpinBox>(dialog, "spin_duration");
    pick_unit(dialog, 0);
    EXPECT_EQ(duration->value(), 180);
    EXPECT_EQ(duration->suffix(), "f");
    EXPECT_EQ(duration->decimals(), 0);
    // Choosing the unit that is already active must not convert again; a second pass would turn
    // 180 into 180 * 60 = 10800.
    pick_unit(dialog, 0);
    EXPECT_EQ(duration->value(), 180);
    pick_unit(dialog, 1);
    EXPECT_EQ(duration->value(), 3);
    EXPECT_EQ(duration->suffix(), "'");

    // 2.5 seconds at 60 fps are 150 frames, and create() has to take that number as frames because
    // the unit has been switched.
    duration->setValue(2.5);
    pick_unit(dialog, 0);
    EXPECT_EQ(duration->value(), 150);
    auto document = dialog.create();
    EXPECT_EQ(document->assets()->compositions()->values[0]->animation->last_frame.get(), 150.f);
}

TEST_F(StartupDialogTest, PresetsListTemplatesAndApplyTheShownValues)
{
    const auto& templates = gui::settings::DocumentTemplates::instance().templates();
    ASSERT_FALSE(templates.empty());
    StartupDialog dialog;
    auto* presets = child<QTableWidget>(dialog, "view_presets");
    ASSERT_EQ(presets->rowCount(), int(templates.size()));

    // Looked up by name, so the test does not depend on the order of the templates. Table rows and
    // templates share their index.
    int apple = -1;
    for ( int row = 0; row < presets->rowCount(); row++ )
        if ( templates[row].name() == "Apple" )
            apple = row;
    ASSERT_GE(apple, 0);
    EXPECT_EQ(presets->item(apple, 0)->text(), "Apple");
    EXPECT_EQ(presets->item(apple, 1)->text(), "1920x1080");
    EXPECT_EQ(presets->item(apple, 2)->text(), "60 fps");
    EXPECT_EQ(presets->item(apple, 3)->text(), "16:9");
    EXPECT_EQ(presets->item(apple, 4)->text(), "3'");
    // Switching the unit rewrites the duration column of the table too, not just the input field.
    pick_unit(dialog, 0);
    EXPECT_EQ(presets->item(apple, 4)->text(), "180f");
    pick_unit(dialog, 1);

    // Making a row current does not copy its values; a click does.
    presets->setCurrentCell(apple, 0);
    auto* size = child<gui::Spin2D>(dialog, "spin_size");
    EXPECT_EQ(size->x(), 512);
    dialog.select_preset(presets->model()->index(apple, 0));
    EXPECT_EQ(size->x(), 1920);
    EXPECT_EQ(size->y(), 1080);

    // Changed after the preset was applied, so create() must use the fields and not the template:
    // 3 seconds at 30 fps are 90 frames, where the template alone would give 180.
    child<QDoubleSpinBox>(dialog, "spin_fps")->setValue(30);
    auto document = dialog.create();
    auto& comps = document->assets()->compositions()->values;
    ASSERT_EQ(comps.size(), 1);
    EXPECT_EQ(comps[0]->size(), QSize(1920, 1080));
    EXPECT_EQ(comps[0]->fps.get(), 30.f);
    EXPECT_EQ(comps[0]->animation->last_frame.get(), 90.f);
    // Unlike the blank document, one made after choosing this preset starts without a layer.
    EXPECT_EQ(comps[0]->shapes.size(), 0);
}

TEST_F(StartupDialogTest, RecentFilesBrowseAndStartupSetting)
{
    QTemporaryDir dir;
    QString present = dir.filePath("present.deru");
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file will do, because the recent list only needs it to exist. The other entry was
    // never created and has to be left out, which makes the count below 1.
    file.close();
    app::settings::set("open_save", "recent_files",
                       QStringList{dir.filePath("missing.deru"), present});

    StartupDialog dialog;
    auto* recent = child<QListWidget>(dialog, "view_recent");
    ASSERT_EQ(recent->count(), 1);
    EXPECT_EQ(recent->item(0)->text(), "present.deru");
    QString opened;
    QObject::connect(&dialog, &StartupDialog::open_recent,
                     [&](const QString& path) { opened = path; });
    dialog.show();
    dialog.click_recent(recent->model()->index(0, 0));
    // The row shows just the file name, but the signal carries the full path.
    EXPECT_EQ(opened, present);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    bool browsed = false;
    QObject::connect(&dialog, &StartupDialog::open_browse, [&] { browsed = true; });
    // Shown again so that the check after the click proves that browsing hides the dialog.
    dialog.show();
    child<QPushButton>(dialog, "button_open_browse")->click();
    EXPECT_TRUE(browsed);
    EXPECT_FALSE(dialog.isVisible());

    auto* check = child<QCheckBox>(dialog, "check_show_at_startup");
    EXPECT_TRUE(check->isChecked());
    // The setting is written on the click itself, without accepting the dialog, and a newly built
    // dialog reads it back.
    check->click();
    EXPECT_FALSE(app::settings::get<bool>("ui", "startup_dialog"));
    StartupDialog again;
    EXPECT_FALSE(child<QCheckBox>(again, "check_show_at_startup")->isChecked());
    // The setting outlives the dialogs, so it is put back to the value the test found.
    app::settings::set("ui", "startup_dialog", true);
}

} // namespace
