#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QUuid>
#include <QVariant>

#include "editor/core/io/native/json_tree.hpp"

namespace kelvane::model {
class AnimatableBase;
class BaseProperty;
class DocumentNode;
class Document;
class Object;
} // namespace kelvane::model

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::io::kelvane::detail {

/**
 * The loader of one native document or paste: builds objects by their "__type__",
 * fills their properties from JSON by property traits, upgrades the JSON of older format
 * versions, and binds references by uuid once every object exists.
 */
class ImportState
{
public:
    /// One property reached from a root object through named steps.
    struct UnresolvedPath
    {
        struct Item
        {
            QString name;
            int index = -1;
        };

        model::Object* object = nullptr;
        std::vector<Item> items;

        UnresolvedPath() = default;
        explicit UnresolvedPath(model::Object* root) : object(root) {}
        UnresolvedPath sub(const QString& name, int index = -1) const;
        /// The same path with the index of its last step set.
        UnresolvedPath with_last_index(int index) const;
        model::BaseProperty* prop() const;
    };

    ImportState(ImportExport* format, model::Document* document, int document_version);
    ~ImportState();
    ImportState(const ImportState&) = delete;
    ImportState& operator=(const ImportState&) = delete;

    void load_document(QJsonObject json);
    /// The same load from a tree, for a document of the current version (which needs no
    /// upgrade): each object is read where it stands, and only values without a quick form
    /// go through their QJsonValue. The tree's nodes are spent as their objects load.
    void load_document(JsonTree& tree);
    void load_metadata(const QJsonObject& json);
    /// The assets object of a whole document, gathered and upgraded to the current version
    /// at its own level (nested objects are upgraded as they load).
    QJsonObject upgraded_assets(QJsonObject json);
    void version_fixup(QJsonObject& json);
    void do_load_object(model::Object* object, QJsonObject json, const UnresolvedPath& path);
    void do_load_object(model::Object* object, JsonTree& tree, const JsonTree::Node& json,
                        const UnresolvedPath& path);
    bool load_prop(model::BaseProperty* property, const QJsonValue& value,
                   const UnresolvedPath& path);
    QVariant load_prop_value(model::BaseProperty* property, const QJsonValue& value,
                             bool load_objects, const UnresolvedPath& path);
    /// A new object of the class, or a plain object (with a warning) for an unknown name.
    model::Object* build_object(const QString& type_name);
    model::Object* create_object(const QString& type_name);
    void resolve();

    static QColor load_color(const QJsonValue& value);
    static QColor load_color(const QString& text);
    static bool load_2d(const QJsonValue& value, const QString& x_key, const QString& y_key,
                        QPointF& out);
    static QJsonObject fixed_asset_list(const QString& type_name, const QJsonValue& values);

    /// Objects nested deeper than this are not loaded (each level costs stack).
    static constexpr int max_depth = 256;

    ImportExport* format;
    model::Document* document;
    std::vector<std::pair<UnresolvedPath, QUuid>> unresolved;
    std::map<model::Object*, QJsonObject> deferred;
    std::vector<model::Object*> invalid;
    std::vector<std::unique_ptr<model::Object>> created;
    int document_version;

private:
    void warning(const QString& message) const;
    /// The node with uuid in the document, else in the loaded tree that holds the path's root.
    model::DocumentNode* find_node(const UnresolvedPath& path, const QUuid& uuid) const;
    void load_keyframes(model::BaseProperty* property, const QJsonObject& json);
    /// One keyframe as a file gives it, read from either tree.
    struct KeyframeData
    {
        double time = 0;
        QVariant value;
        bool has_before = false, has_after = false, has_in = false, has_out = false;
        QPointF before, after, tan_in, tan_out;
        int point_type = 0;
    };
    void add_keyframe(model::BaseProperty* property, model::AnimatableBase* animated,
                      const KeyframeData& data);
    void load_object_list(model::BaseProperty* property, QJsonArray array,
                          const UnresolvedPath& path);
    /// Loads an object list, or a sub-object of the class the file names, from json and
    /// lets go of its JSON there; false, with json as it was, for other properties.
    bool load_owned_objects(model::BaseProperty* property, QJsonObject& json,
                            const UnresolvedPath& path);

    bool load_prop(model::BaseProperty* property, JsonTree& tree, JsonTree::Node& value,
                   const UnresolvedPath& path);
    QVariant load_prop_value(model::BaseProperty* property, JsonTree& tree,
                             const JsonTree::Node& value, bool load_objects,
                             const UnresolvedPath& path);
    void load_keyframes(model::BaseProperty* property, JsonTree& tree, const JsonTree::Node& json);
    static bool load_2d(JsonTree& tree, const JsonTree::Node* value, QPointF& out);
    void load_object_list(model::BaseProperty* property, JsonTree& tree,
                          const JsonTree::Node& array, const UnresolvedPath& path);
    bool load_owned_objects(model::BaseProperty* property, JsonTree& tree, JsonTree::Node& value,
                            const UnresolvedPath& path);
    /// The "__type__" of an object in the tree, empty when it has none.
    QString json_type(JsonTree& tree, const JsonTree::Node& json) const;
    /// Whether the object's "__type__" is name.
    bool has_type(JsonTree& tree, const JsonTree::Node& json, const QString& name) const;

    /// For each property of the object, the number of its name in the tree: kept per class
    /// (property names are literals shared by the instances), made again for an object whose
    /// names differ from its class's.
    const std::vector<quint32>& property_keys(JsonTree& tree, model::Object* object,
                                              std::vector<quint32>& scratch);

    /// The object's type_name, made once per class.
    const QString& type_name(model::Object* object);

    int depth = 0;
    std::unordered_map<const QMetaObject*, QString> type_names;
    struct ClassKeys
    {
        std::vector<std::pair<const QChar*, qsizetype>> names;
        std::vector<quint32> keys;
    };
    const JsonTree* keys_tree = nullptr;
    quint32 type_key_id = JsonTree::Node::no_key;
    std::unordered_map<const QMetaObject*, ClassKeys> class_keys;
};

} // namespace kelvane::io::kelvane::detail
