#pragma once

#include <vector>

#include "editor/core/model/base_property.hpp"
#include "editor/core/model/document_node.hpp"
#include "editor/core/model/property_callback.hpp"
#include "editor/core/model/variant_cast.hpp"

namespace kelvane::model {

/**
 * A non-owning link from the owner to a document node. The referenced node records the
 * property among its users, so that it can clear and restore the link.
 */
class ReferencePropertyBase : public BaseProperty
{
    Q_GADGET

public:
    using ValidOptions = PropertyCallback<std::vector<DocumentNode*>>;
    using IsValidOption = PropertyCallback<bool, DocumentNode*>;

    ReferencePropertyBase(Object* object, const QString& name, ValidOptions valid_options,
                          IsValidOption is_valid_option);
    ~ReferencePropertyBase() override;

    virtual bool set_ref(DocumentNode* node) = 0;
    virtual DocumentNode* get_ref() const = 0;

    std::vector<DocumentNode*> valid_options() const;
    bool is_valid_option(DocumentNode* node) const;

    bool valid_value(const QVariant& value) const override;
    void transfer(Document* document) override;
    void set_time(FrameTime) override {}
    bool follows_time() const override { return false; }

    /// Called by a node that is being destroyed while this property is among its users.
    void node_destroyed(DocumentNode* node);

protected:
    /// Reads a variant as a node pointer: null when it holds none.
    static DocumentNode* node_from_variant(const QVariant& value);
    /// Registration bookkeeping around a change of target from old_node to new_node.
    void change_registration(DocumentNode* old_node, DocumentNode* new_node);
    virtual void clear_target() = 0;

private:
    ValidOptions valid_options_;
    IsValidOption is_valid_option_;
    /// Nodes whose users hold this property (a detached node keeps it while the target is null).
    std::vector<DocumentNode*> registered_with_;
};

namespace detail {
/// Whether the variant holds a null pointer (of an object class or nullptr_t).
bool variant_is_null_pointer(const QVariant& value);
} // namespace detail

template <class T>
class ReferenceProperty : public ReferencePropertyBase
{
public:
    using Emitter = PropertyCallback<void, T*, T*>;

    ReferenceProperty(Object* object, const QString& name, ValidOptions valid_options = {},
                      IsValidOption is_valid_option = {}, Emitter emitter = {})
        : ReferencePropertyBase(object, name, std::move(valid_options), std::move(is_valid_option)),
          emitter_(std::move(emitter))
    {}

    ~ReferenceProperty() override = default;

    T* get() const { return target_; }

    bool set(T* node)
    {
        if ( !is_valid_option(node) )
            return false;
        return change(node);
    }

    bool set_ref(DocumentNode* node) override
    {
        if ( !node )
            return change(nullptr);
        T* typed = qobject_cast<T*>(node);
        if ( !typed || !is_valid_option(node) )
            return false;
        return change(typed);
    }

    DocumentNode* get_ref() const override { return target_; }

    QVariant value() const override
    {
        if ( !target_ )
            return {};
        return QVariant::fromValue(target_);
    }

    bool set_value(const QVariant& value) override
    {
        if ( !value.isValid() || detail::variant_is_null_pointer(value) )
        {
            if ( !is_valid_option(nullptr) )
                return false;
            return change(nullptr);
        }

        auto converted = detail::variant_cast<T*>(value);
        if ( !converted )
            return false;
        T* node = *converted;
        if ( !is_valid_option(node) )
            return false;
        return change(node);
    }

protected:
    void clear_target() override { target_ = nullptr; }

private:
    bool change(T* node)
    {
        T* old = target_;
        target_ = node;
        value_changed();
        change_registration(old, node);
        emitter_(object(), target_, old);
        return true;
    }

    T* target_ = nullptr;
    Emitter emitter_;
};

} // namespace kelvane::model
