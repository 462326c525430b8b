// kelvane.log, kelvane.__detail and kelvane.environment.

#include <memory>

#include <QGuiApplication>

#include "editor/app/log/log.hpp"
#include "editor/python/module_builders.hpp"

namespace py = pybind11;

namespace kelvane::python {

namespace {

/// A window-less application object for scripts that run where the program has none.
class HeadlessManager
{
public:
    void enter()
    {
        if ( !QCoreApplication::instance() )
            app = std::make_unique<QGuiApplication>(argc, argv);
    }

    void exit() { app.reset(); }

private:
    std::unique_ptr<QGuiApplication> app;
    int argc = 1;
    char name[17] = "kelvane_headless";
    char* argv[1] = {name};
};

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

py::module_ define_detail(py::module_& m)
{
    py::module_ detail = m.def_submodule("__detail", "");
    py::class_<QObject>(detail, "__QObject");
    return detail;
}

void define_environment(py::module_& m)
{
    py::module_ environment = m.def_submodule("environment", "");
    py::class_<HeadlessManager>(environment, "Headless", "Context manager that initializes a headless environment")
        .def(py::init<>())
        .def("__enter__", &HeadlessManager::enter)
        .def("__exit__", [](HeadlessManager& manager, const py::args&) { manager.exit(); });
}

} // namespace kelvane::python
