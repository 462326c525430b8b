// The widget theme page: showing, editing, adding, removing and applying themes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "editor/app/palette_settings.hpp"

using namespace kelvane::app::settings;

namespace {

// Table rows follow the order of PaletteSettings::roles(), so the position found here is also the
// row in the table. A role that is not listed gives -1, for which the table has no item, so
// callers must ask for listed roles.
int role_row(QPalette::ColorRole wanted)
{
    const auto& roles = PaletteSettings::roles();
    for ( std::size_t row = 0; row < roles.size(); ++row )
        if ( roles[row].second == wanted )
            return int(row);
    return -1;
}

// Each test gets its own settings and a page built on them, with one protected theme, "Dark", and
// one user theme, "Mine", which is selected. The child widgets are found by object name, so
// renaming them in the form breaks these tests.
class PalettePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The style belongs to the application and one test here changes it, so each test starts
        // by setting it again.
        QApplication::setStyle("Fusion");
        settings = std::make_unique<PaletteSettings>();
        // The second argument marks the theme as built in. Themes and selection are filled in
        // before make_widget(), since the page is expected to open on them.
        settings->palettes["Dark"] = PaletteSettings::Palette(colored(Qt::darkGray), true);
        settings->palettes["Mine"] = PaletteSettings::Palette(colored(Qt::cyan));
        settings->selected = "Mine";
        page.reset(settings->make_widget(nullptr));
        themes = page->findChild<QComboBox*>("combo_saved");
        table = page->findChild<QTableWidget*>("palette_view");
        preview = page->findChild<QGroupBox*>("preview_widget");
        // A fatal failure in SetUp() keeps the test body from running with null pointers.
        ASSERT_TRUE(themes && table && preview);
    }

    // Setting a colour without naming a group writes it to the active, inactive and disabled
    // groups alike.
    static QPalette colored(const QColor& window)
    {
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        return palette;
    }

    QStringList theme_names() const
    {
        QStringList names;
        for ( int i = 0; i < themes->count(); ++i )
            names.push_back(themes->itemText(i));
        return names;
    }

    // Writing to the item raises the table's change signals as an edit by the user would, so the
    // page reacts to it. Column 0 stands for the active and inactive colours together, column 1
    // for the disabled one.
    void edit(QPalette::ColorRole role, int column, const QColor& color)
    {
        table->item(role_row(role), column)->setData(Qt::EditRole, color);
    }

    QColor cell(QPalette::ColorRole role, int column) const
    {
        return table->item(role_row(role), column)->data(Qt::DisplayRole).value<QColor>();
    }

    std::unique_ptr<PaletteSettings> settings;
    // Declared after the settings, so it is destroyed before the settings it edits.
    std::unique_ptr<QWidget> page;
    // These three belong to the page and dangle once it is reset.
    QComboBox* themes = nullptr;
    QTableWidget* table = nullptr;
    QGroupBox* preview = nullptr;
};

} // namespace

TEST_F(PalettePage, OpensOnTheSelectedTheme)
{
    EXPECT_EQ(page->objectName(), "WidgetPaletteEditor");
    EXPECT_EQ(theme_names(), (QStringList{"System Default", "Dark", "Mine"}));
    EXPECT_EQ(themes->currentText(), "Mine");
    // The item data tells whether a theme is protected: true for the system default and "Dark",
    // false for "Mine".
    EXPECT_EQ(themes->itemData(0), true);
    EXPECT_EQ(themes->itemData(1), true);
    EXPECT_EQ(themes->itemData(2), false);
    EXPECT_EQ(table->rowCount(), int(PaletteSettings::roles().size()));
    EXPECT_EQ(table->verticalHeaderItem(role_row(QPalette::Window))->text(), "Window");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Disabled");
    EXPECT_EQ(cell(QPalette::Window, 0), QColor(Qt::cyan));
    // Each cell carries its colour group as item data, so an edit can be matched to the right
    // group.
    EXPECT_EQ(table->item(role_row(QPalette::Window), 1)->data(Qt::UserRole + 1),
              int(QPalette::Disabled));
    EXPECT_EQ(preview->palette().color(QPalette::Window), QColor(Qt::cyan));

    // Rendered with the theme's colours.
    page->resize(643, 464);
    QImage shot = preview->grab().toImage();
    // The sample is taken halfway across and three pixels above the bottom edge, where the box's
    // background shows. Cyan is (0, 255, 255), and the limits of 20 and 230 leave room for shading
    // by the style.
    QColor sample(shot.pixel(shot.width() / 2, shot.height() - 3));
    EXPECT_LT(sample.red(), 20);
    EXPECT_GT(sample.green(), 230);
    EXPECT_GT(sample.blue(), 230);
}

