/*
 * Turns queued addresses and raw bytes into installed fonts. Items wait in a queue until
 * load_queue() starts them; items that arrive during loading start at once. Local files and data
 * URLs are handled on the spot, while network replies come back later through handle_response().
 * The bytes then go to handle_data(), which installs a font or searches a style sheet for more
 * items to queue. A started item is counted by complete_item(), failures included, and finished()
 * goes out when the count reaches the queue's size. clear() drops all of this and bumps a
 * generation number so that a running load_queue() stops.
 */
#include "editor/gui/font/font_loader.hpp"

#include <optional>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include "editor/core/io/svg/css_parser.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/network/arrival_hold.hpp"
#include "editor/core/utils/resource_policy.hpp"
#include "editor/gui/font/network_request.hpp"

namespace kelvane::gui::font {

namespace {

// Group 2 is the address without its quotes, and group 3 requires the closing quote to equal the
// opening one: url("a.ttf") captures a.ttf.
const QRegularExpression& url_pattern()
{
    static const QRegularExpression pattern(R"(url\s*\(\s*(['"]?)([^'")]+)(\1)\s*\))");
    return pattern;
}

} // namespace

class FontLoader::Private
{
public:
    // A request for one address. An id of -1 means that no caller waits for success(), as for
    // fonts found in a style sheet; css_url is then the sheet that named the font, and is empty
    // for items queued from outside.
    struct QueueItem
    {
        int id = -1;
        QString name_alias;
        QUrl url;
        QUrl css_url;
    };

    explicit Private(FontLoader* parent) : parent(parent) {}

    /// Handles the replies kept while downloads were held.
    void handle_held()
    {
        // Taken out before the walk, because handle_response() appends to held again if a new hold
        // has begun. It also registers its callback only when held is empty.
        auto waiting = std::move(held);
        held.clear();
        for ( const QPointer<network::Reply>& reply : waiting )
            if ( reply )
                handle_response(reply.data());
    }

    bool is_queued(const QUrl& url) const
    {
        // Finished items stay in the queue until clear(), so an address is loaded once per round
        // and two sheets that name each other cannot loop.
        for ( const auto& item : queue )
            if ( item.url == url )
                return true;
        return false;
    }

    /// Appends the item (starting it while loading); false when it was refused.
    void enqueue(const QueueItem& item)
    {
        if ( is_queued(item.url) )
            return;
        // The limit covers finished items as well, so a chain of style sheets cannot get past it.
        if ( int(queue.size()) >= max_queued_items )
        {
            Q_EMIT parent->error(
                FontLoader::tr("Too many fonts requested, not loading %1").arg(item.url.toString()),
                item.id);
            return;
        }
        // Added before it starts, so that complete_item() counts against the larger total. With
        // one local sheet naming one local font, the font ends at 1 of 2 and the sheet at 2 of 2,
        // and finished() is sent once.
        queue.push_back(item);
        if ( loading )
        {
            load_item(item);
            Q_EMIT parent->fonts_queued(int(queue.size()));
        }
    }

    void handle_data(const QByteArray& data, int id, const QString& name_alias,
                     const QUrl& source_url, const QUrl& css_url, const QUrl& base)
    {
        // The bytes decide, not the file name or a declared type. Anything that is not a known
        // font format is tried as a style sheet.
        switch ( model::CustomFontDatabase::font_data_format(data) )
        {
            case model::FontFileFormat::Unrecognized:
                parse_css(id, data, base);
                return;
            case model::FontFileFormat::Woff2:
            case model::FontFileFormat::Woff:
                Q_EMIT parent->error(
                    FontLoader::tr("Font format not supported for %1").arg(source_url.toString()),
                    id);
                return;
            case model::FontFileFormat::TrueType:
            case model::FontFileFormat::OpenType:
            {
                model::CustomFont font =
                    model::CustomFontDatabase::instance().add_font(name_alias, data);
                font.set_source_url(source_url.toString());
                font.set_css_url(css_url.toString());
                fonts.push_back(font);
                if ( id != -1 )
                    Q_EMIT parent->success(id);
                return;
            }
        }
    }

