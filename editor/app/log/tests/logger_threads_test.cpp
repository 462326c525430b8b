// Lines logged from several threads at once, while listeners are being added.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "editor/app/log/log.hpp"
#include "editor/app/log/log_listener.hpp"

using namespace kelvane::app::log;

TEST(LoggerThreads, ConcurrentLinesStayWholeAndComplete)
{
    constexpr int thread_count = 8;
    constexpr int lines_per_thread = 400;

    QTemporaryDir dir;
    QString path = dir.filePath("log.txt");
    auto& logger = Logger::instance();
    auto* store = logger.add_listener<ListenerStore>();
    logger.add_listener<ListenerFile>(path);

    // Atomic because the logger emits its signal after releasing its lock, so slots may run on
    // several threads at once.
    std::atomic<int> emitted = 0;
    QObject context;
    // The context lives on the test's thread, so the default connection type would queue the calls
    // from the workers, and no event loop runs here to deliver them.
    QObject::connect(
        &logger, &Logger::logged, &context, [&] { ++emitted; }, Qt::DirectConnection);

    // Holds the workers back until all have been created, so that they log together and overlap
    // with the listeners being added below.
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    for ( int t = 0; t < thread_count; ++t )
    {
        threads.emplace_back([t, &go] {
            while ( !go )
                std::this_thread::yield();
            for ( int i = 0; i < lines_per_thread; ++i )
                LogStream("thread", QString::number(t), Warning) << "line" << i << "of thread" << t;
        });
    }
    std::vector<ListenerStore*> late_stores;
    go = true;
    for ( int i = 0; i < 50; ++i )
        late_stores.push_back(logger.add_listener<ListenerStore>());
    // Listeners and the direct slot run inside the log call, so after joining the workers every
    // count is final.
    for ( auto& thread : threads )
        thread.join();

    EXPECT_EQ(emitted.load(), thread_count * lines_per_thread);

    auto lines = store->lines();
    ASSERT_EQ(lines.size(), std::size_t(thread_count * lines_per_thread));
    QSet<QString> unique;
    for ( const auto& line : lines )
    {
        EXPECT_EQ(line.message, QString("line %1 of thread %2")
                                    .arg(line.message.section(' ', 1, 1))
                                    .arg(line.source_detail));
        unique.insert(line.message);
    }
    EXPECT_EQ(unique.size(), thread_count * lines_per_thread);

    // Stores added later see a tail of the same sequence.
    for ( auto* late : late_stores )
    {
        // A late store lacks only the lines logged before it was added. With 3200 lines in all and
        // 3000 in the tail, tail[0] must equal lines[200].
        auto tail = late->lines();
        ASSERT_LE(tail.size(), lines.size());
        for ( std::size_t i = 0; i < tail.size(); ++i )
            EXPECT_EQ(tail[i].message, lines[lines.size() - tail.size() + i].message);
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int entries = 0;
    while ( !file.atEnd() )
    {
        QByteArray entry = file.readLine();
        EXPECT_TRUE(entry.contains(" Warning thread ")) << entry.toStdString();
        ++entries;
    }
    EXPECT_EQ(entries, thread_count * lines_per_thread);
}
