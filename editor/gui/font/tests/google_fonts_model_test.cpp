/*
 * Tests the web font catalogue model against a local server, from loading the list to installing
 * the downloaded styles. The server's answers are chosen by the token in the request, so a test
 * switches between a good list, a refusal and unreadable data by setting other credentials and
 * refreshing again. All network work needs the event loop, so the tests start an action and then
 * wait on a signal spy. A progress maximum of 0 marks the end of an action, including one that
 * failed.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "api_credentials_fixture.hpp"
#include "editor/core/network/access_manager.hpp"
#include "editor/core/network/arrival_hold.hpp"
#include "editor/gui/font/google_fonts_model.hpp"
#include "font_test_data.hpp"
#include "test_http_server.hpp"

using namespace kelvane;
using namespace kelvane::gui::font;
using GoogleFont = GoogleFontsModel::GoogleFont;
using kelvane::gui::font::test::TestHttpServer;

namespace {

/// A catalogue server: families whose files point back at the server's DejaVu fonts.
struct CatalogueServer
{
    // The file addresses in the catalogue contain the server's port. The server member is built,
    // and so already listening, before this body runs.
    CatalogueServer()
    {
        server.set_file("/sans.ttf", test::dejavu("DejaVuSans.ttf"));
        server.set_file("/sans-bold.ttf", test::dejavu("DejaVuSans-Bold.ttf"));
        server.set_file("/sans-bold-oblique.ttf", test::dejavu("DejaVuSans-BoldOblique.ttf"));
        server.set_file("/sans-oblique.ttf", test::dejavu("DejaVuSans-Oblique.ttf"));
        // Sent without a Content-Length, so the receiver cannot know the size in advance.
        server.set("/mono.ttf", {200, "OK", test::dejavu("DejaVuSansMono.ttf"), {}, false});
        server.set_file("/junk.ttf", "these bytes make no font at all");
        // Each family covers a case: styles listed out of weight order, no files at all, a
        // category with a capital letter and one file that is no font, and style names that are
        // not plain weights. The family without files gets no row, so "Deja Mono" is row 1 and
        // "Half Broken" row 2.
        QJsonArray items{
            QJsonObject{{"family", "Deja Sans"},
                        {"category", "sans-serif"},
                        {"subsets", QJsonArray{"latin", "greek"}},
                        {"files", QJsonObject{{"700italic", url("/sans-bold-oblique.ttf")},
                                              {"regular", url("/sans.ttf")},
                                              {"700", url("/sans-bold.ttf")},
                                              {"italic", url("/sans-oblique.ttf")}}}},
            QJsonObject{{"family", "No Files"}, {"category", "serif"}},
            QJsonObject{{"family", "Deja Mono"},
                        {"category", "monospace"},
                        {"subsets", QJsonArray{"cyrillic"}},
                        {"files", QJsonObject{{"regular", url("/mono.ttf")}}}},
            QJsonObject{{"family", "Half Broken"},
                        {"category", "Serif"},
                        {"files", QJsonObject{{"100", url("/sans.ttf")},
                                              {"200", url("/junk.ttf")},
                                              {"300", url("/mono.ttf")}}}},
            QJsonObject{
                {"family", "Odd Keys"},
                {"category", "display"},
                {"files",
                 QJsonObject{{"ab0", url("/x")}, {"100italic", url("/x")}, {"xy", url("/x")}}}},
        };
        // Targets are matched as raw text, so the token "t&k" finds this entry only with its "&"
        // percent-encoded; otherwise the answer is a 404.
        server.set_file("/webfonts/v1/webfonts?sort=popularity&key=t%26k",
                        QJsonDocument(QJsonObject{{"items", items}}).toJson());
        server.set("/webfonts/v1/webfonts?sort=popularity&key=forbidden",
                   {403, "Forbidden", "no", {}, true});
        server.set_file("/webfonts/v1/webfonts?sort=popularity&key=garbage", "this is { not json");
        test::set_google_fonts_credentials(server.url("/webfonts/v1/webfonts").toString(), "t&k");
    }

    QString url(const QString& path) const { return server.url(path).toString(); }

    TestHttpServer server;
};

// Refreshes and runs the event loop until the last reported maximum is 0. Both successful and
// failed refreshes end that way, so callers check the outcome themselves. Returns false if 20
// seconds pass without a signal.
bool refresh(GoogleFontsModel& model)
{
    QSignalSpy finished(&model, &GoogleFontsModel::max_progress_changed);
    model.refresh();
    while ( finished.isEmpty() || finished.last()[0].toInt() != 0 )
        if ( !finished.wait(20000) )
            return false;
    return true;
}

// Writes each style as its weight with an "i" for italic, as in "700i", so the order can be
// compared too.
QStringList styles(const GoogleFont* font)
{
    QStringList result;
    for ( const auto& style : font->styles )
        result << QString("%1%2").arg(style.weight).arg(style.italic ? "i" : "");
    return result;
}

} // namespace

TEST(GoogleFontsModelTest, CatalogueRows)
{
    CatalogueServer server;
    GoogleFontsModel model;
    EXPECT_TRUE(model.has_token());
    QSignalSpy refreshed(&model, &GoogleFontsModel::refresh_finished);
    ASSERT_TRUE(refresh(model));
    EXPECT_EQ(refreshed.size(), 1);
    // The token's "&" stays inside the key.
    EXPECT_TRUE(server.server.requests.contains("/webfonts/v1/webfonts?sort=popularity&key=t%26k"));

    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(styles(model.font(0)), (QStringList{"400", "400i", "700", "700i"}));
    // Neither "ab0" nor "xy" names a weight, yet both stay as styles, one with weight 0 and one
    // with 400, and the list remains sorted.
    EXPECT_EQ(styles(model.font(3)), (QStringList{"0", "100i", "400"}));
    // The rank is the place in the catalogue, not the row: the family without files has no row but
    // still uses up rank 2.
    EXPECT_EQ(model.data(model.index(1, 2)).toInt(), 3);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Sans-Serif");
    // Category names are matched with their case: "Serif" is not "serif" and falls back to Any.
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "Any");
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "Display");
    EXPECT_EQ(model.data(model.index(0, 0), Qt::UserRole).toString(), "Deja Sans");
    EXPECT_EQ(model.data(model.index(0, 3), Qt::UserRole).toInt(), int(GoogleFont::Available));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::UserRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Rank");

    EXPECT_TRUE(model.has_subset(model.index(0, 0), "greek"));
    EXPECT_FALSE(model.has_subset(model.index(0, 0), "Greek"));
    EXPECT_TRUE(model.has_category(model.index(1, 0), GoogleFont::Monospace));
    // An invalid index belongs to no category, not even Any.
    EXPECT_FALSE(model.has_category(QModelIndex(), GoogleFont::Any));
    EXPECT_EQ(model.subsets(), (std::set<QString>{"cyrillic", "greek", "latin"}));

    GoogleFont::Style style;
    style.weight = 700;
    style.italic = true;
    GoogleFont alpha;
    alpha.family = "Alpha Beta";
    // The encoded form is compared because the space must go out as %20. In "1,700" the 1 stands
    // for italic and 700 is the weight.
    EXPECT_TRUE(alpha.css_url(style).toEncoded().endsWith(
        "/css2?family=Alpha%20Beta:ital,wght@1,700&display=swap"));
}

TEST(GoogleFontsModelTest, CatalogueFailures)
{
    CatalogueServer server;
    GoogleFontsModel model;
    ASSERT_TRUE(refresh(model));
    ASSERT_EQ(model.rowCount(), 4);

    QSignalSpy errors(&model, &GoogleFontsModel::error);
    test::set_google_fonts_credentials(server.url("/webfonts/v1/webfonts"), "forbidden");
    ASSERT_TRUE(refresh(model));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toString(), "Forbidden");
    // A refused request leaves the old rows in place, unlike the unreadable reply below, which
    // empties the list and still reports both an error and a finished refresh.
    EXPECT_EQ(model.rowCount(), 4);

    test::set_google_fonts_credentials(server.url("/webfonts/v1/webfonts"), "garbage");
    QSignalSpy refreshed(&model, &GoogleFontsModel::refresh_finished);
    ASSERT_TRUE(refresh(model));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_FALSE(errors[1][0].toString().isEmpty());
    EXPECT_EQ(refreshed.size(), 1);
    EXPECT_EQ(model.rowCount(), 0);

    test::set_google_fonts_credentials(server.url("/webfonts/v1/webfonts"), "");
    EXPECT_FALSE(model.has_token());
    // An empty token does not stop the request. The server has no entry for the bare "key=", so
    // the error is its standard 404 text.
    ASSERT_TRUE(refresh(model));
    EXPECT_TRUE(server.server.requests.contains("/webfonts/v1/webfonts?sort=popularity&key="));
    EXPECT_EQ(errors.last()[0].toString(), "Not Found");
}

TEST(GoogleFontsModelTest, DownloadInstallsEveryStyle)
{
    CatalogueServer server;
    GoogleFontsModel model;
    ASSERT_TRUE(refresh(model));
    // The rows just before the first and just after the last must be accepted without effect.
    model.download_font(-1);
    model.download_font(model.rowCount());

    QSignalSpy finished(&model, &GoogleFontsModel::download_finished);
    QSignalSpy progress(&model, &GoogleFontsModel::progress_changed);
    model.download_font(0);
    // The status changes within the call, before any reply can arrive.
    EXPECT_EQ(model.font(0)->status, GoogleFont::Downloading);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(finished[0][0].toInt(), 0);
    EXPECT_EQ(model.font(0)->status, GoogleFont::Downloaded);
    // Each style is worth 100, whatever its size in bytes: four styles end at 400.
    EXPECT_EQ(progress.last()[0].toInt(), 400);
    for ( const auto& style : model.font(0)->styles )
    {
        ASSERT_TRUE(style.font.is_valid());
        EXPECT_FALSE(QFontDatabase::applicationFontFamilies(style.font.database_index()).isEmpty());
        EXPECT_EQ(style.font.source_url(), style.url.toString());
        EXPECT_TRUE(style.font.css_url().contains("family=Deja%20Sans:ital,wght@"));
    }

    // A reply without a length still ends its style's share of the progress.
    progress.clear();
    model.download_font(1);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(progress.last()[0].toInt(), 100);

    // Reloading lists the family as available again, with its installed fonts.
    ASSERT_TRUE(refresh(model));
    EXPECT_EQ(model.font(0)->status, GoogleFont::Available);
    EXPECT_TRUE(model.font(0)->styles[3].font.is_valid());
}

// A style that arrives while a hold lives (a document being written) installs nothing and
// tells nothing until the last hold goes; it was installed at once.
TEST(GoogleFontsModelTest, StylesWaitWhileHeld)
{
    CatalogueServer server;
    GoogleFontsModel model;
    ASSERT_TRUE(refresh(model));
    QSignalSpy finished(&model, &GoogleFontsModel::download_finished);
    // Watches the model's own network manager, which tells when the reply has arrived even though
    // the model itself must stay silent.
    QSignalSpy arrived(model.findChild<network::AccessManager*>(),
                       &network::AccessManager::finished);

    auto hold = std::make_unique<network::ArrivalHold>();
    model.download_font(1);
    ASSERT_TRUE(arrived.wait(20000));
    // Delivers queued events first, so an installation that was merely queued would show up in the
    // checks below.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(model.font(1)->styles[0].font.is_valid());
    EXPECT_EQ(model.font(1)->status, GoogleFont::Downloading);
    EXPECT_TRUE(finished.isEmpty());

    hold.reset();
    // wait() counts only signals emitted after it begins, so the held style has to be handled from
    // the event loop and not inside reset().
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(model.font(1)->status, GoogleFont::Downloaded);
    EXPECT_TRUE(model.font(1)->styles[0].font.is_valid());
}

TEST(GoogleFontsModelTest, BrokenStyleStillDownloadsTheRest)
{
    CatalogueServer server;
    GoogleFontsModel model;
    ASSERT_TRUE(refresh(model));
    QSignalSpy errors(&model, &GoogleFontsModel::error);
    QSignalSpy finished(&model, &GoogleFontsModel::download_finished);
    QSignalSpy max(&model, &GoogleFontsModel::max_progress_changed);
    model.download_font(2);
    // A family with a broken style never reports download_finished, so the end is read from the
    // maximum: 300 for three styles, then 0.
    while ( max.isEmpty() || max.last()[0].toInt() != 0 )
        ASSERT_TRUE(max.wait(20000));
    EXPECT_EQ(max[0][0].toInt(), 300);
    EXPECT_EQ(model.font(2)->status, GoogleFont::Broken);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toString(), "Could not add font");
    // This style comes after the broken one, which shows that one failure does not stop the rest.
    EXPECT_TRUE(model.font(2)->styles[2].font.is_valid());
    EXPECT_TRUE(finished.isEmpty());
}

TEST(GoogleFontsModelTest, DownloadFollowsItsFamilyAcrossAReload)
{
    TestHttpServer server;
    test::HttpResponse slow{200, "OK", test::dejavu("DejaVuSansMono-Bold.ttf"), {}, true};
    // The delay keeps the download under way while the catalogue is loaded again; the second list
    // has to arrive within it.
    slow.delay_ms = 300;
    server.set("/slow.ttf", slow);
    QJsonObject first{{"family", "First"},
                      {"files", QJsonObject{{"regular", server.url("/slow.ttf").toString()}}}};
    QJsonObject second{{"family", "Second"},
                       {"files", QJsonObject{{"regular", server.url("/slow.ttf").toString()}}}};
    server.set_file("/webfonts/v1/webfonts?sort=popularity&key=before",
                    QJsonDocument(QJsonObject{{"items", QJsonArray{first, second}}}).toJson());
    server.set_file("/webfonts/v1/webfonts?sort=popularity&key=after",
                    QJsonDocument(QJsonObject{{"items", QJsonArray{second}}}).toJson());
    test::set_google_fonts_credentials(server.url("/webfonts/v1/webfonts").toString(), "before");

    GoogleFontsModel model;
    ASSERT_TRUE(refresh(model));
    QSignalSpy finished(&model, &GoogleFontsModel::download_finished);
    // Starts "Second" at row 1. After the reload it is row 0, so a model that remembered only the
    // row number would miss it.
    model.download_font(1);
    test::set_google_fonts_credentials(server.url("/webfonts/v1/webfonts").toString(), "after");
    ASSERT_TRUE(refresh(model));
    ASSERT_EQ(model.rowCount(), 1);

    // The reload made every family available again; the download still lands on its family
    // and reports the end of its last style.
    QSignalSpy max(&model, &GoogleFontsModel::max_progress_changed);
    while ( max.isEmpty() || max.last()[0].toInt() != 0 )
        ASSERT_TRUE(max.wait(20000));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(model.font(0)->status, GoogleFont::Available);
    EXPECT_TRUE(model.font(0)->styles[0].font.is_valid());
}