TEST_F(PalettePage, EditingAProtectedThemeMakesANewOne)
{
    // Entry 0 is the system default, which is protected.
    themes->setCurrentIndex(0);
    edit(QPalette::Window, 0, Qt::red);
    EXPECT_EQ(themes->currentText(), "Custom");
    EXPECT_FALSE(settings->palettes["Custom"].built_in);
    EXPECT_EQ(settings->palettes["Custom"].color(QPalette::Active, QPalette::Window),
              QColor(Qt::red));
    // One edit in column 0 has to reach the inactive group as well, or the theme would change
    // colour when a window loses focus.
    EXPECT_EQ(settings->palettes["Custom"].color(QPalette::Inactive, QPalette::Window),
              QColor(Qt::red));

    themes->setCurrentText("Dark");
    edit(QPalette::Window, 1, Qt::blue);
    // "Custom" was taken by the first edit, so the next copy gets a number.
    EXPECT_EQ(themes->currentText(), "Custom 1");
    EXPECT_EQ(settings->palettes["Custom 1"].color(QPalette::Disabled, QPalette::Window),
              QColor(Qt::blue));
    // The new theme starts as a copy of "Dark" and differs in the edited cell alone; "Dark" itself
    // keeps its disabled colour.
    EXPECT_EQ(settings->palettes["Custom 1"].color(QPalette::Active, QPalette::Window),
              QColor(Qt::darkGray));
    EXPECT_EQ(settings->palettes["Dark"].color(QPalette::Disabled, QPalette::Window),
              colored(Qt::darkGray).color(QPalette::Disabled, QPalette::Window));

    // A user's theme changes only in the working palette until Apply.
    themes->setCurrentText("Mine");
    edit(QPalette::Window, 0, Qt::green);
    EXPECT_EQ(themes->currentText(), "Mine");
    EXPECT_EQ(preview->palette().color(QPalette::Inactive, QPalette::Window), QColor(Qt::green));
    // The preview already shows green while the stored theme is still cyan. The click on
    // pushButton_2 is what copies the working palette into the theme and then to the application.
    EXPECT_EQ(settings->palettes["Mine"].color(QPalette::Window), QColor(Qt::cyan));
    QTest::mouseClick(page->findChild<QPushButton*>("pushButton_2"), Qt::LeftButton);
    EXPECT_EQ(settings->palettes["Mine"].color(QPalette::Window), QColor(Qt::green));
    EXPECT_EQ(settings->selected, "Mine");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(Qt::green));
}

TEST_F(PalettePage, AddRemoveAndApplyTheDefault)
{
    // The name dialog is modal and runs its own event loop inside the button click, so the answer
    // has to be queued before the click. The zero timer fires once that loop runs. Name and choice
    // are captured by value because the timer outlives this call.
    auto answer = [](const QString& name, bool accept) {
        QTimer::singleShot(0, [name, accept] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // The dialog proposes the name of the current theme, so "Mine" must be current before
            // each answer.
            EXPECT_EQ(dialog->textValue(), "Mine");
            dialog->setTextValue(name);
            accept ? dialog->accept() : dialog->reject();
        });
    };
    auto* add = page->findChild<QPushButton*>("pushButton");
    answer("Mine", true);
    QTest::mouseClick(add, Qt::LeftButton);
    // Accepting a name already in use does not overwrite that theme: "Mine" becomes "Mine 1", with
    // the same colours.
    EXPECT_EQ(themes->currentText(), "Mine 1");
    EXPECT_EQ(settings->palettes["Mine 1"].color(QPalette::Window), QColor(Qt::cyan));
    // Adding made "Mine 1" current, so "Mine" is picked again for the proposed name to match.
    themes->setCurrentText("Mine");
    answer("Ignored", false);
    QTest::mouseClick(add, Qt::LeftButton);
    // System Default, Dark, Mine and Mine 1: the rejected dialog added nothing.
    EXPECT_EQ(themes->count(), 4);

    auto* remove = page->findChild<QPushButton*>("pushButton_3");
    // Neither a built-in theme nor the system default can be removed, so both clicks leave the
    // list as it was.
    themes->setCurrentText("Dark");
    QTest::mouseClick(remove, Qt::LeftButton);
    themes->setCurrentIndex(0);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(theme_names(), (QStringList{"System Default", "Dark", "Mine", "Mine 1"}));
    themes->setCurrentText("Mine 1");
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_FALSE(settings->palettes.contains("Mine 1"));
    EXPECT_EQ(theme_names(), (QStringList{"System Default", "Dark", "Mine"}));

    themes->setCurrentIndex(0);
    QTest::mouseClick(page->findChild<QPushButton*>("pushButton_2"), Qt::LeftButton);
    EXPECT_EQ(settings->selected, "");
    // Applying the first entry returns the application to the palette held in default_palette.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              settings->default_palette.color(QPalette::Window));
}

TEST_F(PalettePage, StylePreviewStaysOnTheSampleWidgetsUntilApply)
{
    auto* styles = page->findChild<QComboBox*>("combo_style");
    // Which styles exist depends on the platform and its plugins, so both names are checked before
    // they are used.
    ASSERT_GE(styles->findText("Windows"), 0);
    ASSERT_GE(styles->findText("Fusion"), 0);
    auto* spin = preview->findChild<QSpinBox*>("spinBox");
    EXPECT_EQ(spin->style(), QApplication::style())
        << "the preview starts in the application's style";
    // Each pick replaces the preview style; the application keeps its own.
    for ( QString name : {"Windows", "Fusion", "Windows"} )
    {
        // Picking the name already shown would emit no change signal. Moving to the other style
        // first makes each of the three picks a real change.
        if ( styles->currentText() == name )
            styles->setCurrentText(name == "Windows" ? "Fusion" : "Windows");
        styles->setCurrentText(name);
        EXPECT_EQ(spin->style()->name().toLower(), name.toLower());
        EXPECT_EQ(preview->style(), spin->style());
        // Even when the name is the application's own, "Fusion", the preview must use a separate
        // style object.
        EXPECT_NE(spin->style(), QApplication::style());
    }
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");

    page->findChild<QCheckBox*>("checkBox")->setChecked(false);
    // The check box disables the whole preview box, and the sample widgets inside follow their
    // parent.
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_FALSE(spin->isEnabled());

    QTest::mouseClick(page->findChild<QPushButton*>("pushButton_2"), Qt::LeftButton);
    // Apply turns the previewed style into the application's and records its name in the settings.
    EXPECT_EQ(QApplication::style()->name().toLower(), "windows");
    EXPECT_EQ(settings->style, "Windows");
    // The page goes with its sample widgets still styled by the preview style.
    page.reset();
}
