// The settings dialog lists the groups that have something to show and keeps every edit.
#include <gtest/gtest.h>

#include <utility>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTranslator>

#include "editor/app/settings/settings.hpp"
#include "editor/app/settings_dialog.hpp"
#include "editor/app/shortcut_settings.hpp"
#include "icon_theme.hpp"

using namespace kelvane::app;
using settings::Setting;
using settings::Settings;

namespace {

QStringList row_texts(const QListWidget* list)
{
    QStringList texts;
    for ( int row = 0; row < list->count(); ++row )
        texts.push_back(list->item(row)->text());
    return texts;
}

// The expected rows are computed from the store because it is shared by the process and may hold
// further groups. Labels are read at the time of the call, so they follow the installed language.
QStringList visible_labels()
{
    QStringList labels;
    for ( const auto& group : Settings::instance() )
        if ( group->has_visible_settings() )
            labels.push_back(group->label());
    return labels;
}

// The store lives as long as the process: the groups are registered once.
void register_groups()
{
    static bool registered = false;
    // std::exchange sets the flag and returns its old value: the first call sees false and goes
    // on, later ones see true and return.
    if ( std::exchange(registered, true) )
        return;
    auto& store = Settings::instance();
    store.add_group("dlg_small", "Small Icon", "small-icon", {Setting("name", "Name", "", "kel")});
    // A group whose single setting is internal has nothing to show and must get neither row nor
    // page.
    store.add_group("dlg_hidden", "Hidden", "", {Setting("secret", "", "", Setting::Internal, 1)});
    store.add_group("dlg_large", "Large Icon", "large-icon", {Setting("on", "On", "", true)});
    store.add_group(std::make_unique<settings::ShortcutSettings>());
}

} // namespace

TEST(SettingsDialog, OneRowAndPagePerVisibleGroup)
{
    // The icons are 16 and 64 pixels large, one on each side of the size the list needs. The theme
    // is set up first because the dialog looks up its icons while it is built.
    TestIconTheme theme({{"small-icon", 16}, {"large-icon", 64}});
    register_groups();
    SettingsDialog dialog;

    auto* list = dialog.findChild<QListWidget*>("list_widget");
    auto* pages = dialog.findChild<QStackedWidget*>("stacked_widget");
    ASSERT_TRUE(list && pages);
    EXPECT_EQ(dialog.objectName(), "app__SettingsDialog");
    EXPECT_EQ(dialog.windowTitle(), "Settings");
    EXPECT_EQ(row_texts(list), visible_labels());
    EXPECT_FALSE(row_texts(list).contains("Hidden"));
    // Row and page share one index, so their counts must agree for the selection to reach the
    // right page.
    EXPECT_EQ(pages->count(), list->count());
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(pages->currentIndex(), 0);

    // The rows are looked up by text, since groups registered elsewhere can shift them. The checks
    // below keep -1 from being used as a row.
    int small = int(row_texts(list).indexOf("Small Icon"));
    int large = int(row_texts(list).indexOf("Large Icon"));
    ASSERT_GE(small, 0);
    ASSERT_GE(large, 0);
    // A large enough icon is used as it is; a smaller one is drawn anew for the list.
    EXPECT_EQ(list->item(large)->icon().name(), "large-icon");
    EXPECT_EQ(list->item(small)->icon().name(), "");
    // The redrawn icon must still hold an image.
    EXPECT_FALSE(list->item(small)->icon().isNull());
    // A field's object name is built from the slugs of its group and its setting.
    EXPECT_TRUE(pages->widget(small)->findChild<QLineEdit*>("__settings_widget__dlg_small__name"));

    list->setCurrentRow(large);
    EXPECT_EQ(pages->currentIndex(), large);
}

TEST(SettingsDialog, ReturnInAFieldKeepsItOpenAndEveryCloseKeepsTheEdits)
{
    register_groups();
    // The edits of an earlier run in this process are still in the store.
    ASSERT_TRUE(Settings::instance().set_value("dlg_small", "name", "kel"));
    // The first round types "a" and closes with OK, the second types "b" and closes with Escape.
    // The second dialog opens on the "kela" left by the first, so the end value is "kelab".
    for ( bool escape : {false, true} )
    {
        SettingsDialog dialog;
        dialog.show();
        auto* edit = dialog.findChild<QLineEdit*>("__settings_widget__dlg_small__name");
        ASSERT_TRUE(edit);
        // A widget on a page that is not shown cannot hold the focus, so the field's page is
        // brought up first.
        dialog.findChild<QListWidget*>("list_widget")
            ->setCurrentRow(int(visible_labels().indexOf("Small Icon")));
        edit->setFocus();
        QTest::keyClicks(edit, escape ? "b" : "a");
        // In a QDialog, Return and Enter normally press the default button; here they must not
        // close the dialog from within a field.
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
        EXPECT_TRUE(dialog.isVisible());

        if ( escape )
        {
            QTest::keyClick(edit, Qt::Key_Escape);
            // Escape rejects the dialog, but what was typed is already in the store and is not
            // rolled back.
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
        else
        {
            auto* ok =
                dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(Settings::instance().get_value("dlg_small", "name"), "kelab");
}

TEST(SettingsDialog, LanguageChangeTranslatesTitleAndRows)
{
    register_groups();
    SettingsDialog dialog;
    QTranslator german;
    ASSERT_TRUE(german.load(KV_PAGES_QM));
    QCoreApplication::installTranslator(&german);
    QEvent change(QEvent::LanguageChange);
    // The event is sent directly so that the texts change now, without waiting for the event loop
    // to deliver it.
    QCoreApplication::sendEvent(&dialog, &change);

    EXPECT_EQ(dialog.windowTitle(), "Einstellungen");
    QStringList rows = row_texts(dialog.findChild<QListWidget*>("list_widget"));
    // visible_labels() runs while the translator is installed, so both sides are in German.
    EXPECT_EQ(rows, visible_labels());
    EXPECT_TRUE(rows.contains(QString::fromUtf8("Tastenkürzel")));
    // The translator acts on the whole application, and the other tests compare English texts.
    QCoreApplication::removeTranslator(&german);
}
