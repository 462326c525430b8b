// The logger's routing: listener order, the signal after the listeners, names, meta-types.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "editor/app/log/log.hpp"
#include "editor/app/log/log_listener.hpp"

using namespace kelvane::app::log;

namespace {

// At namespace scope because the recording listeners belong to the logger and outlive the test
// that adds them; they go on appending here for lines logged by later tests.
std::vector<QString> events;

class RecordingListener : public LogListener
{
public:
    explicit RecordingListener(QString name) : name(std::move(name)) {}
    void on_line(const LogLine& line) override { events.push_back(name + ":" + line.message); }
    QString name;
};

} // namespace

TEST(Logger, ListenersRunInOrderThenTheSignal)
{
    events.clear();
    QTemporaryDir dir;
    QString path = dir.filePath("log.txt");
    auto& logger = Logger::instance();
    auto* first = logger.add_listener<RecordingListener>("first");
    // Registered between the two recorders. Its entry is flushed within on_line, so the slot,
    // which runs after all listeners, can already read it from disk.
    logger.add_listener<ListenerFile>(path);
    logger.add_listener<RecordingListener>("second");
    EXPECT_EQ(first->name, "first");

    QObject context;
    QByteArray file_seen_by_slot;
    // Logger and context live on the thread that logs, so the slot is called directly and has
    // finished when log returns. No event loop is needed before the checks.
    QObject::connect(&logger, &Logger::logged, &context, [&](const LogLine& line) {
        events.push_back("signal:" + line.message);
        QFile file(path);
        if ( file.open(QIODevice::ReadOnly) )
            file_seen_by_slot = file.readAll();
    });

    Log("src", "det").log("hello", Warning);
    std::vector<QString> expected{"first:hello", "second:hello", "signal:hello"};
    EXPECT_EQ(events, expected);
    // Only the end is compared, since the entry starts with the current time.
    EXPECT_TRUE(file_seen_by_slot.endsWith(" Warning src det hello\n"))
        << file_seen_by_slot.toStdString();
}

TEST(Logger, SignalCarriesTheLineUnchanged)
{
    QObject context;
    std::vector<LogLine> seen;
    QObject::connect(&Logger::instance(), &Logger::logged, &context,
                     [&](const LogLine& line) { seen.push_back(line); });
    // Severity 7 has no name, yet it must reach the slot as 7 and not be replaced by a known
    // value.
    LogLine line{Severity(7), "s", "d", "m", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))};
    Logger::instance().log(line);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(int(seen[0].severity), 7);
    EXPECT_EQ(seen[0].source, "s");
    EXPECT_EQ(seen[0].source_detail, "d");
    EXPECT_EQ(seen[0].message, "m");
    EXPECT_EQ(seen[0].time, line.time);
}

TEST(Logger, SeverityNames)
{
    EXPECT_EQ(Logger::severity_name(Info), "Info");
    EXPECT_EQ(Logger::severity_name(Warning), "Warning");
    EXPECT_EQ(Logger::severity_name(Error), "Error");
    EXPECT_EQ(Logger::severity_name(Severity(3)), "?");
    EXPECT_EQ(Logger::severity_name(Severity(-1)), "?");
}

TEST(Logger, TypesAreRegisteredUnderTheirNames)
{
    // The names are registered in the logger's constructor, so the logger has to exist before the
    // lookup, also when this test runs alone.
    Logger::instance();
    EXPECT_EQ(QMetaType::fromName("app::log::LogLine"), QMetaType::fromType<LogLine>());
    EXPECT_EQ(QMetaType::fromName("app::log::Severity"), QMetaType::fromType<Severity>());
}

TEST(Logger, ListenerMayLogAndRegisterWhileRunning)
{
    // A listener that reacts to a line by logging again and by adding a listener must not
    // deadlock nor invalidate the iteration.
    class Reentrant : public LogListener
    {
    public:
        void on_line(const LogLine& line) override
        {
            // Ends the recursion: the nested line comes back to this same listener, which must not
            // react to it again.
            if ( line.message != "trigger" )
                return;
            // The new store goes to the end of the list that the outer log call is still walking.
            // That loop reads the size again on each pass and so reaches the store too.
            added = Logger::instance().add_listener<ListenerStore>();
            // This inner call visits every listener before the outer one moves on, which is why
            // "nested" is stored ahead of "trigger".
            Log("inner").log("nested");
        }
        ListenerStore* added = nullptr;
    };
    auto* reentrant = Logger::instance().add_listener<Reentrant>();
    Log("outer").log("trigger");
    ASSERT_NE(reentrant->added, nullptr);
    auto lines = reentrant->added->lines();
    // The new store sees the nested line, and then the trigger that was still being handed out.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].message, "nested");
    EXPECT_EQ(lines[1].message, "trigger");
}