    /// Whether a local file may be read for the item, reporting why not.
    bool may_read_file(const QueueItem& item)
    {
        // A remote style sheet never gets to read local files.
        if ( !item.css_url.isEmpty() && !item.css_url.isLocalFile() &&
             item.css_url.scheme() != "data" )
        {
            Q_EMIT parent->error(FontLoader::tr("Not reading local file %1 named by %2")
                                     .arg(item.url.toLocalFile(), item.css_url.toString()),
                                 item.id);
            return false;
        }
        return true;
    }

    void load_file(const QueueItem& item)
    {
        if ( !may_read_file(item) )
            return;
        // What a document names is read from its own folder; what the user names, from anywhere.
        utils::ResourcePolicy policy = file_root ? utils::ResourcePolicy::inside(*file_root)
                                                 : utils::ResourcePolicy::anywhere();
        // The same bound applies to local files and network replies. A refused read leaves its
        // reason in refusal for the error below.
        policy.set_max_bytes(size_limit);
        QString refusal;
        if ( std::optional<QByteArray> bytes = policy.read(item.url.toLocalFile(), &refusal) )
            handle_data(*bytes, item.id, item.name_alias, item.url, item.css_url, item.url);
        else
            Q_EMIT parent->error(
                FontLoader::tr("Not reading %1: %2").arg(item.url.toLocalFile(), refusal), item.id);
    }

    void load_item(const QueueItem& item)
    {
        if ( item.url.isLocalFile() )
        {
            // Runs to the end before returning, including any items that a style sheet adds, so
            // the sheet is counted after its local fonts.
            load_file(item);
            complete_item();
        }
        else if ( item.url.scheme() == "data" )
        {
            load_data(item);
        }
        else if ( !fetches_remote )
        {
            // Setting an address aside still completes the item; otherwise the count would never
            // reach the queue's size and finished() would not come.
            deferred.push_back(item.url);
            Q_EMIT parent->error(
                FontLoader::tr("Not fetching %1 before it is asked for").arg(item.url.toString()),
                item.id);
            complete_item();
        }
        else
        {
            network::Request request = download_request(item.url);
            request.transfer_timeout_ms = transfer_timeout_ms;
            network::Reply* reply = network->get(request);
            // The item's details travel on the reply, because the queue may have been cleared by
            // the time it finishes.
            reply->setProperty("css_url", item.css_url);
            reply->setProperty("id", item.id);
            reply->setProperty("name_alias", item.name_alias);
            QObject::connect(reply, &network::Reply::downloadProgress, reply,
                             [reply, limit = size_limit](qint64 received, qint64 total) {
                                 // Both values are tested because total is -1 when the server
                                 // sends no length. The mark is set before abort(), which can
                                 // report the reply finished straight away, and handle_response()
                                 // reads it to give the right error.
                                 if ( received > limit || total > limit )
                                 {
                                     reply->setProperty("too_large", true);
                                     reply->abort();
                                 }
                             });
            replies.insert(reply);
        }
    }

    void load_data(const QueueItem& item)
    {
        // Splits off the media type: data:font/ttf;base64,AAEC has the path font/ttf;base64,AAEC,
        // whose last part without its first 7 characters is AAEC.
        QStringList parts = item.url.path(QUrl::FullyDecoded).split(';');
        if ( parts.back().startsWith("base64,") )
        {
            QByteArray payload = parts.back().mid(7).toLatin1();
            QByteArray data = QByteArray::fromBase64(payload, QByteArray::Base64UrlEncoding);
            handle_data(data, item.id, item.name_alias, item.url, item.css_url, item.url);
        }
        else
        {
            Q_EMIT parent->error(FontLoader::tr("Invalid data URL"), item.id);
        }
        complete_item();
    }

