#include "editor/core/model/document/document.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <QMetaMethod>
#include <QRegularExpression>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/random_id.hpp"

namespace kelvane::model {

namespace {

struct SplitName
{
    QString base;
    quint64 number = 0;
    /// Split by hand (printable ASCII): base, a space and number give the name back.
    bool plain = false;
};

SplitName split_name(const QString& name)
{
    // Printable ASCII is split by hand as the pattern splits it, which is most of the cost
    // of naming each new node; the pattern keeps its own idea of where a line ends.
    const bool plain = std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f;
    });
    if ( plain )
    {
        qsizetype digits = name.size();
        while ( digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9' )
            digits--;
        if ( digits == name.size() || digits == 0 || name[digits - 1] != u' ' )
            return {name, 0, true};
        bool ok = false;
        const quint64 number = QStringView(name).mid(digits).toULongLong(&ok);
        return {name.left(digits - 1), ok ? number : 0, true};
    }

    static const QRegularExpression pattern(QStringLiteral("^(.*) ([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if ( !match.hasMatch() )
        return {name, 0};

    bool ok = false;
    quint64 number = match.captured(2).toULongLong(&ok);
    return {match.captured(1), ok ? number : 0};
}

/// "base number", made in one piece: each node a file brings without a name is named so.
QString numbered_name(const QString& base, quint64 number)
{
    char16_t digits[20];
    int count = 0;
    do
    {
        digits[19 - count++] = char16_t(u'0' + number % 10);
        number /= 10;
    } while ( number > 0 );
    QString name(base.size() + 1 + count, Qt::Uninitialized);
    QChar* out = name.data();
    std::copy(base.cbegin(), base.cend(), out);
    out[base.size()] = u' ';
    std::copy(digits + 20 - count, digits + 20, out + base.size() + 1);
    return name;
}

} // namespace

class Document::Private
{
public:
    Private(Document* document, const QString& filename) : assets(document)
    {
        io_options.filename = filename;
    }

    // Destroyed in reverse order: the tree goes before the undo stack and its commands.
    QUndoStack undo_stack;
    QVariantMap metadata;
    io::Options io_options;
    FrameTime current_time = 0;
    bool record_to_keyframe = false;
    // Opening a file contacts no host: links wait until the user asks for them.
    bool fetches_links = false;
    Assets assets;
    // The composition graph goes here, between the assets and the name index.
    std::unordered_map<QString, quint64> node_names;
    std::map<int, PendingAsset> pending_assets;
    QStringList drawn_files;
    int next_pending_asset_id = 0;
    DocumentInfo info;
    QUuid uuid;
    /// Connections to graphics_invalidated, less those reported gone one by one.
    std::atomic<int> graphics_watchers = 0;
    /// The same for visual_node_changed.
    std::atomic<int> visual_node_watchers = 0;
    /// What graphics_invalidated is telling of, while it does.
    Object* graphics_changed = nullptr;

    /**
     * The last name suggested, with its split. A suggested name is most often given to its
     * node at once, and counting it then would split it again: each node a file brings is
     * named this way. Holding the text keeps its address from being taken by another name.
     */
    mutable QString last_suggested;
    mutable SplitName last_split;

    QString name_suggestion(const QString& suggestion) const
    {
        SplitName split = split_name(suggestion);
        auto it = node_names.find(split.base);
        if ( it == node_names.end() )
        {
            remember_suggestion(suggestion, std::move(split));
            return suggestion;
        }
        const quint64 number = it->second + 1;
        QString name = numbered_name(split.base, number);
        split.number = number;
        remember_suggestion(name, std::move(split));
        return name;
    }

    void remember_suggestion(const QString& name, SplitName split) const
    {
        // Only a name split by hand is known to split back the same way, and only text held
        // here cannot change under its address (text not owned, such as raw data, could).
        if ( !split.plain || !name.data_ptr().isMutable() )
            return;
        last_suggested = name;
        last_split = std::move(split);
    }

    SplitName split_counted(const QString& name) const
    {
        if ( !last_suggested.isNull() && name.constData() == last_suggested.constData() &&
             name.size() == last_suggested.size() )
            return last_split;
        return split_name(name);
    }
};

Document::Document(const QString& filename) : d(std::make_unique<Private>(this, filename))
{
    d->uuid = random_uuid();
}

Document::~Document() = default;

bool Document::graphics_watched() const
{
    return d->graphics_watchers.load(std::memory_order_relaxed) > 0;
}

void Document::invalidate_graphics_of(Object* changed)
{
    // A receiver may change other values in turn: each is told of its own.
    Object* const enclosing = std::exchange(d->graphics_changed, changed);
    emit graphics_invalidated();
    d->graphics_changed = enclosing;
}

Object* Document::graphics_changed_object() const
{
    return d->graphics_changed;
}

bool Document::visual_nodes_watched() const
{
    return d->visual_node_watchers.load(std::memory_order_relaxed) > 0;
}

void Document::connectNotify(const QMetaMethod& signal)
{
    if ( signal == QMetaMethod::fromSignal(&Document::graphics_invalidated) )
        d->graphics_watchers.fetch_add(1, std::memory_order_relaxed);
    else if ( signal == QMetaMethod::fromSignal(&Document::visual_node_changed) )
        d->visual_node_watchers.fetch_add(1, std::memory_order_relaxed);
}

void Document::disconnectNotify(const QMetaMethod& signal)
{
    // Disconnecting everything at once comes with an invalid method: the count then stays as
    // it was, which only keeps telling nobody.
    if ( signal == QMetaMethod::fromSignal(&Document::graphics_invalidated) &&
         d->graphics_watchers.load(std::memory_order_relaxed) > 0 )
        d->graphics_watchers.fetch_sub(1, std::memory_order_relaxed);
    else if ( signal == QMetaMethod::fromSignal(&Document::visual_node_changed) &&
              d->visual_node_watchers.load(std::memory_order_relaxed) > 0 )
        d->visual_node_watchers.fetch_sub(1, std::memory_order_relaxed);
}

QString Document::filename() const
{
    return d->io_options.filename;
}

QUuid Document::uuid() const
{
    return d->uuid;
}

QVariantMap& Document::metadata() const
{
    return d->metadata;
}

void Document::set_metadata(const QVariantMap& metadata)
{
    d->metadata = metadata;
}

Document::DocumentInfo& Document::info()
{
    return d->info;
}

QUndoStack& Document::undo_stack()
{
    return d->undo_stack;
}

void Document::push_command(QUndoCommand* command)
{
    d->undo_stack.push(command);
}

bool Document::undo()
{
    if ( !d->undo_stack.canUndo() )
        return false;
    d->undo_stack.undo();
    return true;
}

bool Document::redo()
{
    if ( !d->undo_stack.canRedo() )
        return false;
    d->undo_stack.redo();
    return true;
}

FrameTime Document::current_time() const
{
    return d->current_time;
}

void Document::set_current_time(FrameTime t)
{
    d->assets.set_time(t);
    d->current_time = t;
    emit current_time_changed(t);
}

bool Document::fetches_links() const
{
    return d->fetches_links;
}

void Document::set_fetches_links(bool fetch)
{
    d->fetches_links = fetch;
}

bool Document::record_to_keyframe() const
{
    return d->record_to_keyframe;
}

void Document::set_record_to_keyframe(bool record)
{
    d->record_to_keyframe = record;
    emit record_to_keyframe_changed(record);
}

Assets* Document::assets() const
{
    return &d->assets;
}

Object* Document::assets_obj() const
{
    return &d->assets;
}

const io::Options& Document::io_options() const
{
    return d->io_options;
}

void Document::set_io_options(const io::Options& options)
{
    const bool same_name = options.filename == d->io_options.filename;
    d->io_options = options;
    if ( !same_name )
        emit filename_changed(d->io_options.filename);
}

void Document::stretch_time(double multiplier)
{
    d->assets.stretch_time(multiplier);
    const FrameTime t = std::round(d->current_time * multiplier);
    d->assets.set_time(t);
    d->current_time = t;
    emit current_time_changed(t);
}

void Document::increase_node_name(const QString& name)
{
    if ( name.isEmpty() )
        return;
    const SplitName split = d->split_counted(name);
    auto it = d->node_names.find(split.base);
    if ( it == d->node_names.end() )
        d->node_names.emplace(split.base, split.number);
    else if ( split.number > it->second )
        it->second = split.number;
}

void Document::decrease_node_name(const QString& name)
{
    if ( name.isEmpty() )
        return;
    const SplitName split = split_name(name);
    if ( split.number == 0 )
        return;
    auto it = d->node_names.find(split.base);
    if ( it != d->node_names.end() && it->second == split.number )
        it->second -= 1;
}

QString Document::get_best_name(DocumentNode* node, const QString& suggestion) const
{
    if ( !node )
        return {};
    if ( !suggestion.isEmpty() )
        return d->name_suggestion(suggestion);
    return d->name_suggestion(node->type_name_human());
}

void Document::set_best_name(DocumentNode* node, const QString& suggestion) const
{
    if ( !node )
        return;
    node->name.set(get_best_name(node, suggestion));
}

DocumentNode* Document::find_by_uuid(const QUuid& uuid) const
{
    return d->assets.docnode_find_by_uuid<DocumentNode>(uuid);
}

DocumentNode* Document::find_by_name(const QString& name) const
{
    return d->assets.docnode_find_by_name<DocumentNode>(name);
}

QVariantList Document::find_by_type_name(const QString& type_name) const
{
    return d->assets.find_by_type_name(type_name);
}

int Document::add_pending_asset(const QString& name, const QUrl& url)
{
    PendingAsset asset;
    asset.name = name;
    asset.url = url;
    return add_pending_asset(asset);
}

int Document::add_pending_asset(const QString& name, const QByteArray& data)
{
    PendingAsset asset;
    asset.name = name;
    asset.data = data;
    return add_pending_asset(asset);
}

int Document::add_pending_image(const QString& name, const QUrl& url)
{
    // A linked image asks again on every refresh: it waits once.
    for ( const auto& [id, pending] : d->pending_assets )
        if ( pending.image && pending.url == url )
            return id;
    PendingAsset asset;
    asset.name = name;
    asset.url = url;
    asset.image = true;
    return add_pending_asset(asset);
}

int Document::add_pending_asset(const PendingAsset& asset)
{
    PendingAsset record;
    record.image = asset.image;
    record.id = d->next_pending_asset_id++;
    record.url = asset.url;
    record.data = asset.data;
    record.name = asset.name;
    d->pending_assets.emplace(record.id, record);
    return record.id;
}

void Document::add_drawn_file(const QString& path)
{
    if ( !d->drawn_files.contains(path) )
        d->drawn_files.push_back(path);
}

const QStringList& Document::drawn_files() const
{
    return d->drawn_files;
}

std::vector<PendingAsset> Document::pending_assets() const
{
    std::vector<PendingAsset> result;
    result.reserve(d->pending_assets.size());
    for ( const auto& entry : d->pending_assets )
        result.push_back(entry.second);
    return result;
}

void Document::mark_asset_loaded(int id)
{
    auto it = d->pending_assets.find(id);
    if ( it != d->pending_assets.end() )
        it->second.loaded = true;
}

void Document::clear_pending_assets()
{
    for ( auto& entry : d->pending_assets )
        entry.second.loaded = true;
}

} // namespace kelvane::model
