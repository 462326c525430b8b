#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelvane::model {

class Object;

namespace detail {

/**
 * Calls function with the first N of values (the owner pointer counts as the first);
 * the values are copied once and the rest are dropped.
 */
template <int N, class Func, class... Args>
decltype(auto) invoke(const Func& function, const Args&... values)
{
    static_assert(N >= 1 && N <= int(sizeof...(Args)), "more parameters bound than offered");
    auto copies = std::make_tuple(values...);
    return [&]<std::size_t... I>(std::index_sequence<I...>)->decltype(auto)
    {
        return function(std::get<I>(copies)...);
    }
    (std::make_index_sequence<N>());
}

} // namespace detail

/**
 * A member function of a property's owner, bound at construction.
 *
 * The property calls it with the owner and the arguments it offers; the bound member may
 * take fewer of them (trailing ones are dropped) and of other, implicitly convertible
 * types. An empty callback yields the value-initialised result.
 */
template <class Return, class... ArgType>
class PropertyCallback
{
public:
    class HolderBase
    {
    public:
        virtual ~HolderBase() = default;
        virtual Return invoke(Object* object, const ArgType&... args) const = 0;
    };

    template <class ObjT, class Method, class... Arg>
    class Holder : public HolderBase
    {
        static_assert(sizeof...(Arg) <= sizeof...(ArgType),
                      "member takes more arguments than offered");

    public:
        using FuncType = std::function<Return(ObjT*, Arg...)>;

        explicit Holder(Method method) : method(method), function(method) {}

        Return invoke(Object* object, const ArgType&... args) const override
        {
            return detail::invoke<1 + int(sizeof...(Arg))>(function, static_cast<ObjT*>(object),
                                                           args...);
        }

        /// The one holder of a member function. Every instance of a class binds the same
        /// members, so holders are shared and kept for the program's life: one each would
        /// cost a shape about 2 KB.
        static const Holder* shared(Method method)
        {
            static std::mutex mutex;
            static auto* holders = new std::vector<std::unique_ptr<Holder>>();
            std::lock_guard lock(mutex);
            for ( const auto& holder : *holders )
                if ( holder->method == method )
                    return holder.get();
            holders->push_back(std::make_unique<Holder>(method));
            return holders->back().get();
        }

        Method method;
        FuncType function;
    };

    PropertyCallback() = default;
    PropertyCallback(std::nullptr_t) {}

    template <class ObjT, class MemberReturn, class... Arg>
    PropertyCallback(MemberReturn (ObjT::*method)(Arg...))
        : holder(Holder<ObjT, MemberReturn (ObjT::*)(Arg...), Arg...>::shared(method))
    {}

    template <class ObjT, class MemberReturn, class... Arg>
    PropertyCallback(MemberReturn (ObjT::*method)(Arg...) const)
        : holder(Holder<ObjT, MemberReturn (ObjT::*)(Arg...) const, Arg...>::shared(method))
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
    const HolderBase* holder = nullptr;
};

} // namespace kelvane::model
