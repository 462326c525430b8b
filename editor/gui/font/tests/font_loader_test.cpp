/*
 * Drives FontLoader with local files, data URLs, replies from a test HTTP server, style sheets and
 * the assets of a document, and checks which fonts end up installed. A LoaderLog is connected
 * before anything is queued, because signals can be sent while load_queue is still running. After
 * load_queue a test waits for finished if replies are due, then compares the log with the loader's
 * fonts. The id given when queuing ties a success or an error to its item. Aliases go into one
 * CustomFontDatabase that the loaders share.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include <QFontDatabase>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "editor/core/model/document/document.hpp"
#include "editor/core/network/access_manager.hpp"
#include "editor/core/network/arrival_hold.hpp"
#include "editor/gui/font/font_loader.hpp"
#include "font_test_data.hpp"
#include "test_http_server.hpp"

using namespace kelvane;
using namespace kelvane::gui::font;
using kelvane::gui::font::test::HttpResponse;
using kelvane::gui::font::test::TestHttpServer;

namespace {

/// Every signal of a loader, recorded in order.
struct LoaderLog
{
    // The lambdas hold a pointer to this log and the connections have no receiver object, so a log
    // must not be copied or moved while its loader can still send signals.
    explicit LoaderLog(FontLoader& loader)
    {
        QObject::connect(&loader, &FontLoader::finished, [this] { events << "finished"; });
        QObject::connect(&loader, &FontLoader::fonts_loaded,
                         [this](int n) { events << QString("loaded %1").arg(n); });
        QObject::connect(&loader, &FontLoader::fonts_queued,
                         [this](int n) { events << QString("queued %1").arg(n); });
        // The id is filled in first, so percent signs in the message are not taken for places to
        // fill.
        QObject::connect(&loader, &FontLoader::error, [this](const QString& message, int id) {
            errors << QString("%1: %2").arg(id).arg(message);
        });
        QObject::connect(&loader, &FontLoader::success, [this](int id) { successes << id; });
    }
    // Counters and finished share one list, so their order can be compared. Errors and successes
    // are kept apart, and their order relative to the events is not recorded.
    QStringList events;
    QStringList errors;
    QList<int> successes;
};

// The log is looked at first because finished may have been sent during load_queue, and a spy made
// afterwards would wait for a signal that has already gone. An earlier pass's finished counts as
// well, since the log is never emptied. Gives false after 20 seconds.
bool wait_finished(FontLoader& loader, LoaderLog& log)
{
    if ( log.events.contains("finished") )
        return true;
    QSignalSpy spy(&loader, &FontLoader::finished);
    return spy.wait(20000);
}

bool has_alias(const QString& alias)
{
    return model::CustomFontDatabase::instance().aliases().contains(alias);
}

// Asks Qt as well as the font itself: applicationFontFamilies gives an empty list for an index
// that Qt does not know.
bool installed(const model::CustomFont& font)
{
    return font.is_valid() &&
           !QFontDatabase::applicationFontFamilies(font.database_index()).isEmpty();
}

// This variant of base64 writes - and _ in place of + and /, so the loader has to accept those
// characters.
QUrl data_url(const QByteArray& bytes)
{
    return QUrl("data:font/ttf;base64," +
                QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding)));
}

} // namespace

TEST(FontLoaderTest, LocalFileInstallsAndFinishesDuringThePass)
{
    FontLoader loader;
    LoaderLog log(loader);
    loader.queue("Loader Alias", QUrl::fromLocalFile(test::dejavu_path()), 7);
    // An address that is already queued is not added again: the total stays 1, and id 8 gets
    // neither a success nor an error.
    loader.queue("Again", QUrl::fromLocalFile(test::dejavu_path()), 8);
    EXPECT_EQ(loader.queued_total(), 1);
    EXPECT_TRUE(log.events.isEmpty());

    loader.load_queue();
    // A local file completes inside load_queue, so its count and finished come before the signal
    // that announces the queue. A listener cannot rely on "queued" coming first.
    EXPECT_EQ(log.events, (QStringList{"loaded 1", "finished", "queued 1", "loaded 0"}));
    EXPECT_EQ(log.successes, QList<int>{7});
    ASSERT_EQ(loader.fonts().size(), 1u);
    EXPECT_TRUE(installed(loader.fonts()[0]));
    EXPECT_EQ(loader.fonts()[0].source_url(), QUrl::fromLocalFile(test::dejavu_path()).toString());
    EXPECT_TRUE(has_alias("Loader Alias"));

    loader.clear();
    EXPECT_TRUE(loader.fonts().empty());
    EXPECT_FALSE(loader.loading());
}

TEST(FontLoaderTest, EmptyQueueStillFinishes)
{
    FontLoader loader;
    LoaderLog log(loader);
    // With nothing to load the pass itself sends finished, after the two counters, so a caller
    // waiting for it is not left hanging.
    loader.load_queue();
    EXPECT_EQ(log.events, (QStringList{"queued 0", "loaded 0", "finished"}));
}

TEST(FontLoaderTest, CancelAndClear)
{
    FontLoader loader;
    LoaderLog log(loader);
    // Cancelling an idle loader is silent, while clearing it sends both counters as zero; neither
    // sends finished.
    loader.cancel();
    EXPECT_TRUE(log.events.isEmpty());
    loader.clear();
    EXPECT_EQ(log.events, (QStringList{"queued 0", "loaded 0"}));
}

TEST(FontLoaderTest, DataUrls)
{
    QByteArray font = test::dejavu("DejaVuSansMono.ttf");
    ASSERT_FALSE(font.isEmpty());
    FontLoader loader;
    LoaderLog log(loader);
    loader.queue("", data_url(font), 1);
    loader.queue("", QUrl("data:text/plain,hello"), 2);
    // This one is a well-formed data URL, but its bytes start with the signature of WOFF2, so it
    // is refused for its format and not for its address.
    loader.queue("", data_url("wOF2xxxxxxxx"), 3);
    loader.load_queue();
    // No wait is needed, as data URLs are decoded within load_queue.
    ASSERT_EQ(loader.fonts().size(), 1u);
    EXPECT_TRUE(installed(loader.fonts()[0]));
    EXPECT_EQ(loader.fonts()[0].family(), "DejaVu Sans Mono");
    EXPECT_EQ(log.successes, QList<int>{1});
    ASSERT_EQ(log.errors.size(), 2);
    EXPECT_EQ(log.errors[0], "2: Invalid data URL");
    EXPECT_TRUE(log.errors[1].startsWith("3: Font format not supported for data:"));
}

TEST(FontLoaderTest, NetworkRedirectsAndFailures)
{
    TestHttpServer server;
    QByteArray font = test::dejavu("DejaVuSerif.ttf");
    server.set_file("/font.ttf", font);
    server.set_redirects("/three", 3, "/font.ttf");
    // Three redirects are followed and a fourth is an error, so these two addresses mark both
    // sides of the limit.
    server.set_redirects("/four", 4, "/font.ttf");
    server.set("/no-length.ttf", {200, "OK", test::dejavu("DejaVuSerif-Bold.ttf"), {}, false});
    server.set("/gone.ttf", {404, "Not Found", "no", {}, true});
    // The body is the complete font, yet the item must fail: status 206 is refused whatever the
    // bytes are.
    server.set("/partial.ttf", {206, "Partial Content", font, {}, true});

    FontLoader loader;
    LoaderLog log(loader);
    loader.queue("", server.url("/three"), 1);
    loader.queue("", server.url("/four"), 2);
    loader.queue("", server.url("/gone.ttf"), 3);
    loader.queue("", server.url("/no-length.ttf"), 4);
    loader.queue("", server.url("/partial.ttf"), 5);
    loader.load_queue();
    ASSERT_TRUE(wait_finished(loader, log));

    // Replies can come in any order, so successes and errors are sorted before they are compared.
    std::sort(log.successes.begin(), log.successes.end());
    EXPECT_EQ(log.successes, (QList<int>{1, 4}));
    log.errors.sort();
    ASSERT_EQ(log.errors.size(), 3);
    EXPECT_TRUE(log.errors[0].startsWith("2: "));
    EXPECT_EQ(log.errors[1], "3: Not Found");
    EXPECT_EQ(log.errors[2], "5: Partial Content");
    // The count covers items that are done, not fonts that are installed: two successes and three
    // errors make 5.
    EXPECT_EQ(log.events.filter("loaded").last(), "loaded 5");

    ASSERT_EQ(loader.fonts().size(), 2u);
    QStringList sources;
    for ( const auto& custom : loader.fonts() )
    {
        EXPECT_TRUE(installed(custom));
        sources << custom.source_url();
    }
    sources.sort();
    // The final address after the redirects is what the font remembers.
    EXPECT_EQ(sources, (QStringList{server.url("/font.ttf").toString(),
                                    server.url("/no-length.ttf").toString()}));
}

// While a hold lives, a reply that comes in installs nothing and tells nothing, in every
// loader; once the last hold goes it is handled as if it had just come. A loader cleared
// meanwhile forgets it.
TEST(FontLoaderTest, RepliesWaitWhileHeld)
{
    TestHttpServer server;
    server.set_file("/first.ttf", test::dejavu("DejaVuSans-Oblique.ttf"));
    server.set_file("/second.ttf", test::dejavu("DejaVuSerif-Italic.ttf"));
    server.set_file("/cleared.ttf", test::dejavu("DejaVuSansMono.ttf"));
    FontLoader first;
    FontLoader second;
    FontLoader cleared;
    LoaderLog first_log(first);
    LoaderLog second_log(second);
    LoaderLog cleared_log(cleared);
    std::vector<std::unique_ptr<QSignalSpy>> replies;
    const std::pair<FontLoader*, const char*> loads[] = {
        {&first, "/first.ttf"}, {&second, "/second.ttf"}, {&cleared, "/cleared.ttf"}};
    for ( const auto& [loader, file] : loads )
    {
        // The spy listens to the loader's own access manager, which reports a reply even while the
        // loader is not acting on it. It has to exist before load_queue, or it could miss the
        // signal.
        replies.push_back(std::make_unique<QSignalSpy>(loader->findChild<network::AccessManager*>(),
                                                       &network::AccessManager::finished));
        loader->queue("", server.url(file), 1);
        loader->load_queue();
    }

    // Two holds overlap so that the test can show that releasing one is not enough. Both are made
    // before the waits below, which run the event loop where replies come in.
    auto outer = std::make_unique<network::ArrivalHold>();
    auto inner = std::make_unique<network::ArrivalHold>();
    // Waiting for one reply also lets the others arrive, so a spy may already have its signal when
    // its turn comes.
    for ( const auto& spy : replies )
        ASSERT_TRUE(spy->count() == 1 || spy->wait(20000));
    // This loader is cleared while its reply is still held, so there must be nothing left to
    // handle when the hold ends.
    cleared.clear();
    inner.reset();
    // Delivers whatever the release of the inner hold may have posted, so that a reply handled too
    // early would show in the checks below.
    QCoreApplication::sendPostedEvents();
    for ( const LoaderLog* log : {&first_log, &second_log, &cleared_log} )
    {
        EXPECT_FALSE(log->events.contains("loaded 1"));
        EXPECT_TRUE(log->successes.isEmpty());
    }
    EXPECT_TRUE(first.fonts().empty());
    EXPECT_TRUE(second.fonts().empty());

    // With the last hold gone, the two loaders that still want their replies handle them.
    outer.reset();
    ASSERT_TRUE(wait_finished(first, first_log));
    ASSERT_TRUE(wait_finished(second, second_log));
    for ( FontLoader* loader : {&first, &second} )
    {
        ASSERT_EQ(loader->fonts().size(), 1u);
        EXPECT_TRUE(installed(loader->fonts()[0]));
    }
    EXPECT_EQ(first_log.successes, QList<int>{1});
    EXPECT_TRUE(cleared.fonts().empty());
    // The cleared loader stays silent to the end: clearing does not count as finishing.
    EXPECT_FALSE(cleared_log.events.contains("finished"));
}

TEST(FontLoaderTest, StyleSheetChains)
{
    TestHttpServer server;
    server.set_file("/a.ttf", test::dejavu("DejaVuSans-Bold.ttf"));
    server.set_file("/b.woff2", "wOF2 not really");
    // %1 appears in three sources and %2 in one. Passing both addresses to a single arg() call
    // fills all of them in one go.
    QByteArray css =
        QString("/* two rules name one file */\n"
                "@font-face { font-family: 'Chain One'; src: url(%1) format('truetype'); }\n"
                "@font-face { font-family: \"Chain Two\"; src: url('%1'); }\n"
                "@font-face { font-family: Woffy; src: url(\"%2\") format('woff2'), url(%1); }\n"
                "@font-face { font-family: None; }\n"
                "p { color: red; }\n")
            .arg(server.url("/a.ttf").toString(), server.url("/b.woff2").toString())
            .toUtf8();
    server.set_file("/fonts.css", css);
    server.set_redirects("/sheet", 2, "/fonts.css");
    server.set_file("/plain.css", "p { color: blue; }");

    FontLoader loader;
    LoaderLog log(loader);
    loader.queue("", server.url("/sheet"), 10);
    loader.queue("", server.url("/plain.css"), 11);
    loader.load_queue();
    ASSERT_TRUE(wait_finished(loader, log));
    // The sheet's files are queued before the sheet completes, so finished waits for them.
    while ( loader.queued_total() > 0 &&
            log.events.filter("loaded").last() != QString("loaded %1").arg(loader.queued_total()) )
        ASSERT_TRUE(QSignalSpy(&loader, &FontLoader::finished).wait(20000));

    // The four are the two sheets, a.ttf and b.woff2. The font a.ttf is counted once although
    // three sources name it.
    EXPECT_EQ(loader.queued_total(), 4);
    // Id 10 is the sheet with font rules. The sheet without any, id 11, gives neither a success
    // nor an error.
    EXPECT_EQ(log.successes, (QList<int>{10}));
    ASSERT_EQ(log.errors.size(), 1);
    // A file found through a sheet has no id of its own, so its error is reported under -1.
    EXPECT_EQ(log.errors[0],
              "-1: Font format not supported for " + server.url("/b.woff2").toString());
    ASSERT_EQ(loader.fonts().size(), 1u);
    const auto& font = loader.fonts()[0];
    EXPECT_TRUE(installed(font));
    // The font remembers the sheet's address after the redirects, /fonts.css, and not the /sheet
    // that was queued.
    EXPECT_EQ(font.css_url(), server.url("/fonts.css").toString());
    // The file is loaded once, under the family of the first rule that names it, so the second
    // rule's family does not become an alias.
    EXPECT_TRUE(has_alias("Chain One"));
    EXPECT_FALSE(has_alias("Chain Two"));
}

