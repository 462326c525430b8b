/*
 * Converts selected nodes to a clipboard JSON array, and on paste builds a fresh document from
 * such an array. When copying, one pass marks the nodes of the selected subtrees as known, a
 * second follows their references, and the nodes found outside the subtrees go in front of the
 * selection. When pasting, an element is built from its "__type__", cloned into the list that
 * suits its class, and only then filled from its JSON. References stay open until the whole array
 * is loaded, so an element may refer to one that comes later.
 */
#include "editor/core/io/native/kelvane_mime.hpp"

#include <map>
#include <set>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonParseError>
#include <QUuid>

#include "editor/app/log/log.hpp"
#include "editor/core/io/base.hpp"
#include "editor/core/io/native/import_state.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/factory.hpp"
#include "editor/core/model/object_list_property.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/core/model/visitor.hpp"

namespace kelvane::io::kelvane {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("KelvaneFormat", text);
}

/// Collects the nodes that copied nodes reference, transitively, except layer parents.
class GetDeps : public model::Visitor
{
public:
    // Nodes that need no new entry in dependencies: the copied subtrees, put in by CollectTree
    // before the first visit, and targets already followed.
    std::set<model::DocumentNode*> known;
    // Keyed by uuid text, so one set of dependencies comes out in the same order however it was
    // found.
    std::map<QString, model::DocumentNode*> dependencies;

    // Walks a chain of references to its end: if copied node A refers to B and B refers to C, both
    // B and C land in dependencies.
    void follow(model::DocumentNode* node)
    {
        for ( model::BaseProperty* property : node->properties() )
        {
            if ( property->traits().type != model::PropertyTraits::Reference )
                continue;
            if ( property->name() == QLatin1String("parent") )
                continue;
            auto reference = dynamic_cast<model::ReferencePropertyBase*>(property);
            model::DocumentNode* target = reference ? reference->get_ref() : nullptr;
            if ( !target || known.count(target) )
                continue;
            // Marked before the recursion: two nodes that refer to each other would otherwise
            // follow each other without end.
            known.insert(target);
            dependencies[target->uuid.get().toString()] = target;
            follow(target);
        }
    }

protected:
    void on_visit(model::DocumentNode* node) override { follow(node); }
};

/// Every node of the copied subtrees: references between them need no copy of their own.
class CollectTree : public model::Visitor
{
public:
    explicit CollectTree(std::set<model::DocumentNode*>& nodes) : nodes(nodes) {}

protected:
    void on_visit(model::DocumentNode* node) override { nodes.insert(node); }

private:
    std::set<model::DocumentNode*>& nodes;
};

/// The uuids that pasted pre-composition layers show, found anywhere in the pasted data:
/// such compositions are pasted as compositions of their own, not as the paste's values.
void collect_shown_compositions(const QJsonValue& value, std::set<QString>& uuids, int depth = 0)
{
    if ( depth > 256 )
        return;
    if ( value.isArray() )
    {
        for ( const QJsonValue& element : value.toArray() )
            collect_shown_compositions(element, uuids, depth + 1);
        return;
    }
    if ( !value.isObject() )
        return;
    QJsonObject object = value.toObject();
    if ( object[QStringLiteral("__type__")].toString() == QLatin1String("PreCompLayer") )
    {
        // This uuid and the one it is later compared with both pass through QUuid, so text without
        // braces or in capitals still matches.
        QString shown = object[QStringLiteral("composition")].toString();
        if ( !shown.isEmpty() )
            uuids.insert(QUuid::fromString(shown).toString());
    }
    for ( auto it = object.begin(); it != object.end(); ++it )
        if ( it->isArray() || it->isObject() )
            collect_shown_compositions(*it, uuids, depth + 1);
}

/// Appends a pasted asset to the list named key of the paste's assets; false when there is none.
bool place_asset(model::Document* document, const QString& key, model::Object* object,
                 model::Object*& placed)
{
    // The callers look at placed rather than at the result; without a list it stays null.
    auto list = asset_list(document, key);
    if ( !list )
        return false;
    placed = list->insert_clone(object, -1);
    return placed != nullptr;
}

} // namespace

QString KelvaneMime::name() const
{
    return tr("Kelvane Animation");
}

