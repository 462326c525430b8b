/*
 * Shows LottieFiles replies as a grid of result items and remembers the one last clicked. A
 * request starts in featured() or search_query_page(), goes through send() to the GraphQL client,
 * and comes back by signals: on_started() locks paging, on_progress() moves the bar, and
 * on_response() ends in show_results() or show_error(). An empty current_query means the featured
 * list, and page_changed() relies on that to choose the request for another page. Preview images
 * are fetched separately for each result and arrive after the items are made.
 */
#include "editor/gui/settings/lottie_files_search_dialog.hpp"

#include <limits>
#include <vector>

#include <QEvent>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "editor/app/log/log.hpp"
#include "editor/gui/settings/graph_ql.hpp"
#include "editor/gui/settings/lottie_files_result_item.hpp"
#include "ui_lottie_files_search_dialog.h"

namespace kelvane::gui {

namespace {

// Both queries ask for the same fields, so show_results() can read either reply. This must stay
// above them, since their initialisers insert it at %1.
const QString result_fields = QStringLiteral(R"(
        query
        currentPage
        totalPages
        results {
            bgColor,
            id,
            imageFrame,
            imageUrl,
            lottieUrl,
            name,
            url,
            likesCount,
            commentsCount,
            createdBy {
                username
            }
        }
)");

const QString search_query = QStringLiteral(R"(
query Search($withAep: Boolean, $pageSize: Float, $page: Float, $query: String!)
{
    search(withAep: $withAep, pageSize: $pageSize, page: $page, query: $query)
    {%1    }
}
)")
                                 .arg(result_fields);

const QString featured_query = QStringLiteral(R"(
query Search($page: Float)
{
    featured(page: $page)
    {%1    }
}
)")
                                   .arg(result_fields);

const QString log_source = QStringLiteral("lottiefiles");

} // namespace

class LottieFilesSearchDialog::Private
{
public:
    Private(LottieFilesSearchDialog* dialog, const QUrl& endpoint)
        : dialog(dialog), graphql(endpoint)
    {}

    void featured(int page)
    {
        current_query.clear();
        current_page = page;
        send(featured_query, {{QStringLiteral("page"), page}});
    }

    void search_query_page(const QString& query, int page)
    {
        current_query = query;
        current_page = page;
        // With 3 rows of 4 columns a page is 12 results.
        send(search_query, {
                               {QStringLiteral("withAep"), false},
                               {QStringLiteral("pageSize"), layout_rows * layout_columns},
                               {QStringLiteral("page"), page},
                               {QStringLiteral("query"), query},
                           });
    }

    void send(const QString& query, const QJsonObject& variables)
    {
        // Both kinds of query pass this gate: a refused endpoint is sent nothing, whichever slot
        // asked.
        if ( !endpoint_allowed )
            return;
        graphql.query(query, variables);
    }

    void on_started()
    {
        ui.label_error->hide();
        ui.progress_bar->setMaximum(100);
        ui.progress_bar->setValue(0);
        ui.progress_bar->show();
        // page_changed() ignores a disabled box, so no page change is sent until show_results()
        // enables it again.
        ui.spin_page->setEnabled(false);
        ui.button_next->setEnabled(false);
    }

    void on_progress(quint64 received, quint64 total)
    {
        constexpr quint64 limit = std::numeric_limits<int>::max();
        // Progress bars count in int. A total up to 2147483647 is used as it is; a larger one is
        // scaled: 1 GiB of 4 GiB gives 536870911 of 2147483647, a quarter.
        if ( total <= limit )
        {
            ui.progress_bar->setMaximum(int(total));
            ui.progress_bar->setValue(int(received));
        }
        else
        {
            ui.progress_bar->setMaximum(int(limit));
            ui.progress_bar->setValue(int(double(received) * double(limit) / double(total)));
        }
    }

    void log_errors(const QJsonArray& errors)
    {
        for ( const QJsonValue& error : errors )
        {
            QJsonObject object = error.toObject();
            app::log::LogStream stream(log_source, QStringLiteral("graphql"), app::log::Warning);
            stream << object[QLatin1String("message")].toString();
            for ( const QJsonValue& location : object[QLatin1String("locations")].toArray() )
            {
                QJsonObject place = location.toObject();
                stream << " " << place[QLatin1String("line")].toInt() << ":"
                       << place[QLatin1String("column")].toInt();
            }
        }
    }

