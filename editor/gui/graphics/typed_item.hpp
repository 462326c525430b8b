#pragma once

namespace kelvane::gui::graphics {

/// A graphics item class whose type() is Type, so scene code can recognise it by number.
template <int Type, class Base>
class TypedItem : public Base
{
public:
    using Base::Base;

    enum
    {
        TypeValue = Type
    };

    int type() const override { return Type; }
};

} // namespace kelvane::gui::graphics
