// The object names of the font dialog's form and of its three pages' forms.
#include <gtest/gtest.h>

#include "editor/gui/font/external_font_widget.hpp"
#include "editor/gui/font/font_style_dialog.hpp"
#include "editor/gui/font/font_style_widget.hpp"
#include "editor/gui/font/google_fonts_widget.hpp"
#include "tests/support/form_objects.hpp"

using namespace kelvane::gui::font;
using kelvane::test_support::expect_form_objects;
using kelvane::test_support::FormObject;

namespace {

// The system fonts page.
const FormObject system_page_form[] = {
    {"gridLayout", "QGridLayout"},
    {"label", "QLabel"},
    {"label_2", "QLabel"},
    {"label_3", "QLabel"},
    {"edit_family", "QLineEdit"},
    {"view_style", "QListView"},
    {"verticalLayout", "QVBoxLayout"},
    {"groupBox", "QGroupBox"},
    {"formLayout", "QFormLayout"},
    {"label_4", "QLabel"},
    {"combo_system", "QComboBox"},
    {"label_5", "QLabel"},
    {"check_monospace", "QCheckBox"},
    {"label_6", "QLabel"},
    {"check_proportional", "QCheckBox"},
    {"size_widget", "kelvane::gui::font::FontSizeWidget"},
    {"view_family", "QTableView"},
};

// The web fonts page.
const FormObject web_page_form[] = {
    {"label", "QLabel"},
    {"label_2", "QLabel"},
    {"label_3", "QLabel"},
    {"edit_family", "QLineEdit"},
    {"view_google_fonts", "QTableView"},
    {"view_style", "QListWidget"},
    {"verticalLayout", "QVBoxLayout"},
    {"groupBox", "QGroupBox"},
    {"formLayout", "QFormLayout"},
    {"label_4", "QLabel"},
    {"combo_system", "QComboBox"},
    {"label_5", "QLabel"},
    {"combo_category", "QComboBox"},
    {"size_widget", "kelvane::gui::font::FontSizeWidget"},
    {"label_google_error", "QLabel"},
    {"horizontalLayout_2", "QHBoxLayout"},
    {"google_fonts_progress", "QProgressBar"},
    {"button_google_refresh", "QToolButton"},
};

// The page of fonts from a file or an address.
const FormObject external_page_form[] = {
    {"label", "QLabel"},
    {"edit_url", "QLineEdit"},
    {"button_load", "QPushButton"},
    {"pushButton", "QPushButton"},
    {"progress_bar", "QProgressBar"},
    {"widget_data", "QWidget"},
    {"label_4", "QLabel"},
    {"label_2", "QLabel"},
    {"label_3", "QLabel"},
    {"view_fonts", "QTableView"},
    {"view_style", "QListWidget"},
    {"size_widget", "kelvane::gui::font::FontSizeWidget"},
};

// The dialog around the pages.
const FormObject dialog_form[] = {
    {"verticalLayout", "QVBoxLayout"},
    {"tab_widget", "QTabWidget"},
    {"tab_system", "QWidget"},
    {"verticalLayout_2", "QVBoxLayout"},
    {"widget_system", "kelvane::gui::font::FontStyleWidget"},
    {"tab_google", "QWidget"},
    {"verticalLayout_3", "QVBoxLayout"},
    {"google_fonts_widget", "kelvane::gui::font::GoogleFontsWidget"},
    {"tab_custom", "QWidget"},
    {"verticalLayout_4", "QVBoxLayout"},
    {"custom_font_widget", "kelvane::gui::font::ExternalFontWidget"},
    {"preview", "kelvane::gui::font::FontPreviewWidget"},
    {"buttonBox", "QDialogButtonBox"},
};

} // namespace

// Object names are strings that findChild, style sheets and connectSlotsByName look up at run
// time. Renaming an object in a form can therefore compile and still break its users, which is why
// the names are written out in tables here.
TEST(FontForms, SystemPageObjectNames)
{
    // A QWidget cannot be built without a QApplication, so one has to exist before these tests
    // run.
    FontStyleWidget widget;
    // The page's own name is its full class name with each "::" written as "__". Moving the class
    // to another namespace changes the name.
    EXPECT_EQ(widget.objectName(), "kelvane__gui__font__FontStyleWidget");
    expect_form_objects(widget, system_page_form);
}

// This page shares many names with the system page but not always the class: view_style is a
// QListWidget here and a QListView there. Each page therefore has its own table.
TEST(FontForms, WebPageObjectNames)
{
    GoogleFontsWidget widget;
    expect_form_objects(widget, web_page_form);
}

// Names such as label_2 recur from page to page, so a lookup by name has to start from the right
// page and not from the dialog.
TEST(FontForms, ExternalPageObjectNames)
{
    ExternalFontWidget widget;
    EXPECT_EQ(widget.objectName(), "kelvane__gui__font__ExternalFontWidget");
    expect_form_objects(widget, external_page_form);
}

// The dialog's table gives each page as a single object with its full class name. What lies inside
// the pages is covered by the three tests above, so a change within a page belongs in that page's
// table.
TEST(FontForms, DialogObjectNames)
{
    FontStyleDialog dialog;
    EXPECT_EQ(dialog.objectName(), "kelvane__gui__font__FontStyleDialog");
    expect_form_objects(dialog, dialog_form);
}