    void on_response(network::Reply* reply)
    {
        ui.label_error->hide();
        ui.progress_bar->hide();

        QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        // Logged before the data is looked at, because a GraphQL reply may carry errors and usable
        // data together.
        log_errors(body[QLatin1String("errors")].toArray());

        QJsonObject data = body[QLatin1String("data")].toObject();
        QJsonValue featured = data[QLatin1String("featured")];
        QJsonValue search = data[QLatin1String("search")];
        // A body that is not JSON, or a null result, yields no such object and ends in
        // show_error().
        if ( body[QLatin1String("data")].isObject() && (featured.isObject() || search.isObject()) )
            show_results(featured.isObject() ? featured.toObject() : search.toObject());
        else
            show_error(reply);
        reply->deleteLater();
    }

    void show_results(const QJsonObject& set)
    {
        // The reply's own query and page replace those of the request. A missing or null query
        // reads as empty, which page_changed() takes for the featured list.
        current_query = set[QLatin1String("query")].toString();
        current_page = set[QLatin1String("currentPage")].toInt();
        total_pages = set[QLatin1String("totalPages")].toInt();

        // The chosen item is about to be deleted, so nothing can be opened or imported until
        // another is clicked.
        ui.button_open->setEnabled(false);
        ui.button_import->setEnabled(false);
        for ( auto item : results )
            delete item;
        results.clear();

        for ( const QJsonValue& element : set[QLatin1String("results")].toArray() )
            add_result(LottieFilesResult::from_json(element));

        // The range comes first because setValue() clamps: with an old maximum of 10, page 12 of
        // 40 would become 10. The box is still disabled from on_started(), so page_changed() sends
        // no request for these changes.
        ui.spin_page->setMaximum(total_pages);
        ui.spin_page->setValue(current_page);
        ui.label_page_count->setText(QString::number(total_pages));
        if ( total_pages > 1 )
        {
            ui.spin_page->setEnabled(true);
            ui.button_next->setEnabled(true);
        }
    }

    void show_error(network::Reply* reply)
    {
        QVariant status = reply->http_status();
        // A reply that did not fail but brought no usable data is a GraphQL error, and a failure
        // without an HTTP status is a network error. Only what remains has a code and a reason to
        // show and log.
        if ( !reply->failed() )
        {
            ui.label_error->setText(QStringLiteral("GraphQL Error"));
        }
        else if ( !status.isValid() )
        {
            ui.label_error->setText(tr("Network Error"));
        }
        else
        {
            QString text = tr("HTTP Error %1: %2").arg(status.toInt()).arg(reply->http_reason());
            ui.label_error->setText(text);
            app::log::LogStream(log_source, QStringLiteral("http"), app::log::Warning)
                << reply->url().toString() << text;
        }
        ui.label_error->show();
    }

    void add_result(const LottieFilesResult& result)
    {
        // The size before the push is the new item's index: 5 gives row 1, column 1 of four
        // columns.
        int index = int(results.size());
        auto item = new LottieFilesResultItem(result, dialog);
        results.push_back(item);
        ui.result_area_layout->addWidget(item, index / layout_columns, index % layout_columns);
        QObject::connect(item, &LottieFilesResultItem::selected, dialog,
                         [this](const QString& name, const QUrl& url) {
                             selection_name = name;
                             selection_url = url;
                             ui.button_open->setEnabled(true);
                             ui.button_import->setEnabled(true);
                         });

        if ( !result.image_url.isValid() )
            return;
        network::Reply* reply = graphql.network().get({result.image_url});
        // The item is the connection's context, so deleting it, as a new page does, drops this
        // callback before it could use a dead pointer.
        QObject::connect(reply, &network::Reply::finished, item, [item, reply] {
            reply->deleteLater();
            if ( reply->failed() )
                return;
            QImageReader reader(reply->device());
            QImage image = reader.read();
            if ( !image.isNull() )
                item->set_image(image);
        });
    }

    // Private is no QObject; this keeps its strings in the dialog's translation context.
    static QString tr(const char* text) { return LottieFilesSearchDialog::tr(text); }

