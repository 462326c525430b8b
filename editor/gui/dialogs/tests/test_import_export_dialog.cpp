/*
 * Checks how the import and export dialog turns a user's choices into an io::Options record: file
 * name, format and settings. The file dialog tests go through import_dialog() and export_dialog(),
 * and the options tests call options_dialog() directly with hand-made settings. These calls block
 * on modal dialogs, so each test first queues ModalScript steps in the order the dialogs will
 * appear, makes the call, and then checks done() and the record. Formats come from
 * RegisteredFormat holders, which are declared before the dialogs that use them and so outlive
 * them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

#include "compat/color_widgets/color_selector.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/dialogs/import_export_dialog.hpp"
#include "modal_script.hpp"
#include "test_format.hpp"

using namespace kelvane;
using kelvane::app::settings::Setting;
using kelvane::app::settings::SettingsGroup;
using kelvane::gui::ImportExportDialog;
using kelvane::gui::test::ModalScript;
using kelvane::gui::test::RegisteredFormat;

namespace {

// Returns void because ASSERT_TRUE needs that. A failure ends this helper but not the calling
// test, though it is still recorded.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

/// A step that picks a file and a name filter in the file dialog and accepts it.
auto choose(const QString& path, const QString& filter = {})
{
    // Path and filter are captured by copy because the step runs later, when the arguments given
    // to choose() may be gone.
    return [path, filter](QFileDialog* dialog) {
        if ( !filter.isEmpty() )
            dialog->selectNameFilter(filter);
        dialog->selectFile(path);
        // QFileDialog::accept() is protected, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

class FileDialogTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Points the dialog at the temporary folder and leaves the format unset, so a format found in
    // the record afterwards was put there by the dialog.
    io::Options start_options()
    {
        io::Options options;
        options.path = QDir(dir.path());
        return options;
    }
};

TEST_F(FileDialogTest, OpenRoadListsImportersAndPicksFormatBySuffix)
{
    // Opens but does not save, with a raised priority; the .deru cases below expect this format to
    // be chosen.
    RegisteredFormat preferred("preferred", {"deru"}, 5, true, false);
    RegisteredFormat other("other", {"tst", "tst2"});

    struct Case
    {
        QString file;
        io::ImportExport* expected;
    };
    // The file dialog starts on the "All files" filter and the step leaves it there, so the suffix
    // alone decides. For clip.deru.old that suffix is old, which no format here claims, and
    // clip.DERU shows that the match is case sensitive.
    const std::vector<Case> cases = {
        {"clip.deru", preferred.get()},
        // Several dots: the last suffix names the format.
        {"clip.old.deru", preferred.get()},
        {"clip.deru.old", nullptr},
        {"clip.DERU", nullptr},
        {"clip.tst2", other.get()},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.file.toStdString());
        touch(dir.filePath(c.file));
        ImportExportDialog dialog(start_options(), nullptr);
        QStringList shown_filters;
        QString preselected;
        ModalScript script;
        // The step can capture locals by reference because import_dialog() runs it before
        // returning, while they are still in scope.
        script.on<QFileDialog>([&](QFileDialog* file_dialog) {
            shown_filters = file_dialog->nameFilters();
            preselected = file_dialog->selectedNameFilter();
            EXPECT_EQ(file_dialog->windowTitle(), "Open file");
            // The platform dialog is used only when the "native_dialog" setting asks for it.
            EXPECT_EQ(file_dialog->testOption(QFileDialog::DontUseNativeDialog),
                      !app::settings::get<bool>("open_save", "native_dialog"));
            choose(dir.filePath(c.file))(file_dialog);
        });
        bool result = dialog.import_dialog();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(result, c.expected != nullptr);
        EXPECT_EQ(dialog.io_options().format, c.expected);
        // The chosen name is recorded even when no format matches and the import returns false.
        EXPECT_EQ(dialog.io_options().filename, dir.filePath(c.file));

        const auto& importers = io::IoRegistry::instance().importers();
        // One filter per importer plus the closing "All files" entry. Asserted first, since back()
        // below needs a list that is not empty.
        ASSERT_EQ(shown_filters.size(), qsizetype(importers.size()) + 1);
        EXPECT_EQ(shown_filters, dialog.name_filters());
        EXPECT_EQ(preselected, shown_filters.back());
        EXPECT_TRUE(shown_filters.back().startsWith("All files ("));
        EXPECT_TRUE(shown_filters.back().contains("*.tst *.tst2"));
        // The joined patterns must not leave a space before the closing bracket. The second half
        // covers a registry where some other format's patterns come last.
        EXPECT_TRUE(shown_filters.back().endsWith("*.tst2)") ||
                    !shown_filters.back().endsWith(" )"));
    }
}

TEST_F(FileDialogTest, OpenRoadWithOwnFilterUsesThatFormatAndItsOptions)
{
    RegisteredFormat format("chosen", {"tst"});
    format->settings.push_back(Setting("scale", "Scale", "", 2.0f, 0.f, 10.f));
    touch(dir.filePath("picture.png"));

    ImportExportDialog dialog(start_options(), nullptr);
    ModalScript script;
    // The .png suffix does not belong to this format, so the selected filter is what makes the
    // choice. Because the format has settings, an options dialog follows the file dialog, titled
    // from the format's name().
    script.on<QFileDialog>(choose(dir.filePath("picture.png"), format->name_filter()))
        .on<QDialog>([](QDialog* options) {
            EXPECT_EQ(options->windowTitle(), "Test chosen Options");
            options->findChild<QDoubleSpinBox*>("__settings_widget__scale")->setValue(4.5);
            options->accept();
        });
    ASSERT_TRUE(dialog.import_dialog());
    EXPECT_TRUE(script.done());
    EXPECT_EQ(dialog.io_options().format, format.get());
    // 4.5 has an exact float value, so the spin box's double survives the conversion and can be
    // compared for equality.
    EXPECT_EQ(dialog.io_options().settings.value("scale"), QVariant(4.5f));
}

// Cancelling must leave the record as it was handed in, with the earlier file name and no format.
TEST_F(FileDialogTest, RejectedFileDialogReturnsFalseAndKeepsRecord)
{
    io::Options options = start_options();
    options.filename = "kept";
    ImportExportDialog dialog(options, nullptr);
    ModalScript script;
    script.on<QFileDialog>([](QFileDialog* file_dialog) { file_dialog->reject(); });
    EXPECT_FALSE(dialog.import_dialog());
    EXPECT_EQ(dialog.io_options().format, nullptr);
    EXPECT_EQ(dialog.io_options().filename, "kept");
}

// The typed name "out" gets the format's first extension, tst rather than alt, and so meets the
// existing out.tst. Answering No leads back to the file dialog, and answering Yes to the second
// question ends the export with success.
TEST_F(FileDialogTest, SaveRoadAppendsExtensionAndAsksBeforeOverwriting)
{
    RegisteredFormat format("saver", {"tst", "alt"});
    touch(dir.filePath("out.tst"));
    model::Document document;
    model::Composition composition(&document);
    composition.animation->last_frame.set(90);

    ImportExportDialog dialog(start_options(), nullptr);
    int file_dialogs = 0;
    QString question;
    ModalScript script;
    // Used for both file dialogs; the counter shows that No opened the second one.
    auto pick = [&](QFileDialog* file_dialog) {
        ++file_dialogs;
        EXPECT_EQ(file_dialog->windowTitle(), "Save file");
        choose(dir.filePath("out"), format->name_filter())(file_dialog);
    };
    script.on<QFileDialog>(pick)
        .on<QMessageBox>([&](QMessageBox* box) {
            // The question quotes the name as typed, "out", although the file that exists is
            // out.tst.
            question = box->windowTitle() + "|" + box->text();
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Yes));
            box->button(QMessageBox::No)->click();
        })
        .on<QFileDialog>(pick)
        .on<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });

    ASSERT_TRUE(dialog.export_dialog(&composition));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(file_dialogs, 2);
    EXPECT_EQ(question,
              "Overwrite File?|The file \"out\" already exists. Do you wish to overwrite it?");
    EXPECT_EQ(dialog.io_options().filename, dir.filePath("out.tst"));
    EXPECT_EQ(dialog.io_options().format, format.get());
    // The export stores the composition's last frame, 90, under default_time as a float.
    EXPECT_EQ(dialog.io_options().settings.value("default_time"), QVariant(90.f));
}

TEST_F(FileDialogTest, SaveRoadKeepsTypedSuffixAndNamesWithoutExtensions)
{
    RegisteredFormat format("saver", {"tst"});
    // Saves but does not open, and has no extension at all.
    RegisteredFormat bare("bare", {}, 0, false, true);
    model::Document document;
    model::Composition composition(&document);

    struct Case
    {
        QString typed;
        io::ImportExport* format;
        QString expected;
    };
    // A suffix that is already typed is kept, even one the chosen format does not claim:
    // movie.other does not become movie.other.tst.
    const std::vector<Case> cases = {
        {"movie.other", format.get(), "movie.other"},
        // A format without extensions has none to append: the name stays as typed.
        {"plain", bare.get(), "plain"},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.typed.toStdString());
        ImportExportDialog dialog(start_options(), nullptr);
        ModalScript script;
        script.on<QFileDialog>([&](QFileDialog* file_dialog) {
            // The extension-less format has no filter of its own; its record preselects nothing.
            if ( c.format == format.get() )
                file_dialog->selectNameFilter(format->name_filter());
            else
                file_dialog->selectNameFilter(
                    file_dialog->nameFilters().value(dialog.name_filters().indexOf(QString())));
            file_dialog->selectFile(dir.filePath(c.typed));
            QMetaObject::invokeMethod(file_dialog, "accept");
        });
        bool result = dialog.export_dialog(&composition);
        EXPECT_TRUE(script.done());
        // Success is required for the saver format; the record is checked for whichever case
        // succeeds.
        if ( c.format == format.get() )
        {
            EXPECT_TRUE(result);
        }
        if ( result )
        {
            EXPECT_EQ(dialog.io_options().filename, dir.filePath(c.expected));
            EXPECT_TRUE(dialog.io_options().settings.contains("default_time"));
        }
    }
}

// A typed extension that belongs to a registered saver outweighs the selected filter.
TEST_F(FileDialogTest, SaveRoadTakesTheFormatOfATypedExtension)
{
    RegisteredFormat first("first", {"fst"});
    RegisteredFormat second("second", {"snd"});
    model::Document document;
    model::Composition composition(&document);

    // The first filter stays selected while the name says the second format.
    ImportExportDialog dialog(start_options(), nullptr);
    ModalScript script;
    script.on<QFileDialog>(choose(dir.filePath("movie.snd"), first->name_filter()));
    ASSERT_TRUE(dialog.export_dialog(&composition));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(dialog.io_options().format, second.get());
    // The name stays whole: the selected filter's fst is not added after snd.
    EXPECT_EQ(dialog.io_options().filename, dir.filePath("movie.snd"));
}

// The record carries a format that can open but not save. It has no entry among the save filters,
// so there is nothing to preselect and the first filter stays current.
TEST_F(FileDialogTest, SaveRoadWithReadOnlyRecordFormatKeepsFirstFilter)
{
    RegisteredFormat reader("reader", {"rdo"}, 0, true, false);
    io::Options options = start_options();
    options.format = reader.get();
    model::Document document;
    model::Composition composition(&document);

    ImportExportDialog dialog(options, nullptr);
    QString selected;
    ModalScript script;
    script.on<QFileDialog>([&](QFileDialog* file_dialog) {
        selected = file_dialog->selectedNameFilter();
        file_dialog->reject();
    });
    EXPECT_FALSE(dialog.export_dialog(&composition));
    EXPECT_EQ(selected, dialog.name_filters().front());
    EXPECT_FALSE(dialog.name_filters().contains(reader->name_filter()));
}

// --- the generated options dialog

class OptionsDialogTest : public ::testing::Test
{
protected:
    RegisteredFormat format{"opts", QStringList{"opt"}};

    /// Runs the options dialog over settings; inspect sees it before it is accepted or not.
    bool run(std::vector<Setting> settings, QVariantMap& values,
             std::function<void(QDialog*)> inspect, bool accept = true)
    {
        io::Options options;
        options.format = format.get();
        options.settings = values;
        ImportExportDialog dialog(options, nullptr);
        ModalScript script;
        script.on<QDialog>([&](QDialog* shown) {
            inspect(shown);
            if ( accept )
                shown->accept();
            else
                shown->reject();
        });
        bool result = dialog.options_dialog(std::make_unique<SettingsGroup>(std::move(settings)));
        EXPECT_TRUE(script.done());
        values = dialog.io_options().settings;
        return result;
    }
};

// Covers each kind of editor in one dialog: which widget is made, how it is named after the slug,
// which range it gets, and what lands in the record. Settings that are not touched, such as flag
// and tint, are recorded with their defaults.
TEST_F(OptionsDialogTest, EditorsByKindWithNamesRangesAndTexts)
{
    std::vector<Setting> settings = {
        Setting("hidden", "Hidden", "", Setting::Internal, 1),
        Setting("note", "Note", "Just a note"),
        Setting("flag", "Flag", "A flag", true),
        Setting("count", "Count", "How many", 5, 0, 100),
        Setting("free", "Free", "", Setting::Int, 3),
        Setting("ratio", "Ratio", "", 1.5f, -1.f, -1.f),
        Setting("title", "Title", "The title", "hello"),
        Setting("tint", "Tint", "", Setting::Color, QColor(Qt::red)),
    };
    // A fractional limit on an integer setting is cut, not rounded: 100.9 gives a maximum of 100.
    settings[3].max = 100.9f;
    // Equal limits mean no limits, so this spin box must span the whole int range; ratio above
    // does the same with -1 and -1.
    settings[4].min = settings[4].max = -1;
    QVariantMap values;
    bool result = run(settings, values, [](QDialog* dialog) {
        EXPECT_EQ(dialog->findChild<QWidget*>("__settings_widget__hidden"), nullptr);
        auto* note = dialog->findChild<QLabel*>("__settings_widget__note");
        ASSERT_TRUE(note);
        EXPECT_EQ(note->text(), "Just a note");

        auto* flag = dialog->findChild<QCheckBox*>("__settings_widget__flag");
        ASSERT_TRUE(flag);
        EXPECT_TRUE(flag->isChecked());
        EXPECT_EQ(flag->toolTip(), "A flag");
        EXPECT_EQ(flag->whatsThis(), "A flag");
        auto* flag_label = dialog->findChild<QLabel*>("__settings_label__flag");
        ASSERT_TRUE(flag_label);
        EXPECT_EQ(flag_label->text(), "Flag");
        EXPECT_EQ(flag_label->toolTip(), "A flag");

        auto* count = dialog->findChild<QSpinBox*>("__settings_widget__count");
        ASSERT_TRUE(count);
        EXPECT_EQ(count->minimum(), 0);
        EXPECT_EQ(count->maximum(), 100);
        auto* free = dialog->findChild<QSpinBox*>("__settings_widget__free");
        ASSERT_TRUE(free);
        EXPECT_EQ(free->minimum(), std::numeric_limits<int>::min());
        EXPECT_EQ(free->maximum(), std::numeric_limits<int>::max());

        auto* ratio = dialog->findChild<QDoubleSpinBox*>("__settings_widget__ratio");
        ASSERT_TRUE(ratio);
        EXPECT_EQ(ratio->minimum(), std::numeric_limits<double>::lowest());
        ratio->setValue(-2.25);

        auto* title = dialog->findChild<QLineEdit*>("__settings_widget__title");
        ASSERT_TRUE(title);
        title->setText("changed");

        auto* tint = dialog->findChild<color_widgets::ColorSelector*>("__settings_widget__tint");
        ASSERT_TRUE(tint);
        EXPECT_EQ(tint->color(), QColor(Qt::red));
        EXPECT_EQ(tint->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        // Below the minimum of 0, so the spin box clamps it and 0 is what gets recorded.
        count->setValue(-7);
    });
    EXPECT_TRUE(result);
    // An internal setting gets neither an editor nor an entry in the record.
    EXPECT_FALSE(values.contains("hidden"));
    EXPECT_EQ(values.value("flag"), QVariant(true));
    EXPECT_EQ(values.value("count"), QVariant(0));
    // The spin box works in double, but the record must keep the setting's own type, float.
    EXPECT_EQ(values.value("ratio").metaType(), QMetaType::fromType<float>());
    EXPECT_EQ(values.value("ratio"), QVariant(-2.25f));
    EXPECT_EQ(values.value("title"), QVariant("changed"));
    EXPECT_EQ(values.value("tint").value<QColor>(), QColor(Qt::red));
}

TEST_F(OptionsDialogTest, StoredValuesAndChoices)
{
    std::vector<Setting> settings = {
        Setting("size", "Size", "", 10, 0, 100),
        Setting("bad", "Bad", "", 10, 0, 100),
        Setting("mode", "Mode", "", Setting::Int, 9, QVariantMap{{"a", 1}, {"b", 2}}),
        Setting("twin", "Twin", "", Setting::Int, 2, QVariantMap{{"x", 2}, {"y", 2}, {"z", 3}}),
        Setting("info_choice", "Info", "", Setting::Info, 1, QVariantMap{{"one", 1}}),
    };
    // "42" converts to an int and is shown as 42, yet stays a string in the record because it was
    // not edited. A QSizeF does not convert, so the default 10 is shown and replaces it.
    QVariantMap values{{"size", "42"}, {"bad", QVariant::fromValue(QSizeF(1, 2))}};
    run(settings, values, [](QDialog* dialog) {
        EXPECT_EQ(dialog->findChild<QSpinBox*>("__settings_widget__size")->value(), 42);
        EXPECT_EQ(dialog->findChild<QSpinBox*>("__settings_widget__bad")->value(), 10);
        EXPECT_EQ(dialog->findChild<QComboBox*>("__settings_widget__mode")->currentText(), "a");
        EXPECT_EQ(dialog->findChild<QComboBox*>("__settings_widget__twin")->currentText(), "y");
        EXPECT_TRUE(dialog->findChild<QComboBox*>("__settings_widget__info_choice"));
    });
    EXPECT_EQ(values.value("size"), QVariant("42"));
    EXPECT_EQ(values.value("bad"), QVariant(10));
    EXPECT_EQ(values.value("mode"), QVariant(9));

    QVariantMap changed;
    // Starts from an empty record, so the box is on index 0 and moving to index 1 is a real
    // change, which stores 2, the value of "b".
    run(settings, changed, [](QDialog* dialog) {
        dialog->findChild<QComboBox*>("__settings_widget__mode")->setCurrentIndex(1);
    });
    EXPECT_EQ(changed.value("mode"), QVariant(2));
}

TEST_F(OptionsDialogTest, SideEffectSeesEveryEditFirst)
{
    QVariantList seen;
    // The side effect needs the dialog, which is built after the settings, so it reads this
    // pointer by reference once it has been set.
    const ImportExportDialog* edited = nullptr;
    std::vector<Setting> settings = {
        Setting("flag", "Flag", "", false,
                [&](const QVariant& value) {
                    seen.push_back(value);
                    seen.push_back(edited->io_options().settings.value("flag", false));
                }),
    };
    // The side effect runs before the dialog's own map is written: read there, at that moment,
    // the value is still the old one.
    io::Options options;
    options.format = format.get();
    ImportExportDialog dialog(options, nullptr);
    edited = &dialog;
    ModalScript script;
    script.on<QDialog>([&](QDialog* shown) {
        shown->findChild<QCheckBox*>("__settings_widget__flag")->setChecked(true);
        shown->reject();
    });
    EXPECT_FALSE(dialog.options_dialog(std::make_unique<SettingsGroup>(settings)));
    // Two entries mean exactly one call: building the editor did not run the side effect, and the
    // single edit ran it once.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], QVariant(true));
    EXPECT_EQ(seen[1], QVariant(false));
    // Cancel keeps what was edited.
    EXPECT_EQ(dialog.io_options().settings.value("flag"), QVariant(true));
}

// Saving a composition, the dialog tells what saving with the values shown would warn of, as
// they are edited; opening, or with nothing to warn of, it shows no note.
TEST_F(OptionsDialogTest, SaveWarningFollowsTheEditedValues)
{
    // Warns above 10, so the default of 20 already warns when the dialog opens.
    format->warn = [](const QVariantMap& values) {
        return values.value("count").toInt() > 10 ? QStringLiteral("Too many") : QString();
    };
    const std::vector<Setting> settings = {Setting("count", "Count", "", 20, 0, 100)};
    model::Document document;
    model::Composition composition(&document);
    io::Options options;
    options.format = format.get();
    ImportExportDialog dialog(options, nullptr);
    std::vector<std::pair<QString, bool>> seen;
    ModalScript script;
    script.on<QDialog>([&](QDialog* shown) {
        auto* note = shown->findChild<QLabel*>("save_warning");
        auto* count = shown->findChild<QSpinBox*>("__settings_widget__count");
        ASSERT_TRUE(note && count);
        // Setting 20 changes nothing, so the first entry shows the note as it stood on opening. 5
        // empties and hides it, and 11, just past the limit, brings it back.
        for ( int value : {20, 5, 11} )
        {
            count->setValue(value);
            // isVisibleTo() asks whether the note itself is hidden relative to the dialog,
            // whatever the state of the window.
            seen.emplace_back(note->text(), note->isVisibleTo(shown));
        }
        shown->accept();
    });
    EXPECT_TRUE(dialog.options_dialog(std::make_unique<SettingsGroup>(settings), &composition));
    const std::vector<std::pair<QString, bool>> expected = {
        {"Too many", true}, {"", false}, {"Too many", true}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(dialog.io_options().settings.value("count"), QVariant(11));

    // The callback is still set and the default 20 would still warn, but run() passes no
    // composition, so the note is not even created.
    QVariantMap values;
    run(settings, values,
        [](QDialog* shown) { EXPECT_EQ(shown->findChild<QLabel*>("save_warning"), nullptr); });
}

TEST_F(OptionsDialogTest, HiddenOnlyGroupStillShowsButtonsAndNothingToAskSkipsTheDialog)
{
    QVariantMap values;
    // The group is not empty, so a dialog appears although its one setting has no editor; the user
    // still needs buttons to close it.
    run({Setting("a", "A", "", Setting::Internal, 1)}, values, [](QDialog* dialog) {
        EXPECT_EQ(dialog->findChildren<QLabel*>().size(), 0);
        EXPECT_TRUE(dialog->findChild<QDialogButtonBox*>());
    });
    EXPECT_TRUE(values.isEmpty());

    io::Options options;
    options.format = format.get();
    ImportExportDialog dialog(options, nullptr);
    // A null group and an empty one both count as success without opening a dialog, so no script
    // step is queued for them.
    EXPECT_TRUE(dialog.options_dialog(nullptr));
    EXPECT_TRUE(dialog.options_dialog(std::make_unique<SettingsGroup>(std::vector<Setting>{})));

    // Without a format the call fails, even for an empty group that would otherwise succeed.
    ImportExportDialog no_format(io::Options{}, nullptr);
    EXPECT_FALSE(no_format.options_dialog(std::make_unique<SettingsGroup>(std::vector<Setting>{})));
}

} // namespace
