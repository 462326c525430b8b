/*
 * Holds plain values that do not follow time, with a variant that also offers suggested values.
 * Typed writes enter through set, and generic ones are converted first and then join the same
 * path, so both are validated, stored and announced alike. The storage template takes its base
 * class as a parameter, which lets the plain and the option-list property share it.
 */
#pragma once

#include <utility>

#include <QList>
#include <QVariantList>

#include "editor/core/model/base_property.hpp"
#include "editor/core/model/property_callback.hpp"
#include "editor/core/model/variant_cast.hpp"

namespace kelvane::model {

/**
 * A value property whose editors are offered a list of suggested values.
 */
class OptionListPropertyBase : public BaseProperty
{
    Q_GADGET

public:
    // Bits to be combined: a value of 3 means both AnyValue and FontFamily.
    enum OptionFlags
    {
        NoOptionFlags = 0,
        AnyValue = 1,   ///< editors also accept values that are not offered
        FontFamily = 2, ///< the options are font families
    };

    OptionListPropertyBase(Object* object, const QString& name, PropertyTraits traits,
                           int option_flags)
        : BaseProperty(object, name, traits), option_flags_(option_flags)
    {}

    int option_flags() const { return option_flags_; }

    // Suggestions only: the write path consults the validator, not this list, so a value that is
    // not offered can still be stored.
    virtual QVariantList value_options() const = 0;

private:
    int option_flags_;
};

namespace detail {

/**
 * Holds one plain value of type T and runs the write sequence:
 * validate, store, notify the owner, call the emitter with new and old value.
 */
template <class Base, class T>
class PropertyTemplate : public Base
{
public:
    using value_type = T;
    using Emitter = PropertyCallback<void, T, T>;
    using Validator = PropertyCallback<bool, T>;

    template <class... BaseArgs>
    PropertyTemplate(Object* object, const QString& name, T default_value, Emitter emitter,
                     Validator validator, PropertyTraits traits, BaseArgs&&... base_args)
        : Base(object, name, traits, std::forward<BaseArgs>(base_args)...),
          value_(std::move(default_value)), emitter_(std::move(emitter)),
          validator_(std::move(validator))
    {}

    const T& get() const { return value_; }

    // Returns false, with nothing stored or announced, when a validator refuses the value. There
    // is no test for equality, so writing the value already held notifies again.
    bool set(T v)
    {
        if ( validator_ && !validator_(this->object(), v) )
            return false;
        // After the swap v holds the old value, which the emitter needs. With 3 stored, set(5)
        // leaves 5 in value_ and 3 in v, and the emitter is called with 5 and 3, after
        // value_changed.
        std::swap(value_, v);
        this->value_changed();
        if ( emitter_ )
            emitter_(this->object(), value_, v);
        return true;
    }

    QVariant value() const override { return QVariant::fromValue(value_); }

    bool set_value(const QVariant& v) override
    {
        // A value that does not convert to T is refused before the validator is asked.
        if ( auto converted = variant_cast<T>(v) )
            return set(std::move(*converted));
        return false;
    }

    // Makes the same two checks as set_value, conversion and then validator, but stores nothing. A
    // validator may therefore run without a write following it, and should have no side effects.
    bool valid_value(const QVariant& v) const override
    {
        auto converted = variant_cast<T>(v);
        if ( !converted )
            return false;
        return !validator_ || validator_(this->object(), *converted);
    }

    void set_time(FrameTime) override {}
    // Lets Object::set_time leave this property out of the list it walks at each move in time; the
    // value is the same at every frame.
    bool follows_time() const override { return false; }

private:
    T value_;
    Emitter emitter_;
    Validator validator_;
};

} // namespace detail

/**
 * A plain, non-animated value of type T.
 */
template <class T>
class Property : public detail::PropertyTemplate<BaseProperty, T>
{
    using Parent = detail::PropertyTemplate<BaseProperty, T>;

public:
    Property(Object* object, const QString& name, T default_value = T(),
             typename Parent::Emitter emitter = {}, typename Parent::Validator validator = {},
             std::uint32_t flags = PropertyTraits::NoFlags)
        : Parent(object, name, std::move(default_value), std::move(emitter), std::move(validator),
                 PropertyTraits{PropertyTraits::get_type<T>(), flags})
    {}
};

/**
 * A value property of T with suggested values of List taken from the owner.
 */
template <class T, class List>
class OptionListProperty : public detail::PropertyTemplate<OptionListPropertyBase, T>
{
    using Parent = detail::PropertyTemplate<OptionListPropertyBase, T>;

public:
    using OptionsSource = PropertyCallback<List>;

    // The OptionList flag is added to whatever flags the caller passes, so the property's traits
    // show that it has options.
    OptionListProperty(Object* object, const QString& name, T default_value = T(),
                       typename Parent::Emitter emitter = {},
                       typename Parent::Validator validator = {}, OptionsSource options = {},
                       int option_flags = OptionListPropertyBase::NoOptionFlags,
                       std::uint32_t flags = PropertyTraits::NoFlags)
        : Parent(object, name, std::move(default_value), std::move(emitter), std::move(validator),
                 PropertyTraits{PropertyTraits::get_type<T>(), flags | PropertyTraits::OptionList},
                 option_flags),
          options_(std::move(options))
    {}

    // Asks the owner anew at each call and keeps no copy, so the options can depend on the owner's
    // current state. Each one is wrapped in a QVariant, in the order the source gives.
    QVariantList value_options() const override
    {
        QVariantList result;
        for ( const auto& option : options_(this->object()) )
            result.push_back(QVariant::fromValue(option));
        return result;
    }

private:
    OptionsSource options_;
};

} // namespace kelvane::model