    LottieFilesSearchDialog* dialog;
    Ui_LottieFilesSearchDialog ui;
    GraphQl graphql;
    bool endpoint_allowed = true;
    QString current_query;
    qint32 current_page = -1;
    qint32 total_pages = 0;
    // The dialog is also their Qt parent; deleting an item directly takes it out of the parent, so
    // it is not deleted twice.
    std::vector<LottieFilesResultItem*> results;
    QSize preview_size{200, 200};
    int layout_columns = 4;
    int layout_rows = 3;
    QUrl selection_url;
    QString selection_name;
};

QUrl LottieFilesSearchDialog::default_endpoint()
{
    return QUrl(QStringLiteral("https://graphql.lottiefiles.com/"));
}

LottieFilesSearchDialog::LottieFilesSearchDialog(QWidget* parent)
    : LottieFilesSearchDialog(default_endpoint(), parent)
{}

LottieFilesSearchDialog::LottieFilesSearchDialog(const QUrl& endpoint, QWidget* parent)
    : QDialog(parent), d(std::make_unique<Private>(this, endpoint))
{
    d->ui.setupUi(this);
    d->ui.progress_bar->hide();
    d->ui.button_open->setEnabled(false);
    d->ui.button_import->setEnabled(false);
    // 4 columns of 200 pixels and 128 more make 928.
    d->ui.result_area->setMinimumWidth(d->layout_columns * d->preview_size.width() + 128);

    connect(&d->graphql, &GraphQl::query_started, this, [this] { d->on_started(); });
    connect(&d->graphql, &GraphQl::query_progress, this,
            [this](quint64 received, quint64 total) { d->on_progress(received, total); });
    connect(&d->graphql, &GraphQl::query_finished, this,
            [this](network::Reply* reply) { d->on_response(reply); });

    // The query and the token-free replies still say what the user looks for: never in the clear
    // to another machine.
    d->endpoint_allowed = LottieFilesResult::allowed_address(endpoint);
    if ( !d->endpoint_allowed )
    {
        QString text = tr("The search service must be reached over https");
        app::log::LogStream(log_source, QStringLiteral("http"), app::log::Warning)
            << endpoint.toString() << text;
        d->ui.label_error->setText(text);
        d->ui.label_error->show();
        d->ui.spin_page->setEnabled(false);
        d->ui.button_next->setEnabled(false);
    }

    // Comes after the connections and the endpoint check, since this first request depends on
    // both.
    d->featured(1);
}

LottieFilesSearchDialog::~LottieFilesSearchDialog()
{
    // Done while d still exists: it cuts the image callbacks, which use the items, before d takes
    // the GraphQL client with it.
    for ( auto item : d->results )
        delete item;
    d->results.clear();
}

const QUrl& LottieFilesSearchDialog::selected_url() const
{
    return d->selection_url;
}

const QString& LottieFilesSearchDialog::selected_name() const
{
    return d->selection_name;
}

void LottieFilesSearchDialog::clicked_search()
{
    QString text = d->ui.input_query->text();
    // Texts under 3 characters and a repeat of the current query are ignored: "ab" sends nothing.
    if ( text == d->current_query || text.size() < 3 )
        return;
    d->search_query_page(text, 1);
}

void LottieFilesSearchDialog::clicked_next()
{
    // Sends nothing itself; page_changed() makes the request. Before the first reply total_pages
    // is 0, so nothing moves.
    if ( d->ui.spin_page->value() < d->total_pages )
        d->ui.spin_page->setValue(d->ui.spin_page->value() + 1);
}

void LottieFilesSearchDialog::page_changed(int page)
{
    // Stops the changes that show_results() makes to the box from asking for the same page again.
    if ( page == d->current_page || !d->ui.spin_page->isEnabled() )
        return;
    if ( d->current_query.isEmpty() )
        d->featured(page);
    else
        d->search_query_page(d->current_query, page);
}

void LottieFilesSearchDialog::clicked_open()
{
    // 3 here and 2 for import differ from QDialog's own Rejected (0) and Accepted (1), so the
    // caller can tell them apart.
    done(3);
}

void LottieFilesSearchDialog::clicked_import()
{
    done(2);
}

void LottieFilesSearchDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslateUi(this);
}

} // namespace kelvane::gui
