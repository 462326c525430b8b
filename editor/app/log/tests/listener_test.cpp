// The three listeners on their own: file entries, the Qt message log and the memory store.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "editor/app/log/log_listener.hpp"

using namespace kelvane::app::log;

namespace {

// The 345 milliseconds let the expected texts show that fractions are dropped: 12:00:00.345 is
// written as 12:00:00. The value is in local time, so those texts hold in whatever zone the tests
// run.
const QDateTime fixed_time(QDate(2024, 5, 1), QTime(12, 0, 0, 345));

LogLine make_line(Severity severity, const QString& source, const QString& detail,
                  const QString& message)
{
    return {severity, source, detail, message, fixed_time};
}

// Returns a marker instead of empty bytes when the file cannot be opened, so that a comparison
// with "" passes for an emptied file but not for a missing one.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    if ( !file.open(QIODevice::ReadOnly) )
        return "<unreadable>";
    return file.readAll();
}

} // namespace

TEST(ListenerFile, WritesOneEntryPerLine)
{
    struct Case
    {
        LogLine line;
        QByteArray entry;
    };
    // Empty fields keep their separators: with source and detail both empty, "Warning" and "bare"
    // stand three spaces apart. A line feed inside a message is written as it is, so the third
    // entry covers two lines of the file. The last case checks that the text is stored as UTF-8.
    const Case cases[] = {
        {make_line(Info, "tar", "emoji.tgz", "Extracted"),
         "2024-05-01T12:00:00 Info tar emoji.tgz Extracted\n"},
        {make_line(Warning, "", "", "bare"), "2024-05-01T12:00:00 Warning   bare\n"},
        {make_line(Error, "Python", "", "two\nlines"),
         "2024-05-01T12:00:00 Error Python  two\nlines\n"},
        {make_line(Severity(7), "x", "y", "odd"), "2024-05-01T12:00:00 ? x y odd\n"},
        {make_line(Info, "Plugins", QString::fromUtf8("f\u00fcr"),
                   QString::fromUtf8("\u00e9t\u00e9 \u2713")),
         "2024-05-01T12:00:00 Info Plugins f\xc3\xbcr \xc3\xa9t\xc3\xa9 \xe2\x9c\x93\n"},
    };

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString path = dir.filePath("log.txt");
    ListenerFile listener(path);
    // Grows with each case, so every pass compares the whole file and would also notice damage to
    // earlier entries.
    QByteArray expected;
    for ( const auto& c : cases )
    {
        listener.on_line(c.line);
        expected += c.entry;
        // Flushed after every entry: readable while the listener still holds the file.
        EXPECT_EQ(read_all(path), expected);
    }
}

TEST(ListenerFile, EmptiesAnExistingFile)
{
    QTemporaryDir dir;
    QString path = dir.filePath("log.txt");
    {
        // The inner scope closes this file, which writes out its buffered text before the listener
        // empties it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous session\n");
    }
    ListenerFile listener(path);
    EXPECT_EQ(read_all(path), "");
    listener.on_line(make_line(Info, "a", "b", "c"));
    EXPECT_EQ(read_all(path), "2024-05-01T12:00:00 Info a b c\n");
}

TEST(ListenerFile, AnotherListenerEmptyingTheFileLeavesNoGap)
{
    // Two listeners each open the file on their own, as two runs of the program do.
    QTemporaryDir dir;
    QString path = dir.filePath("log.txt");
    ListenerFile first(path);
    first.on_line(make_line(Info, "first", "", "before the second run"));
    // Constructing the second listener cuts the file to nothing, although the first still holds it
    // open. The first one's next entry must then land at offset 0, as its file is in append mode.
    ListenerFile second(path);
    EXPECT_EQ(read_all(path), "");
    first.on_line(make_line(Info, "first", "", "after"));
    second.on_line(make_line(Info, "second", "", "own"));
    EXPECT_EQ(read_all(path), "2024-05-01T12:00:00 Info first  after\n"
                              "2024-05-01T12:00:00 Info second  own\n");
}

TEST(ListenerFile, UnopenableFileDropsEntries)
{
    QTemporaryDir dir;
    // Opening a file does not create its parent folders, so the open fails and on_line returns
    // before writing.
    ListenerFile listener(dir.filePath("missing/folder/log.txt"));
    listener.on_line(make_line(Error, "a", "b", "c"));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/folder/log.txt")));
}

TEST(ListenerFile, TimeIsShownAsLocalTime)
{
    // The same instant in UTC. Without the conversion in format_line the text would end in "Z",
    // and its hour would differ wherever local time is not UTC.
    QDateTime utc = fixed_time.toUTC();
    LogLine line{Info, "s", "d", "m", utc};
    EXPECT_EQ(ListenerFile::format_line(line), "2024-05-01T12:00:00 Info s d m");
}

namespace {

struct Captured
{
    QtMsgType type;
    QString text;
};
// Qt takes a plain function pointer as message handler, so capture cannot carry state of its own
// and leaves its results here.
std::vector<Captured> captured;

void capture(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    captured.push_back({type, text});
}

} // namespace

TEST(ListenerStderr, QuotesEachItemThroughTheMessageLog)
{
    captured.clear();
    auto previous = qInstallMessageHandler(capture);
    ListenerStderr listener;
    listener.on_line(make_line(Info, "tar", "", "plain"));
    listener.on_line(make_line(Warning, "Event", "MouseButtonPress", "say \"hi\"\nthere"));
    listener.on_line(make_line(Error, "libav", "x", "bad"));
    listener.on_line(make_line(Severity(7), "s", "d", "m"));
    // The handler is process-wide. It is put back before the checks because a failing ASSERT
    // leaves the test at once and would otherwise leave capture installed.
    qInstallMessageHandler(previous);

    ASSERT_EQ(captured.size(), 4u);
    EXPECT_EQ(captured[0].type, QtInfoMsg);
    // QDebug puts each QString in quotes and escapes quotes and line feeds within it. An empty
    // detail therefore stays visible as "", and a message of two lines stays on one.
    EXPECT_EQ(captured[0].text, R"("2024-05-01T12:00:00" "Info" "tar" "" "plain")");
    EXPECT_EQ(captured[1].type, QtWarningMsg);
    EXPECT_EQ(captured[1].text,
              R"("2024-05-01T12:00:00" "Warning" "Event" "MouseButtonPress" "say \"hi\"\nthere")");
    EXPECT_EQ(captured[2].type, QtWarningMsg);
    EXPECT_EQ(captured[2].text, R"("2024-05-01T12:00:00" "Error" "libav" "x" "bad")");
    EXPECT_EQ(captured[3].type, QtWarningMsg);
    EXPECT_EQ(captured[3].text, R"("2024-05-01T12:00:00" "?" "s" "d" "m")");
}

TEST(ListenerStore, KeepsCopiesOldestFirst)
{
    ListenerStore store;
    EXPECT_TRUE(store.lines().empty());
    LogLine first = make_line(Info, "a", "", "one");
    store.on_line(first);
    // Alters the caller's object after logging; the store must still return "one".
    first.message = "changed after logging";
    store.on_line(make_line(Error, "b", "d", "two"));

    auto lines = store.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "one");
    EXPECT_EQ(lines[0].time, fixed_time);
    EXPECT_EQ(lines[1].severity, Error);
    EXPECT_EQ(lines[1].source_detail, "d");
}