    void parse_css(int id, const QByteArray& data, const QUrl& base)
    {
        // Skips the parser for bytes that cannot hold a font rule. They end here with neither
        // success nor error, though a queued item still counts as done.
        if ( !data.contains("@font-face") )
            return;

        std::vector<io::svg::detail::CssStyleBlock> blocks;
        io::svg::detail::CssParser(blocks).parse(QString::fromUtf8(data));

        std::set<QString> addresses;
        bool waits = false;
        for ( const auto& block : blocks )
        {
            if ( block.selector.at_rule != "@font-face" )
                continue;
            auto src = block.style.find("src");
            // A rule without src is matched against an empty string and skipped. Only the first
            // url() of a src is taken: url(a.ttf), url(b.ttf) queues a.ttf.
            QRegularExpressionMatch match =
                url_pattern().match(src == block.style.end() ? QString() : src->second);
            if ( !match.hasMatch() )
                continue;
            QString address = match.captured(2);
            if ( !addresses.insert(address).second )
                continue;
            auto family_it = block.style.find("font-family");
            QString family = family_it == block.style.end() ? QString() : family_it->second;
            // Removes the surrounding quotes: the 10 characters of "Foo Sans" become the 8 of Foo
            // Sans. The size test leaves a lone quote character alone.
            if ( family.size() > 1 && (family[0] == '"' || family[0] == '\'') )
                family = family.mid(1, family.size() - 2);
            const QUrl url(address, QUrl::TolerantMode);
            // Repeats the choice made in load_item() to learn whether this address will be set
            // aside. One such address is enough to hold back the sheet's success.
            waits = waits || (!fetches_remote && !url.isLocalFile() && url.scheme() != "data");
            // The font gets no id because the sheet answers for the asset. The sheet's address
            // goes along so that may_read_file() can judge where the request came from.
            enqueue({-1, family, url, base});
        }

        Q_EMIT parent->fonts_queued(int(queue.size()));
        // A sheet whose fonts wait for the user stays pending, so asking loads them.
        if ( id != -1 && !waits )
            Q_EMIT parent->success(id);
    }

    void handle_response(network::Reply* reply)
    {
        // Replies already forgotten by clear() were accounted for there.
        if ( !replies.count(reply) )
            return;
        // While a hold lives no font is installed and nothing is told.
        if ( network::ArrivalHold::active() )
        {
            if ( held.empty() )
                network::ArrivalHold::after(parent, [this] { handle_held(); });
            // The reply also stays in replies, so it passes the check above when handled later,
            // and clear() can still abort it meanwhile.
            held.emplace_back(reply);
            return;
        }
        // Removed before any signal goes out, so a receiver that calls clear() does not abort this
        // reply as well.
        replies.erase(reply);
        int id = reply->property("id").toInt();
        if ( reply->property("too_large").toBool() )
        {
            Q_EMIT parent->error(FontLoader::tr("Reply too large: %1").arg(reply->url().toString()),
                                 id);
        }
        else if ( download_succeeded(reply) )
        {
            QByteArray data = reply->readAll();
            reply->close();
            handle_data(data, id, reply->property("name_alias").toString(), reply->url(),
                        reply->property("css_url").toUrl(), reply->url());
        }
        else
        {
            Q_EMIT parent->error(download_reason(reply), id);
        }
        // Deletion waits for the event loop, since the reply may still be in the middle of
        // emitting its finished signal.
        reply->deleteLater();
        complete_item();
    }

    void complete_item()
    {
        loaded += 1;
        Q_EMIT parent->fonts_loaded(loaded);
        if ( loaded >= int(queue.size()) )
            Q_EMIT parent->finished();
    }

    void abort_replies()
    {
        // Taken out first: an aborted reply can be reported finished while the walk runs.
        auto in_flight = std::move(replies);
        // A moved-from set has no guaranteed content; it must be empty for handle_response() to
        // ignore the replies aborted below.
        replies.clear();
        for ( network::Reply* reply : in_flight )
        {
            reply->abort();
            reply->deleteLater();
        }
    }

