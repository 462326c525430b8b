#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QVariant>

#include "editor/app/scripting/python/pybind.hpp"

namespace kelvane::app::scripting::python {

/**
 * Scratch space of one meta-call: the return value and the converted arguments live in one
 * fixed area on the caller's stack, each aligned for its type, with the slots that Qt's
 * name-based invocation reads. Everything placed is destroyed with the buffer, on every way
 * out of the call.
 */
class ArgumentBuffer
{
public:
    static constexpr int capacity = 128;
    static constexpr int max_arguments = 9;

    /// Cleanup entry of one class-type value placed in the area.
    class Destructor
    {
    public:
        virtual ~Destructor() = default;
        virtual void destruct() const = 0;
    };

    template <class T>
    class DestructorImpl : public Destructor
    {
    public:
        explicit DestructorImpl(T* value) : value(value) {}
        void destruct() const override { value->~T(); }

    private:
        T* value;
    };

    explicit ArgumentBuffer(const QMetaMethod& method) : method_(method) {}
    ~ArgumentBuffer();
    ArgumentBuffer(const ArgumentBuffer&) = delete;
    ArgumentBuffer& operator=(const ArgumentBuffer&) = delete;

    /// Reserves the return slot; does nothing for void.
    template <class T>
    void allocate_return_type(const char* type_name)
    {
        if constexpr ( !std::is_void_v<T> )
        {
            T* slot = reserve<T>("Cannot allocate return value");
            return_arg = QGenericReturnArgument(type_name, slot);
            return_address = slot;
        }
    }

    /// Reserves the return slot for a value of a type the program registered itself: the
    /// value is built in `holder`, which the caller keeps alive for the call.
    void allocate_custom_return(const QMetaMethod& method, QVariant& holder)
    {
        holder = QVariant(method.returnMetaType());
        return_arg = QGenericReturnArgument(method.typeName(), holder.data());
        return_address = holder.data();
    }

    /// Places `value`, a variant of the parameter's own registered type, in the next slot;
    /// the variant stays owned by the buffer.
    void allocate_custom_argument(const char* type_name, QVariant&& value)
    {
        QVariant* slot = allocate_argument<QVariant>(type_name);
        *slot = std::move(value);
        args[arg_count_ - 1] =
            QGenericArgument(arg_type_names[arg_count_ - 1].constData(), slot->data());
    }

    /// A copy of the return value; nothing for void.
    template <class T>
    T return_value() const
    {
        if constexpr ( !std::is_void_v<T> )
            return *static_cast<const T*>(return_address);
    }

    /// Places a default-constructed T in the next argument slot under `type_name`; the caller
    /// assigns the converted value through the address returned.
    template <class T>
    T* allocate_argument(const char* type_name)
    {
        if ( arg_count_ >= max_arguments )
            throw pybind11::type_error("Cannot allocate argument");
        T* value = reserve<T>("Cannot allocate argument");
        arg_type_names[arg_count_] = type_name;
        args[arg_count_] = QGenericArgument(arg_type_names[arg_count_].constData(), value);
        arg_count_++;
        return value;
    }

    const QMetaMethod& method() const { return method_; }
    int arg_count() const { return arg_count_; }
    int used() const { return used_; }
    const QGenericArgument& arg(int index) const { return args[index]; }
    const QGenericReturnArgument& return_argument() const { return return_arg; }

private:
    template <class T>
    T* reserve(const char* error)
    {
        constexpr int align = int(alignof(T));
        int start = (used_ + align - 1) / align * align;
        if ( start + int(sizeof(T)) > capacity )
            throw pybind11::type_error(error);
        T* value = new (storage + start) T();
        used_ = start + int(sizeof(T));
        if constexpr ( std::is_class_v<T> )
            destructors[destructor_count++] = std::make_unique<DestructorImpl<T>>(value);
        return value;
    }

    int arg_count_ = 0;
    int used_ = 0;
    alignas(std::max_align_t) std::byte storage[capacity];
    std::unique_ptr<Destructor> destructors[max_arguments + 1];
    QGenericArgument args[max_arguments];
    QByteArray arg_type_names[max_arguments];
    QGenericReturnArgument return_arg;
    void* return_address = nullptr;
    QMetaMethod method_;
    int destructor_count = 0;
};

/// Converts one script value for a parameter of meta type `type_id` into the next slot of
/// `buffer`. False when no conversion serves that type; raises when the value does not
/// convert or does not fit.
bool convert_argument(int type_id, const pybind11::handle& value, ArgumentBuffer& buffer);

} // namespace kelvane::app::scripting::python
