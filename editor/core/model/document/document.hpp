#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QObject>
#include <QStringList>
#include <QUndoStack>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include "editor/core/model/document_node.hpp"
#include "editor/core/model/frame_time.hpp"
#include "editor/core/model/document/io_options.hpp"
#include "editor/core/model/document/pending_asset.hpp"

namespace kelvane::model {

class Assets;
class Object;

/**
 * One open file: the undo stack through which every change is made, the assets root,
 * the editor's current time, record-to-keyframe, metadata, io options, a random uuid and
 * the node-name index.
 */
class Document : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString filename READ filename)
    Q_PROPERTY(
        double current_time READ current_time WRITE set_current_time NOTIFY current_time_changed)
    Q_PROPERTY(bool record_to_keyframe READ record_to_keyframe WRITE set_record_to_keyframe NOTIFY
                   record_to_keyframe_changed)
    Q_PROPERTY(kelvane::model::Object* assets READ assets_obj)
    Q_PROPERTY(QVariantMap metadata READ metadata WRITE set_metadata)

public:
    struct DocumentInfo
    {
        QString author;
        QString description;
        QStringList keywords;
    };

    /// What changed about a visual node, for visual_node_changed.
    enum class VisualChange
    {
        Bounds,     ///< its bounds, or a visual property (a group's opacity and matrix among them)
        Visibility, ///< its visibility, its own or an ancestor's
        Transform,  ///< its matrix, through itself, an ancestor or a parent layer
        Lock,       ///< its own lock
        GroupColor, ///< the colour it shows in the editor's views, its own or inherited
    };
    Q_ENUM(VisualChange)

    /// What happened to a child in a node's list of children, for child_list_changed.
    enum class ChildChange
    {
        Added,
        Removed,
        Moved,
    };
    Q_ENUM(ChildChange)

    explicit Document(const QString& filename = {});
    ~Document() override;

    QString filename() const;
    QUuid uuid() const;

    QVariantMap& metadata() const;
    void set_metadata(const QVariantMap& metadata);
    DocumentInfo& info();

    QUndoStack& undo_stack();
    void push_command(QUndoCommand* command);
    Q_INVOKABLE bool undo();
    Q_INVOKABLE bool redo();

    FrameTime current_time() const;
    void set_current_time(FrameTime t);
    bool record_to_keyframe() const;
    void set_record_to_keyframe(bool record);
    /// Whether assets linked by a web address are downloaded as they are set: only once the
    /// user asked for it. Until then such links are recorded as pending images.
    bool fetches_links() const;
    void set_fetches_links(bool fetch);

    Assets* assets() const;
    Object* assets_obj() const;

    const io::Options& io_options() const;
    void set_io_options(const io::Options& options);

    void stretch_time(double multiplier);

    void increase_node_name(const QString& name);
    void decrease_node_name(const QString& name);
    Q_INVOKABLE QString get_best_name(kelvane::model::DocumentNode* node,
                                      const QString& suggestion = {}) const;
    Q_INVOKABLE void set_best_name(kelvane::model::DocumentNode* node,
                                   const QString& suggestion = {}) const;

    int add_pending_asset(const QString& name, const QUrl& url);
    int add_pending_asset(const QString& name, const QByteArray& data);
    int add_pending_asset(const PendingAsset& asset);
    /// Records an image the document names by address (once per address).
    int add_pending_image(const QString& name, const QUrl& url);
    std::vector<PendingAsset> pending_assets() const;
    /// Records a file that opening the document read and drew into it without keeping its
    /// name (a linked drawing turned into pixels): the document's own file aside, a run that
    /// reads the document reads it too.
    void add_drawn_file(const QString& path);
    const QStringList& drawn_files() const;
    void mark_asset_loaded(int id);
    void clear_pending_assets();

    Q_INVOKABLE kelvane::model::DocumentNode* find_by_uuid(const QUuid& uuid) const;
    Q_INVOKABLE kelvane::model::DocumentNode* find_by_name(const QString& name) const;
    Q_INVOKABLE QVariantList find_by_type_name(const QString& type_name) const;

    /// Whether anyone listens to graphics_invalidated: a move in time would otherwise tell
    /// nobody once for every value that changed.
    bool graphics_watched() const;
    /// Whether anyone listens to visual_node_changed, which every change of bounds raises.
    bool visual_nodes_watched() const;
    /// Raises graphics_invalidated for a change of the values of one object.
    void invalidate_graphics_of(Object* changed);
    /// The object whose values changed while graphics_invalidated tells of it; null for any
    /// other change (of an asset's pixels, a font's faces, the document's timing).
    Object* graphics_changed_object() const;

signals:
    void filename_changed(const QString& filename);
    void current_time_changed(double time);
    void record_to_keyframe_changed(bool record);
    void graphics_invalidated();
    /// Raised with each of a visual node's own signals for the change (node is always a visual
    /// node), for those who follow every node of the document at once and would otherwise need
    /// connections to each.
    void visual_node_changed(kelvane::model::DocumentNode* node,
                             kelvane::model::Document::VisualChange change);
    /// Raised after each of the parent's own signals for a child of its list of children
    /// added, removed or moved, for the same followers.
    void child_list_changed(kelvane::model::DocumentNode* parent,
                            kelvane::model::DocumentNode* child,
                            kelvane::model::Document::ChildChange change);

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::model