TEST(FontLoaderTest, DocumentAssetsStayInsideTheDocumentFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::copy(test::dejavu_path("DejaVuSansMono-Bold.ttf"), dir.filePath("inside.ttf"));
    QTemporaryDir other;
    QFile::copy(test::dejavu_path("DejaVuSans-Oblique.ttf"), other.filePath("outside.ttf"));

    // The document's own path decides which folder its file assets may come from; here that is
    // dir, not other.
    model::Document document(dir.filePath("doc.svg"));
    int inside = document.add_pending_asset("", QUrl::fromLocalFile(dir.filePath("inside.ttf")));
    int outside =
        document.add_pending_asset("", QUrl::fromLocalFile(other.filePath("outside.ttf")));
    int data = document.add_pending_asset("Embedded Alias", test::dejavu("DejaVuSerif-Bold.ttf"));
    // An asset with neither data nor an address is passed over: it adds no error and no success
    // below.
    int empty = document.add_pending_asset("", QUrl());

    FontLoader loader;
    LoaderLog log(loader);
    loader.queue_pending(&document, false);
    // Data is installed at once; files wait for load_queue.
    EXPECT_EQ(log.successes, QList<int>{data});
    loader.load_queue();
    EXPECT_TRUE(log.events.contains("finished"));
    EXPECT_EQ(log.successes, (QList<int>{data, inside}));
    ASSERT_EQ(log.errors.size(), 1);
    EXPECT_TRUE(log.errors[0].startsWith(QString("%1: ").arg(outside)));
    EXPECT_EQ(loader.fonts().size(), 2u);

    // The flag is set on the document's own assets, and only for those that gave a font, so the
    // refused and the empty one stay pending.
    for ( const auto& asset : document.pending_assets() )
        EXPECT_EQ(asset.loaded, asset.id == inside || asset.id == data) << asset.id << empty;
}

