/*
 * Gives the document tree its common base: concrete nodes supply access to their children by count
 * and index, and the walks and searches here are built on that alone. ChildRange turns the index
 * access into range-for loops, and the docnode_find templates recurse over it depth first, using
 * qobject_cast to pick nodes of the wanted class. The find_by functions fix the class to
 * DocumentNode so that the searches can be invoked through Qt's meta-object system.
 */
#pragma once

#include <iterator>
#include <memory>
#include <unordered_set>
#include <vector>

#include <QIcon>
#include <QUuid>
#include <QVariantList>

#include "editor/core/model/object.hpp"
#include "editor/core/model/property.hpp"

namespace kelvane::model {

class ReferencePropertyBase;

/**
 * Base of every object in a document's tree: a uuid, a user-visible name kept in the
 * document's name index, a tree parent, the child interface walkers use, and the set of
 * reference properties ("users") that point at the node.
 */
class DocumentNode : public Object
{
    Q_OBJECT

    Q_PROPERTY(QUuid uuid READ get_uuid)
    Q_CLASSINFO("uuid", "property QUuid")
    Q_PROPERTY(QString name READ get_name WRITE set_name)
    Q_CLASSINFO("name", "property QString")

protected:
    class Private;
    /// First among the members, on the object's first cache line: changes told while a
    /// document moves in time reach the private data of thousands of nodes.
    std::unique_ptr<Private> d;

public:
    Property<QUuid> uuid;
    // Changes are reported to on_name_changed, which keeps the document's name index up to date.
    Property<QString> name;

    QUuid get_uuid() const { return uuid.get(); }
    QString get_name() const { return name.get(); }
    // Writing the Qt property lands here, so a rename made through the meta-object system is an
    // undoable change.
    void set_name(const QString& value) { name.set_undoable(value, true); }

protected:
    // Lets a subclass hand in its own extension of Private. It must not be null, since the methods
    // use d without checking it.
    DocumentNode(Document* document, std::unique_ptr<Private> d);

public:
    explicit DocumentNode(Document* document);
    // Defined in the source file, where Private is complete, as unique_ptr needs in order to
    // delete it.
    ~DocumentNode() override;

    /// Iterable range over a node's children, as pointers of class T.
    template <class T = DocumentNode>
    class ChildRange
    {
    public:
        // Holds a position, not a child, and asks the node again at each dereference. A range-for
        // loop reads the end only once, so the list must not change inside it: with three
        // children, removing one during the first step still leads the loop to ask for index 2 of
        // a list of two.
        class iterator
        {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = T*;
            using difference_type = int;
            using pointer = T**;
            using reference = T*;

            iterator(const DocumentNode* node, int index) : node(node), index(index) {}
            // The cast is unchecked: use a T other than DocumentNode only where every child of the
            // node is known to be a T.
            T* operator*() const { return static_cast<T*>(node->docnode_child(index)); }
            iterator& operator++()
            {
                ++index;
                return *this;
            }
            iterator operator++(int)
            {
                iterator copy = *this;
                ++index;
                return copy;
            }
            bool operator==(const iterator& other) const
            {
                return index == other.index && node == other.node;
            }

        private:
            const DocumentNode* node;
            int index;
        };

        explicit ChildRange(const DocumentNode* node) : node(node) {}
        iterator begin() const { return {node, 0}; }
        // A node without children gives an end at index 0, equal to begin, so the loop body never
        // runs.
        iterator end() const { return {node, node->docnode_child_count()}; }
        int size() const { return node->docnode_child_count(); }

    private:
        const DocumentNode* node;
    };

    // The range only borrows the node, which must outlive it.
    template <class T = DocumentNode>
    ChildRange<T> docnode_children() const
    {
        return ChildRange<T>(this);
    }

    QString object_name() const override;

