// Log and LogStream build their lines and hand them to the logger.
#include <gtest/gtest.h>

#include "editor/app/log/log.hpp"
#include "editor/app/log/log_listener.hpp"

using namespace kelvane::app::log;

namespace {

// Each test adds its own store; the logger keeps it (and every earlier one) to the end.
ListenerStore* fresh_store()
{
    // The logger is shared by all tests in the process, but a new store starts empty and so counts
    // only what is logged from here on. The pointer stays valid because the logger never removes a
    // listener before its own destruction.
    return Logger::instance().add_listener<ListenerStore>();
}

} // namespace

TEST(LogStream, JoinsPartsWithSingleSpaces)
{
    struct Case
    {
        // A callback rather than a finished stream, so that the test decides when the stream ends
        // and can look at the store before that.
        std::function<void(LogStream&)> write;
        QString message;
    };
    // The expected texts fix where separators go: empty parts at the start add nothing, so "", an
    // empty QString, "x" and -12 give "x -12", while an empty part between "a" and "b" leaves two
    // spaces.
    const Case cases[] = {
        {[](LogStream& s) { s << "Read" << 3; }, "Read 3"},
        {[](LogStream& s) {
             s << QString("a") << ""
               << "b";
         },
         "a  b"},
        {[](LogStream& s) { s << "" << QString() << "x" << -12; }, "x -12"},
        {[](LogStream& s) {
             s << QByteArray("caf\xc3\xa9") << "\xe2\x9c\x93" << QString::fromUtf8("\u00fc");
         },
         QString::fromUtf8("caf\u00e9 \u2713 \u00fc")},
        {[](LogStream& s) {
             s << "Invalid property"
               << "Layer"
               << "::"
               << "opacity";
         },
         "Invalid property Layer :: opacity"},
    };
    for ( const auto& c : cases )
    {
        auto* store = fresh_store();
        QDateTime before = QDateTime::currentDateTime();
        {
            // The line is logged when this scope destroys the stream, so the store must still be
            // empty inside it and hold one line after it.
            LogStream stream("Python", "detail", Warning);
            c.write(stream);
            EXPECT_TRUE(store->lines().empty()) << "logged before the stream ended";
        }
        auto lines = store->lines();
        ASSERT_EQ(lines.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(lines[0].message, c.message);
        EXPECT_EQ(lines[0].severity, Warning);
        EXPECT_EQ(lines[0].source, "Python");
        EXPECT_EQ(lines[0].source_detail, "detail");
        EXPECT_GE(lines[0].time, before.addSecs(-1));
        EXPECT_LE(lines[0].time, QDateTime::currentDateTime());
        EXPECT_EQ(lines[0].time.timeSpec(), Qt::LocalTime);
    }
}

TEST(LogStream, EmptyTextLogsNothing)
{
    auto* store = fresh_store();
    int emitted = 0;
    // Declared after the counter and so destroyed before it, which ends the connection. The logger
    // outlives the test and would otherwise call a lambda whose reference to the counter is
    // dangling.
    QObject context;
    QObject::connect(&Logger::instance(), &Logger::logged, &context, [&] { ++emitted; });
    {
        // Covers a stream that receives no parts; the statement after this scope covers one that
        // receives only empty parts.
        LogStream nothing("tar", "", Error);
    }
    LogStream("tar", "", Error) << "" << QString() << QByteArray();
    EXPECT_TRUE(store->lines().empty());
    EXPECT_EQ(emitted, 0);
}

TEST(LogStream, TemporaryLogsAtEndOfStatement)
{
    auto* store = fresh_store();
    // The temporary is destroyed at the end of the full expression, so the line is already in the
    // store on the next statement. Source and detail come from the Log passed in.
    LogStream(Log("Event", "Timer"), Error) << "Exception:"
                                            << "boom";
    auto lines = store->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].source, "Event");
    EXPECT_EQ(lines[0].source_detail, "Timer");
    EXPECT_EQ(lines[0].message, "Exception: boom");
    EXPECT_EQ(lines[0].severity, Error);
}

TEST(Log, BuildsLinesFromItsSourceAndDetail)
{
    auto* store = fresh_store();
    Log log("Lottie Import");
    log.log("first", Warning);
    // Applies to later lines only: the first keeps its empty detail. The third call leaves out the
    // severity and gets Info.
    log.set_detail("layer 3");
    log.log("second", Error);
    log.log("third");

    auto lines = store->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].source, "Lottie Import");
    EXPECT_EQ(lines[0].source_detail, "");
    EXPECT_EQ(lines[0].severity, Warning);
    EXPECT_EQ(lines[1].source_detail, "layer 3");
    EXPECT_EQ(lines[1].message, "second");
    EXPECT_EQ(lines[1].severity, Error);
    EXPECT_EQ(lines[2].severity, Info);
    EXPECT_TRUE(lines[2].time.isValid());
}