TEST(FontLoaderTest, DocumentAssetsNeverBlockNorReachTheNetworkUnasked)
{
    QTemporaryDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.ttf")).constData(), 0600), 0);
    TestHttpServer server;
    server.set_file("/remote.ttf", test::dejavu("DejaVuSans-Oblique.ttf"));

    model::Document document(dir.filePath("doc.svg"));
    int pipe = document.add_pending_asset("", QUrl::fromLocalFile(dir.filePath("pipe.ttf")));
    int remote = document.add_pending_asset("", server.url("/remote.ttf"));
    const QString sheet = QString("@font-face { font-family: Sheet; src: url(%1); }")
                              .arg(server.url("/sheet.ttf").toString());
    // The sheet is stored in the document as data, so reading it needs no network, but the font it
    // names does.
    int inline_sheet = document.add_pending_asset("", sheet.toUtf8());
    int image = document.add_pending_image("", QUrl::fromLocalFile(dir.filePath("pipe.ttf")));

    FontLoader loader;
    loader.set_fetches_remote(false);
    LoaderLog log(loader);
    loader.queue_pending(&document, false);
    loader.load_queue();
    // A pipe would wait for a writer forever: it is refused, and the queue ends at once.
    EXPECT_TRUE(log.events.contains("finished"));
    EXPECT_TRUE(log.errors.filter(QString("%1: Not reading").arg(pipe)).size() == 1)
        << log.errors.join("\n").toStdString();
    // Addresses that may not be fetched are collected in the order they were met. The one inside
    // the embedded sheet is among them, so the setting also covers what a sheet refers to.
    EXPECT_EQ(loader.deferred_urls(),
              (std::vector<QUrl>{server.url("/remote.ttf"), server.url("/sheet.ttf")}));
    EXPECT_TRUE(server.requests.isEmpty());
    // The embedded sheet is no success while its font is deferred. It stays pending, which lets
    // the second loader below pick it up again.
    EXPECT_TRUE(log.successes.isEmpty());
    for ( const auto& asset : document.pending_assets() )
        EXPECT_FALSE(asset.loaded) << asset.id << remote << inline_sheet << image;

    // Asked for, the same document's addresses are fetched; the image is no font.
    FontLoader asked;
    LoaderLog asked_log(asked);
    asked.queue_pending(&document, false);
    asked.load_queue();
    ASSERT_TRUE(wait_finished(asked, asked_log));
    // The server was only given /remote.ttf, so the sheet's font does not load. The sheet's own id
    // still succeeds below, so that success does not mean its fonts arrived.
    EXPECT_EQ(asked.fonts().size(), 1u);
    EXPECT_TRUE(asked_log.successes.contains(remote));
    EXPECT_TRUE(asked_log.successes.contains(inline_sheet));
    EXPECT_FALSE(server.requests.filter("/remote.ttf").isEmpty());
}

