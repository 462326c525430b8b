/*
 * Keeps an ordered list of child objects that it owns, with a template doing the typed work behind
 * an untyped base. The children change through insert, remove and move, which share one sequence:
 * a begin callback, the change to the children and to the cached value, the virtual hook, the
 * matching callback, word to the document and, last, value_changed. Cloned or handed-over objects
 * reach insert only after a class check. Time moves, stretching and transfer are passed on to each
 * child.
 */
#pragma once

#include <memory>
#include <vector>

#include <QVariantList>

#include "editor/core/model/base_property.hpp"
#include "editor/core/model/document_node.hpp"
#include "editor/core/model/property_callback.hpp"

namespace kelvane::model {

/**
 * An owned, ordered list of child objects, without the element class.
 */
class ObjectListPropertyBase : public BaseProperty
{
public:
    // The List flag is what makes Object::fit_properties pass this property by; insert fits each
    // child as it comes in instead. Visual makes Object::property_value_changed treat a change of
    // the list as a change of the picture too.
    ObjectListPropertyBase(Object* object, const QString& name)
        : BaseProperty(
              object, name,
              PropertyTraits{PropertyTraits::Object, PropertyTraits::List | PropertyTraits::Visual})
    {}

    /// Appends clones of the objects in a list value; never removes children.
    bool set_value(const QVariant& value) override;
    bool valid_value(const QVariant& value) const override;

    /// Inserts a clone of object when it is of the element class; null otherwise.
    virtual Object* insert_clone(Object* object, int index = -1) = 0;
    /// Takes the object itself into the list when it is of the list's class (null otherwise,
    /// and the object is gone): readers build straight into the document this way.
    virtual Object* insert_owned(std::unique_ptr<Object> object, int index = -1) = 0;
    virtual std::vector<DocumentNode*> valid_reference_values(bool allow_null) const = 0;
    virtual bool is_valid_reference_value(DocumentNode* node, bool allow_null) const = 0;

protected:
    // These hooks run once the children and the cached value are both updated, but before the
    // callbacks given to the constructor and before the document is told, so size() and value()
    // already show the new state.
    virtual void on_insert(int index) { (void)index; }
    virtual void on_remove(int index) { (void)index; }
    virtual void on_move(int from, int to)
    {
        (void)from;
        (void)to;
    }
};

namespace detail {

/// Tell the document of the list's holder, when both are document nodes, that a child came,
/// went or moved.
void tell_child_added(Object* holder, Object* child);
void tell_child_removed(Object* holder, Object* child);
void tell_child_moved(Object* holder, Object* child);

template <class T>
class ObjectListProperty : public ObjectListPropertyBase
{
public:
    using value_type = T;
    using ChildCallback = PropertyCallback<void, T*, int>;
    using IndexCallback = PropertyCallback<void, int>;
    using MoveBeginCallback = PropertyCallback<void, int, int>;
    using MovedCallback = PropertyCallback<void, T*, int, int>;

    // Wraps an iterator of the owning vector, so an insert, remove or move during a loop can
    // invalidate it. Dereferencing gives the child's plain pointer, not the unique_ptr, and
    // ownership stays with the list.
    class iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;

        explicit iterator(typename std::vector<std::unique_ptr<T>>::const_iterator it) : it(it) {}
        T* operator*() const { return it->get(); }
        T* operator->() const { return it->get(); }
        iterator& operator++()
        {
            ++it;
            return *this;
        }
        iterator operator++(int)
        {
            iterator copy = *this;
            ++it;
            return copy;
        }
        bool operator==(const iterator& other) const { return it == other.it; }

    private:
        typename std::vector<std::unique_ptr<T>>::const_iterator it;
    };

    ObjectListProperty(Object* object, const QString& name, ChildCallback inserted = {},
                       ChildCallback removed = {}, IndexCallback insert_begin = {},
                       IndexCallback remove_begin = {}, MoveBeginCallback move_begin = {},
                       MovedCallback moved = {})
        : ObjectListPropertyBase(object, name), inserted_callback(std::move(inserted)),
          removed_callback(std::move(removed)), insert_begin_callback(std::move(insert_begin)),
          remove_begin_callback(std::move(remove_begin)),
          move_begin_callback(std::move(move_begin)), moved_callback(std::move(moved))
    {}

    ~ObjectListProperty() override
    {
        // Children go first to last; no callbacks run during destruction.
        for ( auto& child : elements )
            child.reset();
    }

    int size() const { return int(elements.size()); }
    bool empty() const { return elements.empty(); }
    // The index must lie between 0 and size() - 1. Neither this nor at() checks it, so a -1 from
    // find_index has to be handled first.
    T* operator[](int index) const { return elements[index].get(); }
    T* at(int index) const { return elements[index].get(); }
    iterator begin() const { return iterator(elements.begin()); }
    iterator end() const { return iterator(elements.end()); }

    // Compares by identity, walking from the front. The -1 for an absent object means something
    // else to the other methods: insert takes it as "append", while remove and move do nothing
    // with it.
    int find_index(T* object) const
    {
        for ( int i = 0; i < size(); i++ )
            if ( elements[i].get() == object )
                return i;
        return -1;
    }

