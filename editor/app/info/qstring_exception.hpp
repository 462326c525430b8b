#pragma once

#include <stdexcept>

#include <QString>

namespace kelvane::app {

/// An exception of type Base whose message is given as a QString; `what()` gives it as UTF-8.
template <class Base = std::runtime_error>
class QStringException : public Base
{
public:
    explicit QStringException(const QString& message) : Base(message.toStdString()) {}
};

} // namespace kelvane::app
