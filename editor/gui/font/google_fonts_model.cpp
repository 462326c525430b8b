/*
 * Fetches a web font catalogue as JSON, shows one row per family, and installs a family's styles
 * on request. refresh downloads the list and hands it to Private::rebuild, which replaces all
 * rows. download_font starts a chain that fetches one style at a time: download_style requests it,
 * style_arrived waits for any hold, and style_finished installs it and asks for the next index.
 * Since a rebuild can happen in the middle of a chain, each step carries the generation it started
 * in and finds its row again through find_row.
 */
#include "editor/gui/font/google_fonts_model.hpp"

#include <algorithm>
#include <map>

#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "editor/app/settings/settings.hpp"
#include "editor/core/network/arrival_hold.hpp"
#include "editor/gui/font/network_request.hpp"

namespace kelvane::gui::font {

const QString GoogleFontsModel::default_catalogue_url =
    "https://www.googleapis.com/webfonts/v1/webfonts";

namespace {

using GoogleFont = GoogleFontsModel::GoogleFont;

// A name missing from the map becomes Any, so an unfamiliar category does not cost the family its
// row.
GoogleFont::Category category_from_string(const QString& name)
{
    static const std::map<QString, GoogleFont::Category> categories = {
        {"sans-serif", GoogleFont::SansSerif}, {"serif", GoogleFont::Serif},
        {"display", GoogleFont::Display},      {"handwriting", GoogleFont::Handwriting},
        {"monospace", GoogleFont::Monospace},
    };
    auto it = categories.find(name);
    return it == categories.end() ? GoogleFont::Any : it->second;
}

/// One style from a member of a family's "files": the key names weight and slant.
GoogleFont::Style style_from_variant(const QString& key, const QJsonValue& value)
{
    GoogleFont::Style style;
    style.url = QUrl(value.toString());
    // "700italic" gives italic and weight 700. "regular" and "italic" have no 0 as third
    // character, so they keep the weight that Style starts with.
    style.italic = key.endsWith("italic");
    if ( key.size() >= 3 && key[2] == '0' )
        style.weight = key.left(3).toInt();
    return style;
}

} // namespace

class GoogleFontsModel::Private
{
public:
    using StyleKey = std::pair<int, bool>;

    explicit Private(GoogleFontsModel* model) : model(model) {}

    // Runs on each refresh and each has_token call, so changed settings count without a restart.
    // An empty address falls back to the default one.
    void read_credentials()
    {
        token = app::settings::get<QString>("api_credentials", "Google Fonts/Token");
        url = app::settings::get<QString>("api_credentials", "Google Fonts/URL");
        if ( url.isEmpty() )
            url = default_catalogue_url;
    }

    void rebuild(const QJsonDocument& document)
    {
        model->beginResetModel();
        QJsonArray items = document.object()["items"].toArray();
        fonts.clear();
        fonts.reserve(items.size());
        // Marks every row number held by a running download as out of date; find_row then searches
        // by family name.
        generation++;
        int position = 0;
        for ( const QJsonValue& item_value : items )
        {
            // Counted before families without files are skipped, so the rank is the place in the
            // response, starting at 1. If the second of three entries is skipped, the third sits
            // in row 1 but keeps rank 3.
            position++;
            QJsonObject item = item_value.toObject();
            GoogleFont font;
            font.family = item["family"].toString();
            font.popularity = position;
            font.status = GoogleFont::Available;

            // Styles installed earlier in this model's life get their font back here, as the new
            // entries know nothing of them.
            auto downloaded = downloaded_fonts.find(font.family);
            QJsonObject files = item["files"].toObject();
            for ( auto it = files.begin(); it != files.end(); ++it )
            {
                GoogleFont::Style style = style_from_variant(it.key(), it.value());
                if ( downloaded != downloaded_fonts.end() )
                {
                    auto installed = downloaded->second.find({style.weight, style.italic});
                    if ( installed != downloaded->second.end() )
                        style.font = installed->second;
                }
                font.styles.push_back(style);
            }
            // Orders by weight, upright before italic: {300, false}, {300, true}, {700, false}.
            // Download steps address styles by their index in this order, so it must be settled
            // before the family is stored.
            std::stable_sort(font.styles.begin(), font.styles.end(),
                             [](const auto& a, const auto& b) {
                                 return StyleKey{a.weight, a.italic} < StyleKey{b.weight, b.italic};
                             });
            // Placed before the subsets are collected, so a dropped family adds none to the shared
            // set. It also means that each stored family has at least one style to download.
            if ( font.styles.empty() )
                continue;

            for ( const QJsonValue& subset : item["subsets"].toArray() )
            {
                font.subsets.insert(subset.toString());
                subsets.insert(subset.toString());
            }
            font.category = category_from_string(item["category"].toString());
            fonts.push_back(std::move(font));
        }
        model->endResetModel();
        // Sent after the reset has ended, so listeners already see the new rows.
        Q_EMIT model->refresh_finished();
    }

