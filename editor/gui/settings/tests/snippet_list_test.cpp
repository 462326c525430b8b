/*
 * Works the snippet list as a user would, by clicking its buttons and editing its rows, and
 * compares the rows with the files in the snippets folder. The fixture empties that folder before
 * each test. A test writes the files it needs first and builds the widget after, because the list
 * is filled from the folder at construction.
 */
#include <QDesktopServices>
#include <QListView>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

#include "editor/gui/settings/snippet_list_widget.hpp"
#include "test_support.hpp"

using kelvane::gui::SnippetListWidget;
using namespace kelvane;

namespace {

class SnippetListTest : public testing::Test
{
protected:
    // The folder is removed, not recreated, so a test begins without one and write_file() makes it
    // when needed. The widget is left to the test, which decides when the folder is read.
    SnippetListTest()
    {
        folder = test::application().writable_data_path("snippets");
        QDir(folder).removeRecursively();
    }

    QStringList names() const
    {
        QStringList result;
        auto model = view()->model();
        for ( int row = 0; row < model->rowCount(); row++ )
            result << model->index(row, 0).data().toString();
        return result;
    }

    // Looked up anew each time, since a test may replace the widget.
    QListView* view() const { return widget->findChild<QListView*>("list_view"); }

    void click(const char* button) { widget->findChild<QToolButton*>(button)->click(); }

    QString folder;
    std::unique_ptr<SnippetListWidget> widget;
};

} // namespace

TEST_F(SnippetListTest, NewSnippetsTakeTheFirstFreeName)
{
    widget = std::make_unique<SnippetListWidget>();
    for ( int i = 0; i < 3; i++ )
        click("toolButton");
    EXPECT_EQ(names(), QStringList({"New Snippet", "New Snippet 1", "New Snippet 2"}));
    EXPECT_EQ(view()->currentIndex().row(), 2);
    // New rows exist only in the list; nothing is written to disk until a snippet is edited.
    EXPECT_FALSE(QDir(folder).exists());

    test::write_file(folder + "/New Snippet 1.py", "");
    widget = std::make_unique<SnippetListWidget>();
    click("toolButton");
    // The name without a number is free, so it is taken although "New Snippet 1" exists. The new
    // row goes to the end, not into sorted order.
    EXPECT_EQ(names(), QStringList({"New Snippet 1", "New Snippet"}));
}

TEST_F(SnippetListTest, EditCreatesTheFileWithItsHeaderAndOpensIt)
{
    test::UrlCatcher catcher("file");
    widget = std::make_unique<SnippetListWidget>();
    QSignalSpy warnings(widget.get(), &SnippetListWidget::warning);

    // Nothing is selected in the empty list, so the edit button warns and opens nothing.
    click("toolButton_2");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0][0].toString(), "Snippets need a name");
    EXPECT_EQ(warnings[0][1].toString(), "Snippets");
    EXPECT_TRUE(catcher.urls.empty());

    click("toolButton");
    click("toolButton_2");
    QString file = folder + "/New Snippet.py";
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(file));
    EXPECT_TRUE(test::read_file(file).startsWith("# Kelvane snippet\n"));
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(SnippetListTest, RenamingInPlaceMovesTheFile)
{
    test::write_file(folder + "/old.py", "print(1)\n");
    widget = std::make_unique<SnippetListWidget>();
    // Goes through the model as the in-place editor does. The slash is dropped, so "new/name"
    // becomes "newname" and the file stays in the same folder.
    ASSERT_TRUE(view()->model()->setData(view()->model()->index(0, 0), "new/name"));
    EXPECT_EQ(names(), QStringList({"newname"}));
    EXPECT_TRUE(QFile::exists(folder + "/newname.py"));
    EXPECT_FALSE(QFile::exists(folder + "/old.py"));
}

TEST_F(SnippetListTest, RunSendsTheWholeFileAndSkipsEmptyOnes)
{
    test::write_file(folder + "/a.py", "x = 1\nprint(x)\n");
    test::write_file(folder + "/b.py", "\n");
    test::write_file(folder + "/c.py", "");
    widget = std::make_unique<SnippetListWidget>();
    QSignalSpy runs(widget.get(), &SnippetListWidget::run_snippet);

    // No row is current yet, so there is nothing to run.
    click("toolButton_4");
    EXPECT_EQ(runs.size(), 0);

    // Row, text sent (none for an empty file).
    const std::vector<std::pair<int, QStringList>> cases = {
        {0, {"x = 1\nprint(x)\n"}},
        {1, {"\n"}},
        {2, {}},
    };
    for ( const auto& [row, sent] : cases )
    {
        runs.clear();
        view()->setCurrentIndex(view()->model()->index(row, 0));
        click("toolButton_4");
        QStringList texts;
        for ( const auto& run : runs )
            texts << run[0].toString();
        EXPECT_EQ(texts, sent) << row;
    }
}

TEST_F(SnippetListTest, DeleteDropsTheRowButKeepsTheFile)
{
    test::write_file(folder + "/a.py", "1\n");
    test::write_file(folder + "/b.py", "2\n");
    widget = std::make_unique<SnippetListWidget>();

    // Without a current row the delete button changes nothing.
    click("toolButton_3");
    EXPECT_EQ(names(), QStringList({"a", "b"}));

    view()->setCurrentIndex(view()->model()->index(0, 0));
    click("toolButton_3");
    EXPECT_EQ(names(), QStringList({"b"}));
    EXPECT_TRUE(QFile::exists(folder + "/a.py"));

    // Reads the folder again: "a" returns because its file was never deleted.
    click("toolButton_5");
    EXPECT_EQ(names(), QStringList({"a", "b"}));
}
