// kelvane.log, kelvane.__detail and kelvane.environment.

#include <memory>

#include <QFile>
#include <QGuiApplication>
#include <QIODevice>

#include "editor/app/log/log.hpp"
#include "editor/python/module_builders.hpp"

namespace py = pybind11;

namespace kelvane::python {

namespace {

/// A window-less application object for scripts that run where the program has none.
class HeadlessManager
{
public:
    // Qt allows one application object per process, so one is created only if there is none.
    // Inside the running program, app stays empty.
    void enter()
    {
        if ( !QCoreApplication::instance() )
            app = std::make_unique<QGuiApplication>(argc, argv);
    }

    // Destroys only an application that enter created. With an empty app this does nothing, so the
    // program's own application object is left alone.
    void exit() { app.reset(); }

private:
    std::unique_ptr<QGuiApplication> app;
    // QGuiApplication takes argc by reference and needs argc and argv for its whole life, so they
    // are members here and not locals of enter. The name takes 16 characters and a terminating
    // zero, which makes 17.
    int argc = 1;
    char name[17] = "kelvane_headless";
    char* argv[1] = {name};
};

// Translates a Python-style mode string letter by letter: "rb" gives ReadOnly, "w" gives WriteOnly
// with Text. Letters it doesn't look for, such as '+', have no effect.
QIODevice::OpenMode open_mode(const QString& mode)
{
    if ( mode.isEmpty() )
        return QIODevice::Text;
    QIODevice::OpenMode flags = mode.contains('w') ? QIODevice::WriteOnly : QIODevice::NotOpen;
    if ( mode.contains('r') )
        flags |= QIODevice::ReadOnly;
    if ( mode.contains('a') )
    {
        // Append replaces the flags collected so far, which is why 'r' is tested again: "ra" gives
        // Append, WriteOnly, ReadOnly and Text.
        flags = QIODevice::Append | QIODevice::WriteOnly;
        if ( mode.contains('r') )
            flags |= QIODevice::ReadOnly;
    }
    if ( !mode.contains('b') )
        flags |= QIODevice::Text;
    return flags;
}

// Follows Python's whence values: 0 counts from the start, 1 from the current position, 2 from the
// end. Any other value leaves the position alone.
void seek(QIODevice& device, qint64 offset, int whence)
{
    if ( whence == 0 )
        device.seek(offset);
    else if ( whence == 1 )
        device.seek(device.pos() + offset);
    else if ( whence == 2 )
    {
        // Reading what is left brings the position to the end, and the offset is added to that:
        // with ten bytes of data, -4 leads to position 6.
        device.readAll();
        device.seek(device.pos() + offset);
    }
}

py::bytes bytes(const QByteArray& data)
{
    return py::bytes(data.constData(), data.size());
}

// File-like access to the devices that plugin formats read and write.
void bind_devices(py::module_& detail)
{
    // No constructor is bound for the device classes, so scripts can use devices passed to them
    // but can't create any.
    py::class_<QIODevice, QObject>(detail, "QIODevice")
        .def("write",
             [](QIODevice& d, const py::bytes& data) {
                 // The view points into the Python bytes without copying them, which holds because
                 // the argument outlives the call. The script gets back write's own result: the
                 // number of bytes written, or -1 on error.
                 std::string_view view = data;
                 return d.write(view.data(), qint64(view.size()));
             })
        .def("close", &QIODevice::close)
        .def_property_readonly("closed", [](const QIODevice& d) { return !d.isOpen(); })
        .def("readable",
             [](const QIODevice& d) { return bool(d.openMode() & QIODevice::ReadOnly); })
        .def("seek", &seek, py::arg("offset"), py::arg("whence") = 0)
        .def("seekable", [](const QIODevice& d) { return !d.isSequential(); })
        .def("tell", &QIODevice::pos)
        .def("writable",
             [](const QIODevice& d) { return bool(d.openMode() & QIODevice::WriteOnly); })
        .def(
            "read",
            [](QIODevice& d, qint64 size) {
                // As with Python files, -1 reads everything that is left. Other negative sizes
                // give empty bytes and never reach the device.
                if ( size == -1 )
                    return bytes(d.readAll());
                return size < 0 ? bytes({}) : bytes(d.read(size));
            },
            py::arg("size") = -1)
        .def("readall", [](QIODevice& d) { return bytes(d.readAll()); })
        .def("readline", [](QIODevice& d) { return bytes(d.readLine()); })
        .def("open", [](QIODevice& d, const QString& mode) { d.open(open_mode(mode)); });
    py::class_<QFile, QIODevice>(detail, "QFile").def("flush", &QFile::flush);
    py::class_<QGuiApplication>(detail, "QGuiApplication");
}

void log_line(const QString& message, app::log::Severity severity)
{
    app::log::Log("Python").log(message, severity);
}

} // namespace

void define_log(py::module_& m)
{
    py::module_ log = m.def_submodule("log", "Logging utilities");
    log.def("info", [](const QString& message) { log_line(message, app::log::Info); });
    log.def("warning", [](const QString& message) { log_line(message, app::log::Warning); });
    log.def("error", [](const QString& message) { log_line(message, app::log::Error); });
}

// Returns the submodule so that the caller can go on adding classes to it.
py::module_ define_detail(py::module_& m)
{
    py::module_ detail = m.def_submodule("__detail", "");
    // Has to come before bind_devices, because QIODevice names QObject as its base and pybind11
    // needs the base registered first.
    py::class_<QObject>(detail, "__QObject");
    bind_devices(detail);
    return detail;
}

void define_environment(py::module_& m)
{
    py::module_ environment = m.def_submodule("environment", "");
    // Python passes three values about the exception to __exit__, which py::args accepts and
    // ignores. The lambda returns nothing, which Python sees as None, so an exception raised in
    // the with block still propagates.
    py::class_<HeadlessManager>(environment, "Headless",
                                "Context manager that initializes a headless environment")
        .def(py::init<>())
        .def("__enter__", &HeadlessManager::enter)
        .def("__exit__", [](HeadlessManager& manager, const py::args&) { manager.exit(); });
}

} // namespace kelvane::python
