/*
 * Replaces the write methods of a Python stream object with callables that cut the text into lines
 * and emit each through a context's signal. The callables and the capture share one Target, whose
 * owner pointer is the switch: set last in setup(), cleared first on destruction, and checked
 * before anything is emitted. Several captures may sit on one stream, so a list in order of arming
 * decides which takes over when one goes.
 */
#include "editor/app/scripting/python/capture_stream.hpp"

#include <vector>

#include "editor/app/log/log.hpp"
#include "editor/app/scripting/python/casters.hpp"

namespace py = pybind11;

namespace kelvane::app::scripting::python {

struct CaptureStream::Target
{
    ScriptExecutionContext* owner = nullptr;
    Signal signal = nullptr;
    QString buffer;

    // With "ab" buffered, writing "c\nd\ne" emits "abc" and "d" and leaves "e" in the buffer.
    void write(const QString& text)
    {
        if ( !owner || text.isEmpty() )
            return;
        qsizetype start = 0;
        for ( qsizetype pos = text.indexOf('\n'); pos != -1; pos = text.indexOf('\n', start) )
        {
            QString line = buffer + text.mid(start, pos - start);
            // Emptied before the signal goes out, so a receiver that writes to the stream again
            // does not get the old text twice.
            buffer.clear();
            (owner->*signal)(line);
            start = pos + 1;
        }
        buffer += text.mid(start);
    }

    void flush()
    {
        if ( !owner )
            return;
        QString line = buffer;
        buffer.clear();
        (owner->*signal)(line);
    }
};

namespace {

/// Captures armed on the interpreter's streams, oldest first: when one goes, the newest of
/// the others on the same stream takes over again.
std::vector<CaptureStream*>& armed_captures()
{
    static std::vector<CaptureStream*> captures;
    return captures;
}

} // namespace

void CaptureStream::bind_callables()
{
    // The callables copy the shared pointer rather than capture this, so they stay valid after the
    // capture is destroyed.
    std::shared_ptr<Target> bound = target;
    stream.attr("write") = py::cpp_function([bound](const QString& text) { bound->write(text); });
    stream.attr("flush") = py::cpp_function([bound]() { bound->flush(); });
    stream.attr("isatty") = py::cpp_function([]() { return false; });
}

void CaptureStream::setup(ScriptExecutionContext* owner, Signal signal, py::object stream_object)
{
    auto new_target = std::make_shared<Target>();
    try
    {
        stream = std::move(stream_object);
        target = new_target;
        bind_callables();
    }
    catch ( const py::error_already_set& err )
    {
        log::LogStream("Python", "", log::Error)
            << "Could not initialize stream capture:" << err.what();
        target.reset();
        stream = py::object();
        return;
    }
    // The owner is set only once the binding has succeeded; until then armed() is false and the
    // destructor leaves the stream alone.
    new_target->signal = signal;
    new_target->owner = owner;
    armed_captures().push_back(this);
}

bool CaptureStream::armed() const
{
    return target && target->owner;
}

void CaptureStream::write(const QString& text)
{
    if ( target )
        target->write(text);
}

void CaptureStream::flush()
{
    if ( target )
        target->flush();
}

CaptureStream::~CaptureStream()
{
    if ( !armed() )
        return;

    // Callables that a script kept must not reach a context that is gone.
    target->owner = nullptr;

    auto& captures = armed_captures();
    std::erase(captures, this);
    CaptureStream* successor = nullptr;
    // No break here: the list is oldest first, so the last match is the newest capture.
    for ( auto* capture : captures )
        if ( capture->stream.is(stream) )
            successor = capture;

    if ( successor )
    {
        try
        {
            // A Python error must not leave the destructor, which would end the program.
            successor->bind_callables();
        }
        catch ( const py::error_already_set& )
        {}
    }
    else
    {
        for ( const char* name : {"write", "flush"} )
        {
            if ( PyObject_DelAttrString(stream.ptr(), name) != 0 )
                PyErr_Clear();
        }
    }
    stream = py::object();
}

} // namespace kelvane::app::scripting::python