    void row_changed(int row)
    {
        Q_EMIT model->dataChanged(model->index(row, 0), model->index(row, 3));
    }

    /// The current row of a family whose download started in catalogue `started`; -1 once gone.
    int find_row(int started, int row, const QString& family) const
    {
        // Only rebuild moves rows, so an equal generation proves that the number still fits.
        if ( started == generation )
            return row;
        // The catalogue was reloaded under the download: follow the family by name.
        for ( std::size_t i = 0; i < fonts.size(); i++ )
            if ( fonts[i].family == family )
                return int(i);
        return -1;
    }

    void download_style(int started, int row, const QString& family, int index)
    {
        row = find_row(started, row, family);
        if ( row == -1 )
        {
            // A maximum of 0 tells listeners that no progress is left to show; the family is gone
            // and the chain ends.
            Q_EMIT model->max_progress_changed(0);
            return;
        }
        GoogleFont& font = fonts[row];
        // An index one past the last style ends the chain. A style that failed on the way has set
        // the status to Broken, and such a family is neither marked Downloaded nor reported as
        // finished.
        if ( index >= int(font.styles.size()) )
        {
            if ( font.status != GoogleFont::Downloading )
                return;
            font.status = GoogleFont::Downloaded;
            row_changed(row);
            Q_EMIT model->download_finished(row);
            return;
        }

        network::Reply* reply = downloader.get(download_request(font.styles[index].url));
        int current_generation = generation;
        QObject::connect(reply, &network::Reply::downloadProgress, model,
                         [this, index](qint64 received, qint64 total) {
                             // Replies of unknown length report their start until they end.
                             qint64 part = total > 0 ? 100 * received / total : 0;
                             // Each style counts for 100 steps: with 500 of 2000 bytes of style 2
                             // received, the value is 200 + 25 = 225, against a maximum of 100
                             // times the number of styles.
                             Q_EMIT model->progress_changed(int(100 * index + part));
                         });
        // Captures family by value: the reference may point into fonts, which a rebuild clears
        // while the reply is under way. The generation is captured as it was at the request, to be
        // compared on arrival.
        QObject::connect(reply, &network::Reply::finished, model, [=, this] {
            style_arrived(reply, current_generation, row, family, index);
        });
    }

    /// While a hold lives no font is installed: a document being written sees no change.
    void style_arrived(network::Reply* reply, int started, int row, const QString& family,
                       int index)
    {
        // The postponed call comes back through this test, so a hold that is active by then delays
        // it again. No further style is requested meanwhile, because only style_finished continues
        // the chain.
        if ( network::ArrivalHold::active() )
            network::ArrivalHold::after(
                model, [=, this] { style_arrived(reply, started, row, family, index); });
        else
            style_finished(reply, started, row, family, index);
    }

