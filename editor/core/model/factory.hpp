#pragma once

#include <atomic>
#include <memory>
#include <unordered_map>

#include <QString>

#include "editor/core/model/object.hpp"

namespace kelvane::model {

namespace detail {

/**
 * A registry from class name to a builder of that class, over a base class and the
 * constructor arguments every registered class takes.
 */
template <class BaseType, class... Args>
class InternalFactory
{
public:
    class Builder
    {
    public:
        class Holder
        {
        public:
            virtual ~Holder() = default;
            virtual BaseType* construct(Args... args) const = 0;
        };

        template <class T>
        class ConcreteHolder : public Holder
        {
        public:
            BaseType* construct(Args... args) const override
            {
                // Every object of a class has the properties the last one had: the registry
                // takes its room at once rather than growing into it property by property.
                Object::expect_properties(property_count.load(std::memory_order_relaxed));
                T* built = new T(args...);
                property_count.store(built->properties().size(), std::memory_order_relaxed);
                return built;
            }

        private:
            mutable std::atomic<std::size_t> property_count = 0;
        };

        explicit Builder(std::unique_ptr<Holder> holder) : holder(std::move(holder)) {}
        BaseType* construct(Args... args) const { return holder->construct(args...); }

    private:
        std::unique_ptr<Holder> holder;
    };

    /// Registers T under its class name without namespace; the first registration of a name wins.
    template <class T>
    bool register_class()
    {
        auto holder = std::make_unique<typename Builder::template ConcreteHolder<T>>();
        QString key = naked_type_name(&T::staticMetaObject);
        if ( !builders.count(key) )
            builders.emplace(std::move(key), Builder(std::move(holder)));
        return true;
    }

    /// A new object of the class registered under name, or null.
    BaseType* build(const QString& name, Args... args) const
    {
        auto it = builders.find(name);
        if ( it == builders.end() )
            return nullptr;
        return it->second.construct(args...);
    }

private:
    std::unordered_map<QString, Builder> builders;
};

} // namespace detail

/**
 * The model factory: builds any registered model class from its type name.
 */
class Factory : public detail::InternalFactory<Object, Document*>
{
public:
    static Factory& instance();

    /// A new object of the class registered under name for document, owned by the caller; null when unknown.
    static Object* static_build(const QString& name, Document* document);

private:
    Factory() = default;
};

} // namespace kelvane::model