    // Takes ownership and returns the plain pointer, which stays valid for as long as the child
    // lives.
    T* insert(std::unique_ptr<T> child, int index = -1)
    {
        // A list never holds null; there is nothing to insert.
        if ( !child )
            return nullptr;
        // Any index outside the list means append: with 3 children, both -1 and 7 become 3. The
        // callbacks are given this corrected index, not the one passed in.
        if ( index < 0 || index >= size() )
            index = size();

        insert_begin_callback(object(), index);
        T* raw = child.get();
        raw->fit_properties();
        elements.insert(elements.begin() + index, std::move(child));
        // Stored as an Object pointer, whatever T is, because that is the type set_value converts
        // the items of a list value to. The entry does not own the child.
        value_cache.insert(index, QVariant::fromValue(static_cast<Object*>(raw)));
        // A child may have been built at another time than its owner, so it is brought to the
        // owner's time before the hook, the callbacks and the document see it.
        if ( object() )
            raw->set_time(object()->time());
        raw->added_to_list(qobject_cast<DocumentNode*>(object()));
        on_insert(index);
        inserted_callback(object(), raw, index);
        tell_child_added(object(), raw);
        value_changed();
        return raw;
    }

    // Hands the child back to the caller; dropping the result destroys it. An index out of range
    // returns null and notifies nobody.
    std::unique_ptr<T> remove(int index)
    {
        if ( index < 0 || index >= size() )
            return {};

        // Called while the child is still in its place, so a listener can look it up by index. By
        // the time removed_callback runs it has left the list, but it is kept alive by the local
        // pointer.
        remove_begin_callback(object(), index);
        std::unique_ptr<T> child = std::move(elements[index]);
        elements.erase(elements.begin() + index);
        value_cache.removeAt(index);
        child->removed_from_list();
        on_remove(index);
        removed_callback(object(), child.get(), index);
        tell_child_removed(object(), child.get());
        value_changed();
        return child;
    }

    // The target is the index the child has afterwards, not a gap between the old positions: in A
    // B C D, move(0, 2) takes A out, leaving B C D, and puts it back at 2, giving B C A D. The
    // cached list's own move counts the same way, which keeps both in step.
    void move(int from, int to)
    {
        // A target past the end means the last place. In an empty list this gives -1, which the
        // next test turns away.
        if ( to >= size() )
            to = size() - 1;
        if ( from < 0 || from >= size() || to < 0 || from == to )
            return;

        move_begin_callback(object(), from, to);
        std::unique_ptr<T> child = std::move(elements[from]);
        elements.erase(elements.begin() + from);
        elements.insert(elements.begin() + to, std::move(child));
        value_cache.move(from, to);
        on_move(from, to);
        moved_callback(object(), elements[to].get(), from, to);
        tell_child_moved(object(), elements[to].get());
        value_changed();
    }

    Object* insert_owned(std::unique_ptr<Object> object, int index = -1) override
    {
        T* typed = qobject_cast<T*>(object.get());
        if ( !typed )
            return nullptr;
        // Given up only after the cast has succeeded; until then the untyped pointer still owns
        // the object and destroys it when null is returned.
        object.release();
        return insert(std::unique_ptr<T>(typed), index);
    }

    Object* insert_clone(Object* source, int index = -1) override
    {
        if ( !source )
            return nullptr;
        std::unique_ptr<Object> clone = source->clone_impl();
        // The class is checked on the clone, not on the source: a class whose clone_impl builds a
        // mere base object is refused here, and that clone is destroyed.
        T* typed = qobject_cast<T*>(clone.get());
        if ( !typed )
            return nullptr;
        clone.release();
        return insert(std::unique_ptr<T>(typed), index);
    }

    QVariant value() const override
    {
        // Shared, so reporting each change of a long list does not rebuild the whole list.
        return value_cache;
    }

    void set_time(FrameTime time) override
    {
        for ( const auto& child : elements )
            child->set_time(time);
    }

    void stretch_time(double multiplier) override
    {
        for ( const auto& child : elements )
            child->stretch_time(multiplier);
    }

    // Each child passes the new document on to its own properties, so the whole subtree below the
    // list follows.
    void transfer(Document* document) override
    {
        for ( const auto& child : elements )
            child->transfer(document);
    }

    // The null entry, when allowed, comes first. T has to derive from DocumentNode for its
    // pointers to fit here.
    std::vector<DocumentNode*> valid_reference_values(bool allow_null) const override
    {
        std::vector<DocumentNode*> nodes;
        if ( allow_null )
            nodes.push_back(nullptr);
        for ( const auto& child : elements )
            nodes.push_back(child.get());
        return nodes;
    }

    // Accepts the same nodes as valid_reference_values without building the list. Only direct
    // children count, not nodes nested deeper.
    bool is_valid_reference_value(DocumentNode* node, bool allow_null) const override
    {
        if ( !node )
            return allow_null;
        for ( const auto& child : elements )
            if ( child.get() == node )
                return true;
        return false;
    }

private:
    // Owns the children; the index of a child here is the index that callbacks and hooks report.
    std::vector<std::unique_ptr<T>> elements;
    /// The children as Object pointers, in list order, kept in step with elements.
    QVariantList value_cache;
    ChildCallback inserted_callback;
    ChildCallback removed_callback;
    // The begin callbacks run before anything has changed, the inserted, removed and moved ones
    // after.
    IndexCallback insert_begin_callback;
    IndexCallback remove_begin_callback;
    MoveBeginCallback move_begin_callback;
    MovedCallback moved_callback;
};

} // namespace detail

/**
 * The list property model classes declare; element classes with extra list behaviour
 * (shapes) specialise it.
 */
template <class T>
class ObjectListProperty : public detail::ObjectListProperty<T>
{
public:
    using detail::ObjectListProperty<T>::ObjectListProperty;
};

} // namespace kelvane::model
