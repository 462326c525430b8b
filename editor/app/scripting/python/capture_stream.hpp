#pragma once

#include <memory>

#include <QString>

#include "editor/app/scripting/python/pybind.hpp"

#include "editor/app/scripting/script_execution_context.hpp"

namespace kelvane::app::scripting::python {

/**
 * Routes what scripts write to one of the interpreter's streams to a line signal of a
 * context. The stream object stays in place: `write`, `flush` and `isatty` are bound onto it
 * as attributes, which Python finds before the methods of its class.
 */
class CaptureStream
{
public:
    using Signal = void (ScriptExecutionContext::*)(const QString&);

    CaptureStream() = default;
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    /// Binds the callables onto `stream` and arms the capture; a failure is logged and
    /// leaves the stream uncaptured.
    void setup(ScriptExecutionContext* owner, Signal signal, pybind11::object stream);

    /// Emits every line that `text` completes; keeps the rest for later.
    void write(const QString& text);
    /// Emits the buffered text, even when empty.
    void flush();

    bool armed() const;

private:
    struct Target;
    void bind_callables();

    /// Shared with the bound callables, which a script may keep longer than this capture.
    std::shared_ptr<Target> target;
    pybind11::object stream;
};

} // namespace kelvane::app::scripting::python
