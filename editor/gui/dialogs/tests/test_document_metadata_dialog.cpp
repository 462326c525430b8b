/*
 * Drives the metadata dialog as a user would, through its table, text fields and buttons, and
 * compares the document before and after. The rules under test are that edits stay in the dialog
 * until OK, that the table keeps a blank row for new entries, and that values keep their type.
 */
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "editor/core/model/document/document.hpp"
#include "editor/gui/dialogs/document_metadata_dialog.hpp"

using namespace kelvane;
using kelvane::gui::DocumentMetadataDialog;

namespace {

struct MetadataDialogTest : ::testing::Test
{
    model::Document document;

    QTableWidget* table(QDialog& dialog) { return dialog.findChild<QTableWidget*>("table_widget"); }
    void press(QDialog& dialog, QDialogButtonBox::StandardButton which)
    {
        dialog.findChild<QDialogButtonBox*>("button_box")->button(which)->click();
    }
};

TEST_F(MetadataDialogTest, FillsFromTheDocumentWithABlankRow)
{
    DocumentMetadataDialog empty(&document);
    EXPECT_EQ(table(empty)->rowCount(), 1);

    // The metadata map sorts by key, so "a" lands in row 0 although it is given second; the two
    // entries and the blank row make three.
    document.set_metadata({{"b", 2}, {"a", "text"}});
    document.info().author = "Ann";
    document.info().keywords = {"one", "two"};
    DocumentMetadataDialog dialog(&document);
    auto* rows = table(dialog);
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->item(0, 0)->text(), "a");
    EXPECT_EQ(rows->item(1, 1)->data(Qt::EditRole), QVariant(2));
    EXPECT_EQ(rows->item(2, 0)->text(), "");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edit_author")->text(), "Ann");
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("edit_keywords")->toPlainText(), "one\ntwo");
}

TEST_F(MetadataDialogTest, TableEditsAndOkApplyAndMarkModified)
{
    document.set_metadata({{"count", 7}, {"gone", "x"}});
    ASSERT_TRUE(document.undo_stack().isClean());
    DocumentMetadataDialog dialog(&document);
    auto* rows = table(dialog);

    // Typing a key in the blank row adds a new blank row; so does a value alone.
    rows->item(2, 0)->setText("dup");
    ASSERT_EQ(rows->rowCount(), 4);
    rows->item(2, 1)->setData(Qt::EditRole, "first");
    rows->item(3, 1)->setData(Qt::EditRole, "orphan");
    ASSERT_EQ(rows->rowCount(), 5);
    rows->item(4, 0)->setText("dup");
    rows->item(4, 1)->setData(Qt::EditRole, "second");
    ASSERT_EQ(rows->rowCount(), 6);
    // Clearing an existing key removes its row at once.
    rows->item(1, 0)->setText("");
    ASSERT_EQ(rows->rowCount(), 5);

    dialog.findChild<QPlainTextEdit*>("edit_keywords")->setPlainText("tag\n");
    dialog.findChild<QLineEdit*>("edit_description")->setText("About");
    press(dialog, QDialogButtonBox::Ok);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The row with a value but no key is dropped, and of the two rows named "dup" the later one
    // wins.
    QVariantMap expected{{"count", 7}, {"dup", "second"}};
    EXPECT_EQ(document.metadata(), expected);
    // The number must come back as an int, not as the text the table shows.
    EXPECT_EQ(document.metadata().value("count").metaType(), QMetaType::fromType<int>());
    // Keywords are split at line breaks, so the trailing one yields an empty last keyword.
    EXPECT_EQ(document.info().keywords, (QStringList{"tag", ""}));
    EXPECT_EQ(document.info().description, "About");
    EXPECT_FALSE(document.undo_stack().isClean());
    // The document counts as modified although no undo command was pushed, so undo cannot take the
    // metadata change back.
    EXPECT_EQ(document.undo_stack().count(), 0);
}

TEST_F(MetadataDialogTest, CancelChangesNothing)
{
    document.set_metadata({{"k", "v"}});
    document.info().author = "Ann";
    DocumentMetadataDialog dialog(&document);
    // Clearing the key drops the row from the table, yet the document must still hold it after
    // Cancel.
    table(dialog)->item(0, 0)->setText("");
    dialog.findChild<QLineEdit*>("edit_author")->setText("Bob");
    press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(document.metadata(), (QVariantMap{{"k", "v"}}));
    EXPECT_EQ(document.info().author, "Ann");
    EXPECT_TRUE(document.undo_stack().isClean());

    // An empty keyword box stores one empty keyword.
    DocumentMetadataDialog unchanged(&document);
    press(unchanged, QDialogButtonBox::Ok);
    EXPECT_EQ(document.info().keywords, QStringList{""});
}

} // namespace
