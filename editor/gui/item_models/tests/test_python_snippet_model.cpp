/*
 * Runs the snippet model against real files in its own folder: listing, renaming, adding and
 * removing. Each test starts from an emptied folder, writes files and calls reload, since the
 * model was built before the folder was emptied. The model tester watches all changes made along
 * the way.
 */
#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "editor/app/application.hpp"
#include "editor/gui/item_models/python_snippet_model.hpp"

using kelvane::gui::item_models::PythonSnippetModel;

class PythonSnippetModelTest : public testing::Test
{
protected:
    PythonSnippetModelTest()
    {
        folder = PythonSnippetModel::Snippet::folder();
        // Deletes the folder the model itself uses, with everything in it, before each test.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    // Returns void because ASSERT_TRUE needs it; a failed open leaves this helper but not the
    // calling test. The file is closed, and so flushed, when it goes out of scope.
    void write(const QString& name)
    {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("print('hi')\n");
    }

    QStringList names() const
    {
        QStringList result;
        for ( int row = 0; row < snippets.rowCount(); row++ )
            result << snippets.index(row).data().toString();
        return result;
    }

    QString folder;
    PythonSnippetModel snippets;
    // Has to be declared after snippets, whose address it takes, so that it is also destroyed
    // first.
    QAbstractItemModelTester tester{&snippets,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(PythonSnippetModelTest, ListsPythonFilesByCleanedBaseName)
{
    ASSERT_FALSE(folder.isEmpty());
    // The name stops at the first dot, so my.test.py gives "my", and the plus sign is dropped, so
    // a+b.py gives "ab". The text file is skipped.
    for ( const char* file : {"zeta.py", "my.test.py", "a+b.py", "notes.txt"} )
        write(QString::fromLatin1(file));
    // A directory with a matching suffix must not be listed as a snippet.
    QDir().mkpath(folder + "/folder.py");
    snippets.reload();
    EXPECT_EQ(names(), (QStringList{"ab", "my", "zeta"}));
    EXPECT_EQ(snippets.index(0).data(Qt::ToolTipRole).toString(), folder + "/ab.py");
    EXPECT_EQ(snippets.index(2).data(Qt::EditRole).toString(), "zeta");
    EXPECT_EQ(snippets.flags(snippets.index(0)), Qt::ItemIsSelectable | Qt::ItemIsEditable |
                                                     Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
}

TEST_F(PythonSnippetModelTest, RenamingMovesTheFileUnderACleanName)
{
    write("tool.py");
    snippets.reload();
    struct Case
    {
        const char* requested;
        const char* name;
    };
    const Case cases[] = {
        {"tool/macro", "toolmacro"},
        {"/*?", "toolmacro"},
        {"toolmacro", "toolmacro"},
        {"../up", "..up"},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.requested);
        QSignalSpy changed(&snippets, &QAbstractItemModel::dataChanged);
        // Returns true and sends one dataChanged even when the name ends up the same.
        EXPECT_TRUE(snippets.setData(snippets.index(0), QString::fromLatin1(c.requested)));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(snippets.index(0).data().toString(), c.name);
        EXPECT_TRUE(QFile::exists(folder + "/" + c.name + ".py"));
        // A single entry shows that the file was moved, not copied. Hidden is needed because
        // "..up.py" starts with a dot, which hides it on Unix.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    EXPECT_FALSE(snippets.setData(snippets.index(0), "x", Qt::DisplayRole));
}

TEST_F(PythonSnippetModelTest, NewSnippetsAndRemovalsLeaveFilesAlone)
{
    write("one.py");
    write("two.py");
    snippets.reload();
    // The exclamation mark is dropped but the space is kept, and the new row goes after the two
    // loaded ones.
    QModelIndex added = snippets.add_snippet("new one!");
    EXPECT_EQ(added.row(), 2);
    EXPECT_EQ(added.data().toString(), "new one");
    EXPECT_FALSE(QFile::exists(folder + "/new one.py"));
    // Without a file a named snippet keeps its name.
    EXPECT_TRUE(snippets.setData(added, "renamed"));
    EXPECT_EQ(added.data().toString(), "new one");

    // With three rows, a range running past the end, a negative start and a zero count are all
    // refused.
    EXPECT_FALSE(snippets.removeRows(2, 2));
    EXPECT_FALSE(snippets.removeRows(-1, 1));
    EXPECT_FALSE(snippets.removeRows(0, 0));
    ASSERT_TRUE(snippets.removeRows(0, 1));
    EXPECT_EQ(names(), (QStringList{"two", "new one"}));
    ASSERT_TRUE(snippets.removeRows(1, 1));
    EXPECT_EQ(names(), (QStringList{"two"}));
    // Removal takes the row out of the model only; the file stays on disk.
    EXPECT_TRUE(QFile::exists(folder + "/one.py"));
}