TEST(FontLoaderTest, RemoteStyleSheetCannotNameLocalFiles)
{
    TestHttpServer server;
    // The file named here exists and loads when it is queued directly, as the first test shows.
    // What gets it refused is that a sheet from the network asks for it.
    server.set_file("/local.css", QString("@font-face { font-family: Local; src: url(%1); }")
                                      .arg(QUrl::fromLocalFile(test::dejavu_path()).toString())
                                      .toUtf8());
    FontLoader loader;
    LoaderLog log(loader);
    loader.queue("", server.url("/local.css"), -1);
    loader.load_queue();
    // The total of 2 is the sheet and the file it names, which is counted in the queue before it
    // is refused. Waiting for finished alone could end too early.
    while ( !(log.events.contains("finished") && loader.queued_total() == 2) )
        ASSERT_TRUE(QSignalSpy(&loader, &FontLoader::finished).wait(20000));
    EXPECT_TRUE(loader.fonts().empty());
    ASSERT_EQ(log.errors.size(), 1);
    EXPECT_TRUE(log.errors[0].startsWith("-1: Not reading local file"));
}

TEST(FontLoaderTest, QueueIsBounded)
{
    FontLoader loader;
    LoaderLog log(loader);
    // The number makes each address different, so none is dropped as a duplicate. The last three
    // go over the limit and give their errors while being queued, without any load_queue.
    for ( int i = 0; i < FontLoader::max_queued_items + 3; i++ )
        loader.queue("", QUrl(QString("data:x;base64,%1").arg(i)), i);
    EXPECT_EQ(loader.queued_total(), FontLoader::max_queued_items);
    EXPECT_EQ(log.errors.size(), 3);
}