QJsonDocument KelvaneMime::serialize_json(const std::vector<model::DocumentNode*>& nodes)
{
    QJsonArray array;
    GetDeps deps;
    CollectTree tree(deps.known);
    // This pass fills deps.known by reference and must finish for all nodes first: a reference
    // from the first node into the subtree of the second has to find its target known, or that
    // target would be written twice.
    for ( model::DocumentNode* node : nodes )
        tree.visit(node, false);
    for ( model::DocumentNode* node : nodes )
    {
        deps.visit(node, false);
        array.push_back(KelvaneFormat::to_json(static_cast<model::Object*>(node)));
    }
    // The map runs in ascending uuid order and each entry is prepended, so dependencies A and B,
    // in that order, and a selection S give [B, A, S].
    for ( const auto& [uuid, node] : deps.dependencies )
        array.prepend(KelvaneFormat::to_json(static_cast<model::Object*>(node)));
    return QJsonDocument(array);
}

QByteArray KelvaneMime::serialize(const std::vector<model::DocumentNode*>& nodes) const
{
    return serialize_json(nodes).toJson(QJsonDocument::Compact);
}

mime::DeserializedData KelvaneMime::deserialize(const QByteArray& data) const
{
    QJsonParseError parse_error;
    QJsonDocument json = QJsonDocument::fromJson(data, &parse_error);
    // Text that does not parse, or whose top level is not an array, ends the paste with a warning
    // and empty data; a single unusable element further down is only skipped.
    if ( parse_error.error != QJsonParseError::NoError )
    {
        message(tr("Could not parse JSON: %1").arg(parse_error.errorString()), app::log::Warning);
        return {};
    }
    if ( !json.isArray() )
    {
        message(tr("No JSON object found"), app::log::Warning);
        return {};
    }

    mime::DeserializedData out;
    out.initialize_data();
    model::Document* document = out.document.get();
    // The array carries no format version, so its objects are taken to be of the current one.
    detail::ImportState state(nullptr, document, KelvaneFormat::format_version);
    std::set<QString> shown_compositions;
    collect_shown_compositions(json.array(), shown_compositions);

    for ( const QJsonValue& element : json.array() )
    {
        if ( !element.isObject() )
            continue;
        QJsonObject object_json = element.toObject();
        // Serves to find out the class and as the source of the clone, and is freed at the end of
        // this turn. The JSON is therefore loaded into placed, the clone that the document holds.
        std::unique_ptr<model::Object> object(model::Factory::static_build(
            object_json[QStringLiteral("__type__")].toString(), document));
        if ( !object )
            continue;

        model::Object* placed = nullptr;
        if ( qobject_cast<model::ShapeElement*>(object.get()) )
        {
            placed = out.main->shapes.insert_clone(object.get(), -1);
        }
        else if ( qobject_cast<model::Composition*>(object.get()) &&
                  shown_compositions.count(
                      QUuid::fromString(object_json[QStringLiteral("uuid")].toString())
                          .toString()) )
        {
            // A composition that a pasted layer shows comes along as a composition of the paste.
            place_asset(document, QStringLiteral("compositions"), object.get(), placed);
        }
        else if ( qobject_cast<model::Composition*>(object.get()) )
        {
            // A referenced composition: its values go to the paste's own composition, which keeps
            // its identity, so nothing pasted can end up inside the composition it refers to.
            // They are loaded straight into it: references found on the way are resolved at the
            // end, against objects that still exist then.
            QJsonObject copy = object_json;
            state.version_fixup(copy);
            copy.remove(QStringLiteral("uuid"));
            copy.remove(QStringLiteral("shapes"));
            state.do_load_object(out.main, copy, detail::ImportState::UnresolvedPath(out.main));
            continue;
        }
        else
        {
            static const std::vector<std::pair<const char*, QString>> asset_kinds = {
                {"NamedColor", QStringLiteral("colors")},
                {"Bitmap", QStringLiteral("images")},
                {"Gradient", QStringLiteral("gradients")},
                {"GradientColors", QStringLiteral("gradient_colors")},
            };
            // inherits() compares whole class names along the base classes, so a GradientColors
            // object does not count as a Gradient just because the names begin alike.
            for ( const auto& [type, key] : asset_kinds )
                if ( object->inherits((QByteArray("kelvane::model::") + type).constData()) )
                    place_asset(document, key, object.get(), placed);
        }

        // Still null when the class fits no case above, the document has no list for it, or the
        // insertion gave nothing. The element is reported and the rest of the paste goes on.
        if ( !placed )
        {
            app::log::Log(QStringLiteral("I/O"))
                .log(QStringLiteral("Could not deserialize ") + object->type_name(),
                     app::log::Warning);
            continue;
        }

        QJsonObject copy = object_json;
        state.version_fixup(copy);
        state.do_load_object(placed, copy, detail::ImportState::UnresolvedPath(placed));
    }

    state.resolve();
    return out;
}

} // namespace kelvane::io::kelvane
