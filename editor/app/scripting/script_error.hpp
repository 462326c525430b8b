#pragma once

#include <stdexcept>

#include "editor/app/info/qstring_exception.hpp"

namespace kelvane::app::scripting {

/// A script failed; the message is the language's own description of the error.
class ScriptError : public app::QStringException<std::runtime_error>
{
public:
    using app::QStringException<std::runtime_error>::QStringException;
};

} // namespace kelvane::app::scripting