TEST(FontLoaderTest, ClearFromFinishedEndsThePass)
{
    FontLoader loader;
    loader.queue("", QUrl::fromLocalFile(test::dejavu_path()), 1);
    loader.queue("", QUrl::fromLocalFile("/nonexistent/font.ttf"), 2);
    int finished = 0;
    // Local files and data complete inside load_queue, so this handler empties the queue while the
    // pass is still running. The pass must not go on with items that are gone.
    QObject::connect(&loader, &FontLoader::finished, &loader, [&] {
        finished++;
        loader.clear();
    });
    loader.queue("", QUrl("data:x;base64,AAEAAA"), 3);
    loader.load_queue();
    EXPECT_EQ(loader.queued_total(), 0);
    EXPECT_FALSE(loader.loading());
    // The clear inside the handler must not lead to another finished, or the handler would be
    // entered again.
    EXPECT_EQ(finished, 1);
}

TEST(FontLoaderTest, DestroyedWithRepliesInFlight)
{
    TestHttpServer server;
    // The test relies on this reply staying open, so that the request is still running when the
    // loader is destroyed.
    server.set("/stall.ttf", {200, "OK", {}, {}, true, true});
    auto loader = std::make_unique<FontLoader>();
    LoaderLog log(*loader);
    loader->queue("", server.url("/stall.ttf"), 1);
    loader->load_queue();
    // Waits up to about a second for the request to reach the server; destroying the loader
    // earlier would not test a request in flight.
    for ( int i = 0; i < 100 && server.requests.isEmpty(); i++ )
        QTest::qWait(10);
    EXPECT_EQ(server.requests, QStringList{"/stall.ttf"});
    loader.reset();
    // The request goes with the loader: the server sees its connection close, and nothing
    // the loader was connected to hears of it finishing.
    for ( int i = 0; i < 1000 && !server.findChildren<QTcpSocket*>().isEmpty(); i++ )
        QTest::qWait(10);
    // Connections are children of the server object, so an empty list means that the client side
    // has closed.
    EXPECT_TRUE(server.findChildren<QTcpSocket*>().isEmpty());
    EXPECT_FALSE(log.events.contains("finished"));

    // Cancelling aborts it and resets the loader.
    FontLoader second;
    second.queue("", server.url("/stall.ttf"), 2);
    second.load_queue();
    // Here there is a request to abort, and the loader must be back at an empty queue as soon as
    // cancel returns, with no event loop in between.
    second.cancel();
    EXPECT_FALSE(second.loading());
    EXPECT_EQ(second.queued_total(), 0);
}