    virtual QIcon tree_icon() const = 0;
    // Upward walks such as is_descendant_of follow this until it returns null, so an override must
    // not lead back into a cycle.
    virtual DocumentNode* docnode_parent() const;
    /// Whether this node is a VisualNode: walks over the tree ask it of every node, where a
    /// cast would climb the meta-objects.
    virtual bool docnode_is_visual() const { return false; }
    virtual int docnode_child_count() const = 0;
    // ChildRange calls this for each index from 0 to docnode_child_count() - 1, so the two
    // overrides have to agree.
    virtual DocumentNode* docnode_child(int index) const = 0;
    virtual int docnode_child_index(DocumentNode* child) const = 0;
    virtual QIcon instance_icon() const = 0;

    // Records the parent and counts the name, but does not put the node into any list: that is
    // left to the caller. The same holds for removed_from_list, which takes it out of none.
    void added_to_list(DocumentNode* new_parent);
    void removed_from_list();

    void recursive_rename();
    void refresh_uuid();

    void add_user(ReferencePropertyBase* user);
    void remove_user(ReferencePropertyBase* user);
    const std::unordered_set<ReferencePropertyBase*>& users() const;
    void attach();
    void detach();

    /// Takes a destroyed reference property out of the users, without notifications.
    void forget_user(ReferencePropertyBase* user);

    bool is_descendant_of(const DocumentNode* other) const;
    bool docnode_is_instance(const QString& type_name) const;

    // Returns the first match, a parent before its children. A node with the right name but
    // another class does not end the search, which goes on below it.
    template <class T = DocumentNode>
    T* docnode_find_by_name(const QString& name_to_find) const
    {
        if ( name.get() == name_to_find )
            if ( T* self = qobject_cast<T*>(const_cast<DocumentNode*>(this)) )
                return self;
        for ( DocumentNode* child : docnode_children() )
            if ( T* found = child->docnode_find_by_name<T>(name_to_find) )
                return found;
        return nullptr;
    }

    template <class T = DocumentNode>
    T* docnode_find_by_uuid(const QUuid& uuid_to_find) const
    {
        if ( uuid.get() == uuid_to_find )
            if ( T* self = qobject_cast<T*>(const_cast<DocumentNode*>(this)) )
                return self;
        for ( DocumentNode* child : docnode_children() )
            if ( T* found = child->docnode_find_by_uuid<T>(uuid_to_find) )
                return found;
        return nullptr;
    }

    // Appends without clearing, so one vector can gather several searches. A node must match both
    // the type name and T; an empty type name leaves T as the only filter.
    template <class T = DocumentNode>
    void docnode_find_impl(const QString& type_name, std::vector<T*>& results) const
    {
        if ( type_name.isEmpty() || docnode_is_instance(type_name) )
            if ( T* self = qobject_cast<T*>(const_cast<DocumentNode*>(this)) )
                results.push_back(self);
        for ( DocumentNode* child : docnode_children() )
            child->docnode_find_impl<T>(type_name, results);
    }

    Q_INVOKABLE kelvane::model::DocumentNode* find_by_name(const QString& name) const;
    Q_INVOKABLE kelvane::model::DocumentNode* find_by_uuid(const QUuid& uuid) const;
    Q_INVOKABLE QVariantList find_by_type_name(const QString& type_name) const;

signals:
    void docnode_child_add_begin(int row);
    void docnode_child_add_end(kelvane::model::DocumentNode* node, int row);
    void docnode_child_remove_begin(int row);
    void docnode_child_remove_end(kelvane::model::DocumentNode* node, int row);
    void docnode_child_move_begin(int from, int to);
    void docnode_child_move_end(kelvane::model::DocumentNode* node, int from, int to);
    void name_changed(const QString& name);
    // Raised by add_user and remove_user even if the set stayed the same, but not by forget_user,
    // nor by either of the two while attach or detach is running.
    void users_changed();

protected:
    // Called once the stored parent and the name index are up to date. On removal new_parent is
    // null, and the removed signal follows after this returns.
    virtual void on_parent_changed(DocumentNode* old_parent, DocumentNode* new_parent);
    virtual void on_graphics_changed();

    // Does nothing when both names are equal; otherwise name_changed goes out after the index is
    // updated, so a receiver asking for a best name gets a current answer.
    void on_name_changed(const QString& new_name, const QString& old_name);
};

} // namespace kelvane::model