    void style_finished(network::Reply* reply, int started, int row, const QString& family,
                        int index)
    {
        // Looked up again because the catalogue may have been reloaded during the transfer or the
        // hold. The family may now be gone or have fewer styles, and then the chain stops.
        row = find_row(started, row, family);
        if ( row == -1 || index >= int(fonts[row].styles.size()) )
        {
            Q_EMIT model->max_progress_changed(0);
            return;
        }
        GoogleFont& font = fonts[row];
        Q_EMIT model->progress_changed(100 * (index + 1));
        if ( index == int(font.styles.size()) - 1 )
            Q_EMIT model->max_progress_changed(0);

        GoogleFont::Style& style = font.styles[index];
        if ( download_succeeded(reply) )
        {
            QByteArray data = reply->readAll();
            reply->close();
            style.font = model::CustomFontDatabase::instance().add_font({}, data);
            if ( style.font.is_valid() )
            {
                // Remembered by family, weight and slant, outside fonts, so that the next rebuild
                // can find it.
                downloaded_fonts[font.family][{style.weight, style.italic}] = style.font;
                style.font.set_source_url(style.url.toString());
                style.font.set_css_url(QString::fromLatin1(font.css_url(style).toEncoded()));
            }
            else
            {
                // One bad style marks the whole family, yet the remaining styles are still fetched
                // by the call at the end.
                font.status = GoogleFont::Broken;
                row_changed(row);
                Q_EMIT model->error(GoogleFontsModel::tr("Could not add font"));
            }
        }
        else
        {
            Q_EMIT model->error(download_reason(reply));
            font.status = GoogleFont::Broken;
            row_changed(row);
        }
        // Passes the present generation instead of started, because row was just brought up to
        // date for it.
        download_style(generation, row, family, index + 1);
    }

    // Declared ahead of downloader, whose initialiser uses it; members are initialised in
    // declaration order.
    GoogleFontsModel* model;
    QString url;
    QString token;
    std::vector<GoogleFont> fonts;
    /// A child of the model, so that what it fetches can be followed from outside.
    network::AccessManager downloader{model};
    std::map<QString, std::map<StyleKey, model::CustomFont>> downloaded_fonts;
    std::set<QString> subsets;
    /// Counts catalogue rebuilds, so style downloads notice that rows moved.
    int generation = 0;
};

// Slant and weight fill the axis list in that order: "Lato" in italic 700 ends up as
// family=Lato:ital,wght@1,700. The name is percent-encoded, so spaces in it are allowed.
QUrl GoogleFontsModel::GoogleFont::css_url(const Style& style) const
{
    static const QString css_template =
        "https://fonts.googleapis.com/css2?family=%1:ital,wght@%2,%3&display=swap";
    return QUrl(css_template.arg(QString::fromLatin1(QUrl::toPercentEncoding(family)))
                    .arg(style.italic ? 1 : 0)
                    .arg(style.weight));
}

// Requests nothing; the model has no rows until refresh has succeeded.
GoogleFontsModel::GoogleFontsModel() : d(std::make_unique<Private>(this)) {}

// The handlers of running replies reach into d, so they are dealt with before d is destroyed.
GoogleFontsModel::~GoogleFontsModel()
{
    silence_downloads(d->downloader);
}

int GoogleFontsModel::rowCount(const QModelIndex&) const
{
    return int(d->fonts.size());
}

int GoogleFontsModel::columnCount(const QModelIndex&) const
{
    return 4;
}

// UserRole returns the plain value behind a cell, such as the status number of column 3, which has
// an icon but no text.
QVariant GoogleFontsModel::data(const QModelIndex& index, int role) const
{
    const GoogleFont* font = index.isValid() ? this->font(index.row()) : nullptr;
    if ( !font )
        return {};

    switch ( index.column() )
    {
        case 0:
            if ( role == Qt::DisplayRole || role == Qt::UserRole )
                return font->family;
            break;
        case 1:
            if ( role == Qt::DisplayRole )
                return category_name(font->category);
            break;
        case 2:
            if ( role == Qt::DisplayRole || role == Qt::UserRole )
                return font->popularity;
            break;
        case 3:
            if ( role == Qt::DecorationRole )
            {
                // Indexed by the status value, so the order here has to follow the enumerators.
                static const char* const icons[] = {"package-install", "package-broken",
                                                    "package-installed-updated",
                                                    "package-available"};
                return QIcon::fromTheme(icons[font->status]);
            }
            if ( role == Qt::UserRole )
                return int(font->status);
            break;
    }
    return {};
}

QVariant GoogleFontsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if ( orientation != Qt::Horizontal || role != Qt::DisplayRole )
        return {};
    switch ( section )
    {
        case 0:
            return tr("Family");
        case 1:
            return tr("Category");
        case 2:
            return tr("Rank");
        case 3:
            return tr("Status");
    }
    return {};
}