TEST(FontLoaderTest, LargeRepliesAndFilesFail)
{
    TestHttpServer server;
    server.set_file("/big.ttf", test::dejavu());
    // A reply without a length cannot be refused from its header, so the limit has to hold for the
    // bytes as they come in too.
    server.set("/big-no-length.ttf", {200, "OK", test::dejavu("DejaVuSans-Bold.ttf"), {}, false});
    FontLoader loader;
    // One limit, in bytes, applies to replies and local files alike; it is set before load_queue,
    // as the local file is read during that call.
    loader.set_size_limit(1000);
    LoaderLog log(loader);
    loader.queue("", server.url("/big.ttf"), 1);
    loader.queue("", server.url("/big-no-length.ttf"), 2);
    loader.queue("", QUrl::fromLocalFile(test::dejavu_path()), 3);
    loader.load_queue();
    ASSERT_TRUE(wait_finished(loader, log));
    // Waits on the counter, since finished alone does not prove that all three items are done.
    // Failed items count too, so it reaches 3 although no font is loaded.
    while ( log.events.filter("loaded").last() != "loaded 3" )
        ASSERT_TRUE(QSignalSpy(&loader, &FontLoader::fonts_loaded).wait(20000));
    EXPECT_TRUE(loader.fonts().empty());
    EXPECT_TRUE(log.successes.isEmpty());
    log.errors.sort();
    ASSERT_EQ(log.errors.size(), 3);
    EXPECT_TRUE(log.errors[0].startsWith("1: Reply too large")) << log.errors[0].toStdString();
    EXPECT_TRUE(log.errors[1].startsWith("2: Reply too large")) << log.errors[1].toStdString();
    // The local file has its own wording, which names the limit; the replies are only checked for
    // being too large.
    EXPECT_TRUE(log.errors[2].startsWith("3: Not reading") &&
                log.errors[2].contains("larger than 1000 bytes"))
        << log.errors[2].toStdString();
}