    FontLoader* parent;
    network::AccessManager* network = nullptr;
    std::vector<model::CustomFont> fonts;
    // Items done since the last clear(), whether they succeeded or not.
    int loaded = 0;
    std::vector<QueueItem> queue;
    std::set<network::Reply*> replies;
    /// Replies that finished while downloads were held, in the order they did.
    std::vector<QPointer<network::Reply>> held;
    bool loading = false;
    /// Counts clears, so a loading pass notices one made by a signal receiver.
    int generation = 0;
    /// Local files are read only inside this folder, when set (documents' fonts).
    std::optional<QString> file_root;
    qint64 size_limit = default_size_limit;
    bool fetches_remote = true;
    // Not emptied by clear(), so the list outlives a cancelled round.
    std::vector<QUrl> deferred;
};

FontLoader::FontLoader() : d(std::make_unique<Private>(this))
{
    d->network = new network::AccessManager(this);
    connect(d->network, &network::AccessManager::finished, this,
            [this](network::Reply* reply) { d->handle_response(reply); });
}

FontLoader::~FontLoader()
{
    silence_downloads(*d->network);
    // Deleted while d still exists, rather than by the QObject destructor after d is gone.
    delete d->network;
}

void FontLoader::queue(const QString& name_alias, const QUrl& url, int id)
{
    d->enqueue({id, name_alias, url, {}});
}

void FontLoader::queue_data(const QString& name_alias, const QByteArray& data, int id)
{
    // Handled at once, without a queue entry, so it does not add to the loaded count. Only fonts
    // named by a style sheet in the data are queued.
    d->handle_data(data, id, name_alias, {}, {}, {});
}

void FontLoader::queue_pending(model::Document* document, bool reload)
{
    // Connected first because queue_data() below can emit success() before it returns.
    connect(this, &FontLoader::success, document, &model::Document::mark_asset_loaded);

    // What a document names may read files beside it, and nothing else on this machine.
    QString filename = document->filename();
    // Set even for a document without a file name, so load_file() takes the restricted policy.
    // clear() does not lift it.
    d->file_root = filename.isEmpty() ? QString() : QFileInfo(filename).absolutePath();

    for ( const auto& asset : document->pending_assets() )
    {
        // Images wait for their bitmaps, not for a font.
        if ( (asset.loaded && !reload) || asset.image )
            continue;
        // A valid address wins over carried data; an asset with neither is passed over.
        if ( asset.url.isValid() )
            queue(asset.name, asset.url, asset.id);
        else if ( !asset.data.isEmpty() )
            queue_data(asset.name, asset.data, asset.id);
    }
}

void FontLoader::load_queue()
{
    d->loading = true;
    int generation = d->generation;
    // Fixed before the walk: items added by a style sheet are started by enqueue(), and a growing
    // bound would start them twice. With one sheet adding two fonts, this loop still runs once.
    std::size_t count = d->queue.size();
    for ( std::size_t i = 0; i < count && i < d->queue.size() && generation == d->generation; i++ )
    {
        // A copy, because loading a style sheet can append to the queue and move its elements in
        // memory.
        Private::QueueItem item = d->queue[i];
        d->load_item(item);
    }
    Q_EMIT fonts_queued(int(d->queue.size()));
    Q_EMIT fonts_loaded(0);
    // Nothing was queued, so no item will report the end: the owner still hears of it.
    if ( count == 0 && d->queue.empty() )
        Q_EMIT finished();
}

const std::vector<model::CustomFont>& FontLoader::fonts() const
{
    return d->fonts;
}

int FontLoader::queued_total() const
{
    return int(d->queue.size());
}

bool FontLoader::loading() const
{
    // Stays true after finished() until clear(), so items queued later start at once.
    return d->loading;
}

void FontLoader::cancel()
{
    // Before load_queue() has run this does nothing, and the waiting items are kept.
    if ( !d->loading )
        return;
    d->abort_replies();
    clear();
}

void FontLoader::clear()
{
    d->abort_replies();
    d->fonts.clear();
    d->queue.clear();
    d->loaded = 0;
    d->loading = false;
    // Tells a load_queue() further up the call stack to stop, even if a receiver has queued new
    // items since.
    d->generation++;
    Q_EMIT fonts_queued(0);
    Q_EMIT fonts_loaded(0);
}

void FontLoader::set_size_limit(qint64 bytes)
{
    // A running download keeps the limit it was started with.
    d->size_limit = bytes;
}

qint64 FontLoader::size_limit() const
{
    return d->size_limit;
}

void FontLoader::set_fetches_remote(bool fetch)
{
    // Concerns items started from now on; addresses already set aside are not fetched by this
    // call.
    d->fetches_remote = fetch;
}

const std::vector<QUrl>& FontLoader::deferred_urls() const
{
    return d->deferred;
}

} // namespace kelvane::gui::font
