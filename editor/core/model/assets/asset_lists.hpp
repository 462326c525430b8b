/*
 * Declares the lists that own a document's assets, one class per kind, over a shared template. The
 * template connects an ObjectListProperty to the tree signals of DocumentNode: the property gets
 * the begin signals and both move signals directly, while two virtual hooks emit the end signals
 * once the asset is attached or detached. Lists with signals of their own or a graph to maintain
 * override these hooks and must repeat the base steps. Curated assets leave their list through an
 * undoable command.
 */
#pragma once

#include <QIcon>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/comp_graph.hpp"
#include "editor/core/model/assets/embedded_font.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::model {

/**
 * An ordered list of assets of one class under the assets root; the list owns them, and
 * taking one out of the list leaves its users pointing at nothing until it comes back.
 */
template <class T, class Derived>
class AssetListBase : public DocumentNode
{
public:
    // The hooks are virtual, so calling them through these pointers reaches the override: adding a
    // color runs NamedColorList::on_added although the base is named here.
    ObjectListProperty<T> values{this,
                                 QStringLiteral("values"),
                                 &AssetListBase::on_added,
                                 &AssetListBase::on_removed,
                                 &DocumentNode::docnode_child_add_begin,
                                 &DocumentNode::docnode_child_remove_begin,
                                 &DocumentNode::docnode_child_move_begin,
                                 &DocumentNode::docnode_child_move_end};

    explicit AssetListBase(Document* document) : DocumentNode(document) {}

    // The parent is looked up through the document at each call, so there is no stored pointer to
    // update when the list is transferred to another document.
    DocumentNode* docnode_parent() const override { return detail::defs(this->document()); }
    int docnode_child_count() const override { return values.size(); }
    DocumentNode* docnode_child(int index) const override { return values[index]; }
    int docnode_child_index(DocumentNode* node) const override
    {
        // Compares by identity, not by content; a node that is not in this list gives -1.
        for ( int i = 0; i < values.size(); i++ )
            if ( values[i] == node )
                return i;
        return -1;
    }
    QIcon instance_icon() const override { return this->tree_icon(); }

    // Serves the values property that KELVANE_ASSET_LIST declares. The variants hold plain
    // pointers, and the assets remain owned by the list.
    QVariantList get_values() const
    {
        QVariantList list;
        for ( T* value : values )
            list.push_back(QVariant::fromValue(value));
        return list;
    }

protected:
    virtual void on_added(T* object, int position)
    {
        // Attaching comes before the signal, so receivers find the asset ready for use.
        object->attach();
        emit this->docnode_child_add_end(object, position);
    }

    virtual void on_removed(T* object, int position)
    {
        // The asset has left the list but still exists here; position is the place it had.
        object->detach();
        emit this->docnode_child_remove_end(object, position);
    }
};

// Qt's moc does not support class templates with Q_OBJECT, so each concrete list brings its own
// meta-object parts through this macro. It ends in a private section, so whatever follows in the
// class needs its own access specifier.
#define KELVANE_ASSET_LIST(cls, element)                                                           \
    Q_OBJECT                                                                                       \
    Q_PROPERTY(QVariantList values READ get_values)                                                \
    Q_CLASSINFO("values", "property list " #element)                                               \
    KELVANE_OBJECT(cls)                                                                            \
public:                                                                                            \
    explicit cls(Document* document) : AssetListBase(document) {}                                  \
    QIcon tree_icon() const override;                                                              \
    QString type_name_human() const override;                                                      \
                                                                                                   \
private:

class NamedColorList : public AssetListBase<NamedColor, NamedColorList>
{
    KELVANE_ASSET_LIST(NamedColorList, NamedColor)

signals:
    // Parameter types are spelled out in full because moc records their names as written.
    void color_changed(int position, kelvane::model::NamedColor* color);
    void color_added(int position, kelvane::model::NamedColor* color);
    void color_removed(int position, kelvane::model::NamedColor* color);

protected:
    void on_added(NamedColor* color, int position) override;
    void on_removed(NamedColor* color, int position) override;
};

class BitmapList : public AssetListBase<Bitmap, BitmapList>
{
    KELVANE_ASSET_LIST(BitmapList, Bitmap)
};

class GradientColorsList : public AssetListBase<GradientColors, GradientColorsList>
{
    KELVANE_ASSET_LIST(GradientColorsList, GradientColors)
};

class GradientList : public AssetListBase<Gradient, GradientList>
{
    KELVANE_ASSET_LIST(GradientList, Gradient)
};

class CompositionList : public AssetListBase<Composition, CompositionList>
{
    KELVANE_ASSET_LIST(CompositionList, Composition)

public:
    /// The document's composition graph, over the compositions of this list.
    CompGraph graph;

signals:
    void precomp_added(kelvane::model::Composition* obj, int position);

protected:
    // Besides the base steps, these keep graph in line with the contents of the list.
    void on_added(Composition* comp, int position) override;
    void on_removed(Composition* comp, int position) override;
};

class FontList : public AssetListBase<EmbeddedFont, FontList>
{
    KELVANE_ASSET_LIST(FontList, EmbeddedFont)

signals:
    void font_added(kelvane::model::EmbeddedFont* font);

protected:
    // Only adding has an extra signal; removal goes through the base hook.
    void on_added(EmbeddedFont* font, int position) override;
};

namespace detail {

/// Removal of an asset from a list the user curates, when asked to and nothing uses it.
template <class T>
bool remove_curated_asset(T* asset, bool clean_lists, model::ObjectListProperty<T>& list)
{
    // With clean_lists false even an unused asset stays, and nothing is pushed.
    if ( !clean_lists || !asset->users().empty() )
        return false;
    asset->document()->push_command(new command::RemoveObject<T>(asset, &list));
    return true;
}

} // namespace detail

} // namespace kelvane::model
