#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kelvane::model {

class Object;

namespace detail {

/**
 * Calls function with the first N of values (the owner pointer counts as the first);
 * the values are copied once and the rest are dropped.
 */
template<int N, class Func, class... Args>
decltype(auto) invoke(const Func& function, const Args&... values)
{
    static_assert(N >= 1 && N <= int(sizeof...(Args)), "more parameters bound than offered");
    auto copies = std::make_tuple(values...);
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
        return function(std::get<I>(copies)...);
    }(std::make_index_sequence<N>());
}

} // namespace detail

/**
 * A member function of a property's owner, bound at construction.
 *
 * The property calls it with the owner and the arguments it offers; the bound member may
 * take fewer of them (trailing ones are dropped) and of other, implicitly convertible
 * types. An empty callback yields the value-initialised result.
 */
template<class Return, class... ArgType>
class PropertyCallback
{
public:
    class HolderBase
    {
    public:
        virtual ~HolderBase() = default;
        virtual Return invoke(Object* object, const ArgType&... args) const = 0;
    };

    template<class ObjT, class... Arg>
    class Holder : public HolderBase
    {
        static_assert(sizeof...(Arg) <= sizeof...(ArgType), "member takes more arguments than offered");
    public:
        using FuncType = std::function<Return (ObjT*, Arg...)>;

        explicit Holder(FuncType func) : function(std::move(func)) {}

        Return invoke(Object* object, const ArgType&... args) const override
        {
            return detail::invoke<1 + int(sizeof...(Arg))>(function, static_cast<ObjT*>(object), args...);
        }

        FuncType function;
    };

    PropertyCallback() = default;
    PropertyCallback(std::nullptr_t) {}

    template<class ObjT, class MemberReturn, class... Arg>
    PropertyCallback(MemberReturn (ObjT::*method)(Arg...))
        : holder(std::make_unique<Holder<ObjT, Arg...>>(method))
    {}

    template<class ObjT, class MemberReturn, class... Arg>
    PropertyCallback(MemberReturn (ObjT::*method)(Arg...) const)
        : holder(std::make_unique<Holder<ObjT, Arg...>>(method))
    {}

    PropertyCallback(PropertyCallback&&) noexcept = default;
    PropertyCallback& operator=(PropertyCallback&&) noexcept = default;
    PropertyCallback(const PropertyCallback&) = delete;
    PropertyCallback& operator=(const PropertyCallback&) = delete;

    explicit operator bool() const { return bool(holder); }

    Return operator()(Object* object, const ArgType&... args) const
    {
        if ( holder )
            return holder->invoke(object, args...);
        if constexpr ( !std::is_void_v<Return> )
            return Return();
    }

private:
    std::unique_ptr<HolderBase> holder;
};

} // namespace kelvane::model
