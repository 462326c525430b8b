/*
 * Checks two parts of loading outside data: the document's records of pending assets and the
 * downloader that fetches bytes over HTTP. The downloader tests run against a local server that
 * holds back part of a reply until released, which lets them look at the sums in the middle of a
 * transfer. Replies arrive through the event loop, so each expected state is awaited with
 * wait_until before it is checked. A watcher collects the downloader's signals, while the
 * callbacks given to get() collect the bytes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "editor/core/model/assets/network_downloader.hpp"
#include "editor/core/model/document/document.hpp"
#include "http_server.hpp"

using namespace kelvane::model;
using kelvane::test::HttpServer;
using kelvane::test::wait_until;

TEST(PendingAssets, IdsCountUpAndLoadedRecordsStay)
{
    Document document;
    EXPECT_EQ(document.add_pending_asset("Sans", QUrl("https://example.org/sans.ttf")), 0);
    EXPECT_EQ(document.add_pending_asset(QString(), QByteArray("@font-face {}")), 1);
    document.mark_asset_loaded(0);

    PendingAsset copy;
    copy.id = 77;
    copy.loaded = true;
    copy.name = "Serif";
    copy.data = "bytes";
    // The caller's id 77 and loaded flag are not kept: the record gets the next id, 2, and starts
    // as not loaded. Name and data are taken over.
    EXPECT_EQ(document.add_pending_asset(copy), 2);

    // No record has id 42, so this must change nothing; the checks below find only record 0
    // loaded.
    document.mark_asset_loaded(42);
    auto assets = document.pending_assets();
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_TRUE(assets[0].loaded);
    EXPECT_EQ(assets[0].url, QUrl("https://example.org/sans.ttf"));
    EXPECT_EQ(assets[0].name, "Sans");
    EXPECT_FALSE(assets[1].loaded);
    EXPECT_EQ(assets[1].data, "@font-face {}");
    EXPECT_TRUE(assets[1].url.isEmpty());
    EXPECT_EQ(assets[2].id, 2);
    EXPECT_FALSE(assets[2].loaded);
    EXPECT_EQ(assets[2].name, "Serif");

    // Clearing marks the records as loaded instead of removing them. Ids therefore go on from 3
    // and are not handed out twice.
    document.clear_pending_assets();
    assets = document.pending_assets();
    ASSERT_EQ(assets.size(), 3u);
    for ( const PendingAsset& asset : assets )
        EXPECT_TRUE(asset.loaded);
    EXPECT_EQ(document.add_pending_asset("Next", QUrl()), 3);
}

namespace {

struct Progress
{
    // Starts at -1, so that a report of zero bytes can be told from no report at all.
    qlonglong received = -1;
    qlonglong total = -1;
    int reports = 0;
    int finished = 0;
};

// The connections last as long as the downloader and hold progress by reference, so progress must
// stay alive while signals can still be emitted.
void watch(NetworkDownloader& downloader, Progress& progress)
{
    QObject::connect(&downloader, &NetworkDownloader::download_progress,
                     [&progress](qlonglong r, qlonglong t) {
                         progress.received = r;
                         progress.total = t;
                         progress.reports++;
                     });
    QObject::connect(&downloader, &NetworkDownloader::download_finished,
                     [&progress] { progress.finished++; });
}

} // namespace

TEST(NetworkDownloader, SumsTheProgressOfRunningDownloads)
{
    HttpServer server;
    server.set_reply("/a", {200, QByteArray(100, 'a'), true, 50});
    server.set_reply("/b", {200, QByteArray(300, 'b'), true, 100});

    NetworkDownloader downloader;
    Progress progress;
    watch(downloader, progress);
    QObject receiver;
    QByteArray got_a, got_b;
    downloader.get(
        server.url("/a"), [&](const QByteArray& bytes) { got_a = bytes; }, &receiver);
    downloader.get(
        server.url("/b"), [&](const QByteArray& bytes) { got_b = bytes; }, &receiver);

    // The held replies have sent 50 and 100 bytes, together 150, of 100 + 300 = 400. Waiting for
    // both sums makes sure that both downloads have begun to count.
    ASSERT_TRUE(wait_until([&] { return progress.received == 150 && progress.total == 400; }))
        << progress.received << "/" << progress.total << " running "
        << downloader.running_downloads() << " requests " << server.requests;
    EXPECT_EQ(downloader.running_downloads(), 2);

    server.release("/a");
    ASSERT_TRUE(wait_until([&] { return !got_a.isEmpty(); }));
    EXPECT_EQ(got_a, QByteArray(100, 'a'));
    // A completed download leaves both sums at once. What remains is the other one's 100 of 300
    // bytes, and since it is still running, the finished signal has not been sent.
    EXPECT_EQ(downloader.bytes_received(), 100);
    EXPECT_EQ(downloader.bytes_total(), 300);
    EXPECT_EQ(progress.finished, 0);

    server.release("/b");
    // The signal comes once for the whole group, when the last running download ends, and the sums
    // are then back at zero.
    ASSERT_TRUE(wait_until([&] { return progress.finished == 1; }));
    EXPECT_EQ(got_b, QByteArray(300, 'b'));
    EXPECT_EQ(downloader.running_downloads(), 0);
    EXPECT_EQ(downloader.bytes_received(), 0);
    EXPECT_EQ(downloader.bytes_total(), 0);
}

TEST(NetworkDownloader, ReplyWithoutLengthAddsNoTotalAndReportsNothing)
{
    HttpServer server;
    server.set_reply("/open", {200, QByteArray(64, 'x'), false, 10});
    NetworkDownloader downloader;
    Progress progress;
    watch(downloader, progress);
    QObject receiver;
    QByteArray got;
    downloader.get(
        server.url("/open"), [&](const QByteArray& bytes) { got = bytes; }, &receiver);

    // Bytes of a reply with no stated length still count as received. Having no total to compare
    // with, they cause no progress report, but the callback gets the full body in the end.
    ASSERT_TRUE(wait_until([&] { return downloader.bytes_received() == 10; }));
    EXPECT_EQ(downloader.bytes_total(), 0);
    EXPECT_EQ(progress.reports, 0);
    server.release("/open");
    ASSERT_TRUE(wait_until([&] { return progress.finished == 1; }));
    EXPECT_EQ(got, QByteArray(64, 'x'));
}

TEST(NetworkDownloader, FailedDownloadsCallNothingButAreDropped)
{
    HttpServer server;
    server.set_reply("/short", {200, QByteArray(1000, 's'), true, -1, 100});

    for ( const QString& path : {QStringLiteral("/missing"), QStringLiteral("/short")} )
    {
        // A new downloader for each path keeps the counters apart, so finished == 1 speaks of this
        // download alone. The signal has to come after a failure too, or anyone waiting for the
        // end would wait forever.
        NetworkDownloader downloader;
        Progress progress;
        watch(downloader, progress);
        QObject receiver;
        int calls = 0;
        downloader.get(
            server.url(path), [&](const QByteArray&) { calls++; }, &receiver);
        ASSERT_TRUE(wait_until([&] { return progress.finished == 1; })) << path.toStdString();
        EXPECT_EQ(calls, 0) << path.toStdString();
        EXPECT_EQ(downloader.running_downloads(), 0);
        EXPECT_EQ(downloader.bytes_received(), 0);
        EXPECT_EQ(downloader.bytes_total(), 0);
    }
}

TEST(NetworkDownloader, GoneReceiverGetsNoCallbackAndDestructionAborts)
{
    HttpServer server;
    server.set_reply("/slow", {200, QByteArray(200, 'z'), true, 20});
    server.set_reply("/held", {200, QByteArray(200, 'h'), true, 20});

    auto downloader = std::make_unique<NetworkDownloader>();
    Progress progress;
    watch(*downloader, progress);
    int calls = 0;
    {
        // The receiver lives only in this block. It is destroyed after 20 bytes have arrived, so
        // the download is under way when its target disappears.
        auto receiver = std::make_unique<QObject>();
        downloader->get(
            server.url("/slow"), [&](const QByteArray&) { calls++; }, receiver.get());
        ASSERT_TRUE(wait_until([&] { return downloader->bytes_received() == 20; }));
    }
    server.release("/slow");
    // No callback for the gone receiver, but the download still leaves the sums.
    ASSERT_TRUE(wait_until([&] { return progress.finished == 1; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(downloader->running_downloads(), 0);
    EXPECT_EQ(downloader->bytes_total(), 0);

    QObject receiver;
    downloader->get(
        server.url("/held"), [&](const QByteArray&) { calls++; }, &receiver);
    // Exactly 20 of 200 also shows that the first download left nothing behind in the sums.
    ASSERT_TRUE(wait_until(
        [&] { return downloader->bytes_received() == 20 && downloader->bytes_total() == 200; }));
    // Destroyed while its reply is still held back, so the callback must not run even though its
    // receiver is alive.
    downloader.reset();
    server.release("/held");
    // The condition never holds, so this waits out its limit and gives a late callback the chance
    // to raise calls.
    wait_until([] { return false; }, 200);
    EXPECT_EQ(calls, 0);
}
