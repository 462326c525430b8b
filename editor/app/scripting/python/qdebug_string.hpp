#pragma once

#include <QDebug>
#include <QString>

namespace kelvane::app::scripting::python::detail {

/// The text Qt's debug stream writes for a value; the `__repr__` of the bound value classes.
template <class T>
QString qdebug_operator_to_string(const T& value)
{
    QString text;
    QDebug(&text) << value;
    return text;
}

} // namespace kelvane::app::scripting::python::detail
