// Snippet names, their files, renames and the header of new files.

#include <QFile>

#include "editor/core/plugin/snippet.hpp"

#include "plugin_test_support.hpp"

namespace {

using kelvane::plugin::Snippet;

TEST(Snippet, NamesKeepOnlyAllowedCharacters)
{
    // Slashes, plus signs and control characters such as the tab are dropped, while letters of
    // other scripts, spaces and quotes stay. A name can therefore end up empty.
    const std::vector<std::pair<QString, QString>> cases = {
        {"a/b+c", "abc"},
        {"x.py", "x.py"},
        {"/", ""},
        {"Ünïcode 名前 \"q\" 'a'-_", "Ünïcode 名前 \"q\" 'a'-_"},
        {"tab\there", "tabhere"},
    };
    for ( const auto& [input, expected] : cases )
        EXPECT_EQ(Snippet(input).name(), expected) << input.toStdString();
    // The suffix is added even when the name already ends in it.
    EXPECT_TRUE(Snippet("x.py").filename().endsWith("/snippets/x.py.py"));
}

TEST(Snippet, FilesAreCreatedWithAHeaderAndMovedOnRename)
{
    Snippet snippet("first");
    ASSERT_FALSE(QFile::exists(snippet.filename()));
    // A rename needs an existing file; without one the name stays as it was.
    snippet.set_name("renamed");
    EXPECT_EQ(snippet.name(), "first") << "no file to move";

    ASSERT_TRUE(snippet.ensure_file_exists());
    QFile file(snippet.filename());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    file.close();
    // Three comment lines and a blank one, each ended by a newline, split into five parts, the
    // last one empty.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "# Kelvane snippet");
    EXPECT_EQ(lines[1], "# You have access to the `window` and `document` global variables and the "
                        "`kelvane` module");
    EXPECT_TRUE(lines[2].startsWith("# For documentation see https://")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith("/contributing/scripting/"));
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "");

    // The added line shows that a second ensure_file_exists() keeps the content and that the
    // rename moves the file.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("print(1)\n");
    file.close();
    EXPECT_TRUE(snippet.ensure_file_exists());
    QString old_file = snippet.filename();
    // The new name is cleaned like any other, so the slash disappears.
    snippet.set_name("second/");
    EXPECT_EQ(snippet.name(), "second");
    EXPECT_FALSE(QFile::exists(old_file));
    QFile moved(snippet.filename());
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(moved.readAll().endsWith("print(1)\n"));

    Snippet other("third");
    ASSERT_TRUE(other.ensure_file_exists());
    other.set_name("second");
    EXPECT_EQ(other.name(), "third") << "the target file exists";
    // This cleans to an empty name, which is refused.
    snippet.set_name("/");
    EXPECT_EQ(snippet.name(), "second");
}

} // namespace