Qt::ItemFlags GoogleFontsModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index);
}

void GoogleFontsModel::refresh()
{
    d->read_credentials();
    // The token is escaped so that no character of it can change the rest of the address.
    QUrl url(d->url +
                 "?sort=popularity&key=" + QString::fromLatin1(QUrl::toPercentEncoding(d->token)),
             QUrl::TolerantMode);
    // A provisional range until response_progress supplies the byte counts.
    Q_EMIT max_progress_changed(100);
    Q_EMIT progress_changed(0);
    network::Reply* reply = d->downloader.get(download_request(url));
    connect(reply, &network::Reply::downloadProgress, this, &GoogleFontsModel::response_progress);
    connect(reply, &network::Reply::finished, this, [this, reply] {
        Q_EMIT max_progress_changed(0);
        // Returning before the rebuild keeps the previous catalogue when the request fails.
        if ( !download_succeeded(reply) )
        {
            Q_EMIT error(download_reason(reply));
            return;
        }
        QByteArray data = reply->readAll();
        reply->close();
        QJsonParseError parse_error;
        QJsonDocument document = QJsonDocument::fromJson(data, &parse_error);
        if ( parse_error.error != QJsonParseError::NoError )
            Q_EMIT error(parse_error.errorString());
        d->rebuild(document);
    });
}

bool GoogleFontsModel::has_token() const
{
    d->read_credentials();
    return !d->token.isEmpty();
}

// A row outside the table is ignored. The range is 100 per style, so a family with 4 styles runs
// to 400; the chain then starts at style 0.
void GoogleFontsModel::download_font(int row)
{
    if ( row < 0 || row >= rowCount() )
        return;
    GoogleFont& font = d->fonts[row];
    font.status = GoogleFont::Downloading;
    d->row_changed(row);
    Q_EMIT progress_changed(0);
    Q_EMIT max_progress_changed(100 * int(font.styles.size()));
    d->download_style(d->generation, row, font.family, 0);
}

// The pointer leads into the fonts vector and is valid only until the next rebuild; null stands
// for a row outside the table.
const GoogleFontsModel::GoogleFont* GoogleFontsModel::font(int row) const
{
    if ( row < 0 || row >= rowCount() )
        return nullptr;
    return &d->fonts[row];
}

bool GoogleFontsModel::has_subset(const QModelIndex& index, const QString& subset) const
{
    const GoogleFont* font = index.isValid() ? this->font(index.row()) : nullptr;
    return font && font->subsets.count(subset);
}

// Any gets no special treatment: it matches only families whose category name was not recognised,
// not every family.
bool GoogleFontsModel::has_category(const QModelIndex& index, GoogleFont::Category category) const
{
    const GoogleFont* font = index.isValid() ? this->font(index.row()) : nullptr;
    return font && font->category == category;
}

QString GoogleFontsModel::category_name(GoogleFont::Category category)
{
    switch ( category )
    {
        case GoogleFont::Display:
            return tr("Display");
        case GoogleFont::Handwriting:
            return tr("Handwriting");
        case GoogleFont::Monospace:
            return tr("Monospace");
        case GoogleFont::SansSerif:
            return tr("Sans-Serif");
        case GoogleFont::Serif:
            return tr("Serif");
        default:
            return tr("Any");
    }
}

const std::set<QString>& GoogleFontsModel::subsets() const
{
    return d->subsets;
}

// Used for the catalogue alone and counts in bytes; style downloads report in hundredths of a
// style.
void GoogleFontsModel::response_progress(qint64 received, qint64 total)
{
    Q_EMIT max_progress_changed(int(total));
    Q_EMIT progress_changed(int(received));
}

} // namespace kelvane::gui::font
