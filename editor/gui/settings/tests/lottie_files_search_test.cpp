/*
 * Drives the animation search dialog against an HTTP server run by the test itself and checks what
 * it sends, shows and returns. The fixture answers each request through one handler: posts to the
 * root get a made-up result page, while previews and animation files have paths of their own. A
 * test sets the knobs total_pages, result_count and next_response before the request they should
 * affect, acts on the widgets, then waits for a total number of posts. Replies arrive only while
 * events are processed, so checks made before a wait see the dialog with its query still pending.
 * The last tests need no server and check address filtering and the layout of a single result
 * item.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/gui/settings/lottie_files_result_item.hpp"
#include "editor/gui/settings/lottie_files_search_dialog.hpp"
#include "local_http_server.hpp"
#include "test_support.hpp"

using namespace kelvane;
using kelvane::gui::LottieFilesResultItem;
using kelvane::gui::LottieFilesSearchDialog;
using Server = kelvane::test::LocalHttpServer;

namespace {

/// Processes events until the condition holds; false after a generous time limit.
template <class Condition>
bool wait_until(Condition condition)
{
    // Waiting has to run the event loop, because the dialog's network replies are delivered
    // through it; a plain sleep would block them until the limit.
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // processing any events.
    while ( !condition() )
    {
        if ( timer.elapsed() > 30000 )
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Encodes a plain red image as PNG in memory. The buffer writes straight into bytes, and must be
// open for writing before the image is saved to it.
QByteArray png_bytes(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// The service stand-in: pages of animations made here, their previews and their Lottie files.
class LottieFilesSearchTest : public testing::Test
{
protected:
    // The handler runs whenever the server gets a request, so it reads the fixture's fields as
    // they are at that moment, not as they were when the dialog was opened.
    LottieFilesSearchTest()
    {
        server.handler = [this](const Server::Request& request) { return answer(request); };
    }

    // Routes by path first: previews and animation files are answered for any method, and what is
    // left must be a post to the root. Everything else, including the "/page/N" links given in the
    // results, gets a 404.
    Server::Response answer(const Server::Request& request)
    {
        if ( request.path == "/preview.png" )
            return {200, "OK", "image/png", png_bytes({20, 10}), false};
        if ( request.path.startsWith("/anim/") )
            return {200, "OK", "application/json",
                    R"({"v":"5.7.0","fr":30,"ip":0,"op":30,"w":64,"h":64,"layers":[]})", false};
        if ( request.path != "/" || request.method != "POST" )
            return {404, "Not Found", "text/plain", {}, false};
        // A dropped connection is dropped again when the client retries.
        if ( next_response && next_response->drop )
            return *next_response;
        // An ordinary queued response is taken out as it is returned, so it answers one post and
        // the next post gets a generated page again. A dropping one was returned above without
        // being cleared and stays until a test replaces or resets it.
        if ( next_response )
            return std::exchange(next_response, std::nullopt).value();

        // The reply is built from the request: the text "search(" in the query tells a search from
        // a featured listing, and the page asked for is echoed as currentPage. The dialog thus
        // sees the page it requested, whatever total_pages says.
        QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QJsonObject variables = body["variables"].toObject();
        bool search = body["query"].toString().contains("search(");
        QJsonObject set{
            {"query", search ? variables["query"].toString() : QString()},
            {"currentPage", variables["page"].toInt()},
            {"totalPages", total_pages},
            {"results", results(result_count)},
        };
        // The result set sits under a key named after the operation, "search" or "featured", so a
        // reply for one has no entry for the other.
        QJsonObject data{{search ? "search" : "featured", set}};
        return {200, "OK", "application/json", QJsonDocument(QJsonObject{{"data", data}}).toJson(),
                false};
    }

    // Every value follows from the index, so tests can work out what to expect: result 2 is
    // "Animation 2" with 10 + 2 = 12 likes and the file "/anim/2.json". The addresses point back
    // at this server, so previews are fetched from it as well.
    QJsonArray results(int count) const
    {
        QJsonArray array;
        for ( int i = 0; i < count; i++ )
        {
            array.append(QJsonObject{
                {"name", QString("Animation %1").arg(i)},
                {"createdBy", QJsonObject{{"username", "maker"}}},
                {"url", server.url(QString("/page/%1").arg(i)).toString()},
                {"imageUrl", server.url("/preview.png").toString()},
                {"lottieUrl", server.url(QString("/anim/%1.json").arg(i)).toString()},
                {"likesCount", 10 + i},
                {"commentsCount", 2},
            });
        }
        return array;
    }

    /// The GraphQL posts received, parsed.
    std::vector<QJsonObject> queries() const
    {
        // Rebuilt from the server's record on each call. Preview downloads are GET requests and
        // are left out, so the size counts searches and listings alone.
        std::vector<QJsonObject> result;
        for ( const auto& request : server.requests )
            if ( request.method == "POST" )
                result.push_back(QJsonDocument::fromJson(request.body).object());
        return result;
    }

    // The dialog sends its first query as it is constructed, so fields that shape the first reply
    // are best set before this call.
    void open_dialog()
    {
        dialog = std::make_unique<LottieFilesSearchDialog>(server.url("/"), nullptr);
    }

    // The count is the total since the test began, with the opening query included. Waiting for
    // the progress bar to hide as well means the reply has been handled, not just the request
    // received. isVisibleTo is needed since the dialog itself is never shown, which would make
    // isVisible false throughout.
    bool wait_for_queries(std::size_t count)
    {
        return wait_until(
            [&] { return queries().size() >= count && !progress()->isVisibleTo(dialog.get()); });
    }

    // Collects the results in layout order, which the tests use as the result index. Anything else
    // in the grid is skipped by the cast, which also gives null for layout entries that hold no
    // widget.
    std::vector<LottieFilesResultItem*> items() const
    {
        std::vector<LottieFilesResultItem*> found;
        auto layout = dialog->findChild<QGridLayout*>("result_area_layout");
        for ( int i = 0; i < layout->count(); i++ )
            if ( auto item = qobject_cast<LottieFilesResultItem*>(layout->itemAt(i)->widget()) )
                found.push_back(item);
        return found;
    }

    QProgressBar* progress() const { return dialog->findChild<QProgressBar*>("progress_bar"); }
    QLabel* error_label() const { return dialog->findChild<QLabel*>("label_error"); }
    QSpinBox* spin_page() const { return dialog->findChild<QSpinBox*>("spin_page"); }
    QPushButton* button(const char* name) const { return dialog->findChild<QPushButton*>(name); }

    // Goes through the same widgets as a user. click() does nothing on a disabled button, so the
    // search button must be enabled for a query to be sent.
    void search(const QString& text)
    {
        dialog->findChild<QLineEdit*>("input_query")->setText(text);
        button("pushButton_4")->click();
    }

    // Declared before the dialog, so it is destroyed after it and still exists while the dialog
    // shuts down.
    Server server;
    std::unique_ptr<LottieFilesSearchDialog> dialog;
    int total_pages = 1;
    int result_count = 3;
    // When set, replaces the generated page for the next post to the root.
    std::optional<Server::Response> next_response;
};

} // namespace

TEST_F(LottieFilesSearchTest, OpeningAsksForTheFirstFeaturedPage)
{
    result_count = 14;
    open_dialog();
    // No events have run since the constructor, so this is the state while the first query is
    // under way.
    EXPECT_TRUE(progress()->isVisibleTo(dialog.get()));
    EXPECT_FALSE(error_label()->isVisibleTo(dialog.get()));
    EXPECT_FALSE(button("button_open")->isEnabled());
    ASSERT_TRUE(wait_for_queries(1));

    auto sent = queries();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0]["query"].toString().contains("query Search($page: Float)"));
    EXPECT_TRUE(sent[0]["query"].toString().contains("featured(page: $page)"));
    // Comparing the whole object also proves that a featured listing sends no search variables
    // such as query or pageSize.
    EXPECT_EQ(sent[0]["variables"].toObject(), QJsonObject({{"page", 1}}));
    EXPECT_EQ(server.requests[0].headers["content-type"], "application/json");

    auto shown = items();
    ASSERT_EQ(shown.size(), 14u);
    auto layout = dialog->findChild<QGridLayout*>("result_area_layout");
    int row, column, row_span, column_span;
    layout->getItemPosition(layout->indexOf(shown[13]), &row, &column, &row_span, &column_span);
    // The grid is four columns wide and filled row by row: 13 = 3 * 4 + 1 gives row 3, column 1,
    // and 7 = 1 * 4 + 3 gives row 1, column 3.
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(3, 1));
    layout->getItemPosition(layout->indexOf(shown[7]), &row, &column, &row_span, &column_span);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(1, 3));
    EXPECT_EQ(shown[2]->result().likes, 12);
    EXPECT_EQ(shown[2]->result().author, "maker");

    // The previews arrive from the addresses in the reply.
    EXPECT_TRUE(wait_until([&] { return shown[0]->image().size() == QSize(20, 10); }));
    // total_pages is still 1, so there is no other page to move to.
    EXPECT_FALSE(spin_page()->isEnabled());
    EXPECT_FALSE(button("button_next")->isEnabled());
}

// A search that asks for nothing is told by the next one that does: its query comes next.
TEST_F(LottieFilesSearchTest, SearchNeedsThreeNewCharacters)
{
    open_dialog();
    ASSERT_TRUE(wait_for_queries(1));
    // Two characters and an empty text are both too short to send. Had either one sent a query,
    // the total after "abc" would be above two or the last query would not be "abc".
    search("ab");
    search("");
    search("abc");
    ASSERT_TRUE(wait_for_queries(2));
    ASSERT_EQ(queries().size(), 2u);
    QJsonObject sent = queries().back();
    EXPECT_TRUE(sent["query"].toString().contains(
        "search(withAep: $withAep, pageSize: $pageSize, page: $page, query: $query)"));
    EXPECT_EQ(sent["variables"].toObject(),
              QJsonObject({{"withAep", false}, {"pageSize", 12}, {"page", 1}, {"query", "abc"}}));

    // Repeating the text just searched sends nothing, while one more character makes it a new
    // search, so the total rises by one and not by two.
    search("abc");
    search("abcd");
    ASSERT_TRUE(wait_for_queries(3));
    ASSERT_EQ(queries().size(), 3u);
    EXPECT_EQ(queries().back()["variables"].toObject()["query"].toString(), "abcd");
}

TEST_F(LottieFilesSearchTest, PagingFollowsTheReply)
{
    total_pages = 3;
    open_dialog();
    ASSERT_TRUE(wait_for_queries(1));
    EXPECT_TRUE(spin_page()->isEnabled());
    EXPECT_EQ(spin_page()->maximum(), 3);
    EXPECT_EQ(dialog->findChild<QLabel*>("label_page_count")->text(), "3");

    // No search has been made yet, so the next page is still one of the featured listing and
    // carries the page variable alone.
    button("button_next")->click();
    ASSERT_TRUE(wait_for_queries(2));
    EXPECT_EQ(queries().back()["variables"].toObject(), QJsonObject({{"page", 2}}));

    search("cats");
    ASSERT_TRUE(wait_for_queries(3));
    // A spin box signals only when its value changes, so this sends a query because the box is not
    // at 3 already. The search text has to be carried along with the new page.
    spin_page()->setValue(3);
    ASSERT_TRUE(wait_for_queries(4));
    EXPECT_EQ(queries().back()["variables"].toObject()["page"].toInt(), 3);
    EXPECT_EQ(queries().back()["variables"].toObject()["query"].toString(), "cats");

    // On the last page, Next Page asks for nothing: the search after it sends the next query.
    button("button_next")->click();
    search("dogs");
    ASSERT_TRUE(wait_for_queries(5));
    // The five are the opening, the second featured page, "cats", its page 3 and "dogs". A click
    // on the last page that sent something would make six.
    ASSERT_EQ(queries().size(), 5u);
    EXPECT_EQ(queries().back()["variables"].toObject()["query"].toString(), "dogs");
}

TEST_F(LottieFilesSearchTest, SelectingAResultEnablesOpenAndReturnsItsFile)
{
    open_dialog();
    ASSERT_TRUE(wait_for_queries(1));
    auto shown = items();
    ASSERT_EQ(shown.size(), 3u);
    // The right button selects too, and selecting alone does not close the dialog. Result 1 was
    // chosen so that a dialog which just returned the first result would fail.
    QTest::mouseClick(shown[1], Qt::RightButton);
    EXPECT_TRUE(button("button_open")->isEnabled());
    EXPECT_TRUE(button("button_import")->isEnabled());
    EXPECT_EQ(dialog->selected_name(), "Animation 1");
    EXPECT_EQ(dialog->selected_url(), server.url("/anim/1.json"));

    // Another page disables the buttons and keeps the earlier choice.
    search("dogs");
    ASSERT_TRUE(wait_for_queries(2));
    EXPECT_FALSE(button("button_open")->isEnabled());
    EXPECT_EQ(dialog->selected_url(), server.url("/anim/1.json"));

    // The results are fetched again because a new page replaces the grid, so the pointers in shown
    // belong to the earlier one. A press without a release is enough to select.
    QTest::mousePress(items()[0], Qt::LeftButton);
    button("button_import")->click();
    // Import and open end the dialog with codes of their own, 2 and 3, which differ from QDialog's
    // Rejected (0) and Accepted (1), so the caller can tell which button was used.
    EXPECT_EQ(dialog->result(), 2);
    EXPECT_EQ(dialog->selected_name(), "Animation 0");
    button("button_open")->click();
    EXPECT_EQ(dialog->result(), 3);
}

TEST_F(LottieFilesSearchTest, FailedRepliesKeepTheGridAndSayWhy)
{
    open_dialog();
    ASSERT_TRUE(wait_for_queries(1));
    ASSERT_EQ(items().size(), 3u);

    struct Case
    {
        const char* query;
        Server::Response response;
        QString text;
    };
    // A failing status is reported with its code and reason, whereas a 200 reply without usable
    // data, be it null or not JSON, counts as a GraphQL error. The dropped connection comes last
    // because a retry may add a post, after which counting up by one would no longer match.
    const std::vector<Case> cases = {
        {"first", {404, "Not Found", "text/plain", {}, false}, "HTTP Error 404: Not Found"},
        {"second", {200, "OK", "application/json", R"({"data": null})", false}, "GraphQL Error"},
        {"third", {200, "OK", "text/plain", "not json", false}, "GraphQL Error"},
        {"fourth", {200, "OK", "", {}, true}, "Network Error"},
    };
    // Starts at one for the opening query; each case raises it before waiting.
    std::size_t sent = 1;
    for ( const auto& failure : cases )
    {
        test::LogCapture log;
        next_response = failure.response;
        search(failure.query);
        ASSERT_TRUE(wait_for_queries(++sent)) << failure.query;
        EXPECT_TRUE(error_label()->isVisibleTo(dialog.get())) << failure.query;
        EXPECT_EQ(error_label()->text(), failure.text);
        // These are the three results of the opening page, still in place after each failure.
        EXPECT_EQ(items().size(), 3u);
        EXPECT_FALSE(spin_page()->isEnabled());
        if ( failure.response.status == 404 )
        {
            ASSERT_EQ(log.lines.size(), 1u);
            EXPECT_EQ(log.lines[0].message,
                      server.url("/").toString() + " HTTP Error 404: Not Found");
            EXPECT_EQ(log.lines[0].source, "lottiefiles");
            EXPECT_EQ(log.lines[0].source_detail, "http");
        }
    }
    // The dropping response is never used up by answering, so it is cleared by hand.
    next_response.reset();
}

TEST_F(LottieFilesSearchTest, GraphQlErrorsAreLoggedWithTheirLocations)
{
    open_dialog();
    ASSERT_TRUE(wait_for_queries(1));
    test::LogCapture log;
    // The reply holds both an error and data. The error must be logged and the data still shown,
    // so one does not rule out the other.
    next_response = Server::Response{
        200, "OK", "application/json",
        R"({"errors": [{"message": "Bad field", "locations": [{"line": 3, "column": 7}]}],
            "data": {"search": {"query": "owls", "currentPage": 1, "totalPages": 1, "results": [5]}}})",
        false};
    search("owls");
    ASSERT_TRUE(wait_for_queries(2));
    ASSERT_EQ(log.lines.size(), 1u);
    // The location follows the message as line and column, here 3 and 7.
    EXPECT_EQ(log.lines[0].message, "Bad field   3 : 7");
    EXPECT_EQ(log.lines[0].source_detail, "graphql");
    EXPECT_EQ(log.lines[0].severity, app::log::Warning);

    // A result that is not an object still shows, with nothing filled in.
    ASSERT_EQ(items().size(), 1u);
    EXPECT_TRUE(items()[0]->result().name.isEmpty());
    EXPECT_EQ(items()[0]->result().likes, 0);
}

TEST_F(LottieFilesSearchTest, AddressesThatAreNotSafeAreRefused)
{
    // The service must be reached over https unless it is on this machine.
    test::LogCapture log;
    dialog = std::make_unique<LottieFilesSearchDialog>(QUrl("http://search.example.com/"), nullptr);
    // The refusal happens inside the constructor: no events are processed before these checks, and
    // no query is left pending.
    EXPECT_TRUE(error_label()->isVisibleTo(dialog.get()));
    EXPECT_FALSE(progress()->isVisibleTo(dialog.get()));
    EXPECT_EQ(LottieFilesSearchDialog::default_endpoint().scheme(), "https");

    // Addresses in a reply are kept only when they may be fetched or opened.
    auto result = gui::LottieFilesResult::from_json(QJsonObject{
        {"url", "javascript:alert(1)"},
        {"imageUrl", "file:///etc/passwd"},
        {"lottieUrl", "https://assets.example.com/a.json"},
        {"likesCount", 3.5},
        {"commentsCount", 5000000000.0},
    });
    EXPECT_TRUE(result.url.isEmpty());
    EXPECT_TRUE(result.image_url.isEmpty());
    EXPECT_EQ(result.lottie_url, QUrl("https://assets.example.com/a.json"));
    // Counts must be whole numbers that fit an int: 3.5 has a fraction and 5000000000 is above
    // 2147483647, so both fall back to 0.
    EXPECT_EQ(result.likes, 0);
    EXPECT_EQ(result.comments, 0);
}

// Plain http is for this machine only: loopback addresses of either family, nothing that
// only starts like one.
TEST(LottieFilesResult, PlainHttpOnlyToThisMachine)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/x", true},
        {"http://localhost:8080/", true},
        {"http://127.0.0.1:8080/", true},
        {"http://127.200.3.4/", true},
        {"http://[::1]:80/", true},
        {"http://[::ffff:127.0.0.1]/", true},
        {"http://128.0.0.1/", false},
        {"http://10.0.0.1/", false},
        {"http://[::2]/", false},
        {"http://[::ffff:10.0.0.1]/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://example.com/", false},
        {"ftp://127.0.0.1/", false},
    };
    for ( const auto& [address, allowed] : cases )
        EXPECT_EQ(gui::LottieFilesResult::allowed_address(QUrl(address)), allowed) << address;
}

// The preview takes the height it is given and keeps the item at least as wide as it; the
// layout gives it the item's whole width.
TEST(LottieFilesResultItem, ImageSizeFixesThePreviewArea)
{
    gui::LottieFilesResult result;
    result.name = "Spinner";
    LottieFilesResultItem item(result);
    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(Qt::red);
    item.set_image(red);
    for ( QSize size : {QSize(120, 80), QSize(400, 100)} )
    {
        item.set_image_size(size);
        // The item is never shown, so the layout is activated by hand. It is done again after the
        // resize below, so that the children take their new places before the picture is taken.
        item.layout()->activate();
        EXPECT_GE(item.minimumSizeHint().width(), size.width());
        item.resize(item.minimumSizeHint());
        item.layout()->activate();

        const QImage shot = item.grab().toImage();
        // Grows into the bounding box of all pure red pixels, starting from a null rectangle,
        // which adds nothing to a union. For the first size the 10 by 10 image must come out 80
        // high and at least 120 wide, so it has to be scaled up to fill the area.
        QRect painted;
        for ( int y = 0; y < shot.height(); y++ )
            for ( int x = 0; x < shot.width(); x++ )
                if ( shot.pixelColor(x, y) == Qt::red )
                    painted |= QRect(x, y, 1, 1);
        EXPECT_EQ(painted.height(), size.height());
        EXPECT_GE(painted.width(), size.width());
    }
}
