#include "editor/app/scripting/python/python_context.hpp"

#include <vector>

#include <QFileInfo>

#include "editor/app/log/log.hpp"
#include "editor/app/scripting/python/capture_stream.hpp"
#include "editor/app/scripting/python/casters.hpp"

namespace py = pybind11;

namespace kelvane::app::scripting::python {

namespace {

int counter = 0;

/// Extension packages that cannot initialise a second time in one process: once one was
/// loaded, a later interpreter crashes inside it on import. Later interpreters refuse them.
const char* const single_start_packages[] = {"numpy"};
QStringList packages_to_refuse;

void remember_single_start_packages()
{
    py::dict modules = py::module_::import("sys").attr("modules");
    for ( const char* name : single_start_packages )
        if ( modules.contains(name) && !packages_to_refuse.contains(name) )
            packages_to_refuse.push_back(name);
}

void refuse_single_start_packages()
{
    if ( packages_to_refuse.isEmpty() )
        return;
    py::dict scope;
    scope["refused"] = packages_to_refuse;
    py::exec(R"(
import sys

class RefusedAfterRestart:
    """Fails imports of packages that cannot start twice, instead of crashing."""
    def find_spec(self, name, path=None, target=None):
        if name.partition(".")[0] in refused:
            raise ImportError("%s cannot be loaded again after the interpreter restarted" % name)
        return None

sys.meta_path.insert(0, RefusedAfterRestart())
)",
             scope);
}

void finish_interpreter()
{
    remember_single_start_packages();
    interpreter::finishing();
    py::finalize_interpreter();
}

/// The interpreter honours its environment variables (PYTHONPATH, PYTHONHOME...), but the
/// current directory is not put on the module search path, so that a file there cannot
/// shadow a module that the program or a plugin imports. Ctrl+C keeps its default effect.
void start_interpreter()
{
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.isolated = 0;
    config.use_environment = 1;
    config.install_signal_handlers = 0;
    py::initialize_interpreter(&config, 0, nullptr, false);
    interpreter::started();
    refuse_single_start_packages();
}

} // namespace

class PythonContext::Private
{
public:
    void init_capture(PythonContext* context);

    std::vector<py::module_> modules;
    py::dict globals;
    py::object compile;
    const ScriptEngine* engine = nullptr;
    py::module_ sys;
    CaptureStream capture_stderr;
    CaptureStream capture_stdout;
    py::object stdin_stream;
    /// The folders that modules were run from, so that a module of the same name from
    /// another of them is not mistaken for the one asked for.
    QStringList module_dirs;
};

namespace {

/// The folder that holds an imported module (the parent of a package's folder), or empty.
QString module_folder(const py::handle& module)
{
    py::object file = py::getattr(module, "__file__", py::none());
    if ( !py::isinstance<py::str>(file) )
        return {};
    QFileInfo info(file.cast<QString>());
    QDir dir = info.absoluteDir();
    if ( info.completeBaseName() == "__init__" )
        dir.cdUp();
    return QDir::cleanPath(dir.absolutePath());
}

/**
 * Makes the next import of module load it from dir: a module of that name imported before
 * from another folder that modules were run from is forgotten, with its submodules.
 */
void forget_module_of_other_folder(const py::module_& sys, const QStringList& module_dirs,
                                   const QString& dir, const QString& module)
{
    QString top = module.section('.', 0, 0);
    py::dict modules = sys.attr("modules");
    py::str key(top.toStdString());
    if ( !modules.contains(key) )
        return;
    QString folder = module_folder(modules[key]);
    if ( folder.isEmpty() || folder == dir || !module_dirs.contains(folder) )
        return;
    py::list names(modules.attr("keys")());
    for ( const auto& name : names )
    {
        QString text = name.cast<QString>();
        if ( text == top || text.startsWith(top + '.') )
            PyDict_DelItem(modules.ptr(), name.ptr());
    }
}

} // namespace

void PythonContext::Private::init_capture(PythonContext* context)
{
    sys = py::module_::import("sys");
    py::object out = sys.attr("stdout");
    py::object err = sys.attr("stderr");
    stdin_stream = py::module_::import("io").attr("StringIO")();
    sys.attr("stdin") = stdin_stream;
    if ( out.is_none() )
        return;
    capture_stdout.setup(context, &ScriptExecutionContext::stdout_line, out);
    capture_stderr.setup(context, &ScriptExecutionContext::stderr_line, err);
}

PythonContext::PythonContext(const ScriptEngine* engine)
{
    if ( counter == 0 )
        start_interpreter();
    counter++;

    try
    {
        d = std::make_unique<Private>();
        d->globals = py::globals();
        d->compile = d->globals["__builtins__"].cast<py::module_>().attr("compile");
        if ( !PyCallable_Check(d->compile.ptr()) )
            throw py::type_error("compile is not callable");
        d->engine = engine;
        d->init_capture(this);
    }
    catch ( ... )
    {
        d.reset();
        if ( --counter == 0 )
            finish_interpreter();
        throw;
    }
}

PythonContext::~PythonContext()
{
    d.reset();
    if ( --counter == 0 )
        finish_interpreter();
}

void PythonContext::expose(const QString& name, const QVariant& object)
{
    try
    {
        py::object value = py::reinterpret_steal<py::object>(
            py::detail::make_caster<QVariant>::cast(object, py::return_value_policy::copy, {}));
        if ( !value )
            throw ScriptError(QStringLiteral("Cannot convert the value of %1 to Python").arg(name));
        d->globals[py::str(name.toStdString())] = value;
    }
    catch ( const py::error_already_set& err )
    {
        throw ScriptError(QString::fromUtf8(err.what()));
    }
}

QString PythonContext::eval_to_string(const QString& code)
{
    std::string text = code.toStdString();
    bool is_expression = true;
    try
    {
        d->compile(text, "", "eval");
    }
    catch ( const py::error_already_set& )
    {
        is_expression = false;
    }

    try
    {
        if ( !is_expression )
        {
            py::exec(text, py::globals());
            return {};
        }
        py::object value = py::eval(text, py::globals());
        return QString::fromStdString(py::repr(value));
    }
    catch ( const py::error_already_set& err )
    {
        throw ScriptError(QString::fromUtf8(err.what()));
    }
    catch ( const py::builtin_exception& err )
    {
        throw ScriptError(QString::fromUtf8(err.what()));
    }
}

void PythonContext::app_module(const QString& name)
{
    try
    {
        py::module_ module = py::module_::import(name.toUtf8().constData());
        d->modules.push_back(module);
        d->globals[py::str(name.toStdString())] = module;
    }
    catch ( const py::error_already_set& err )
    {
        log::LogStream("Python", name, log::Error) << err.what();
    }
}

bool PythonContext::run_from_module(const QDir& path, const QString& module,
                                    const QString& function, const QVariantList& args)
{
    d->sys.attr("path").attr("append")(path.path());
    QString dir = QDir::cleanPath(path.absolutePath());
    try
    {
        // Two plugins may each have a module of the same name: the folder asked for is
        // searched first, and a module of that name from another such folder is dropped.
        forget_module_of_other_folder(d->sys, d->module_dirs, dir, module);
        if ( !d->module_dirs.contains(dir) )
            d->module_dirs.push_back(dir);
        py::list search_path = d->sys.attr("path");
        search_path.attr("insert")(0, path.path());
        py::module_ imported;
        try
        {
            imported = py::module_::import(module.toUtf8().constData());
        }
        catch ( const py::error_already_set& )
        {
            search_path.attr("pop")(0);
            throw;
        }
        search_path.attr("pop")(0);
        QByteArray function_name = function.toUtf8();
        if ( PyObject_HasAttrString(imported.ptr(), function_name.constData()) != 1 )
            return false;

        py::tuple call_args(args.size());
        for ( int i = 0; i < args.size(); i++ )
        {
            py::object arg =
                py::reinterpret_steal<py::object>(py::detail::make_caster<QVariant>::cast(
                    args[i], py::return_value_policy::copy, {}));
            if ( !arg )
                throw ScriptError(QString("Argument %1 of %2.%3 cannot be converted to Python")
                                      .arg(i + 1)
                                      .arg(module, function));
            call_args[i] = arg;
        }
        imported.attr(function_name.constData())(*call_args);
        return true;
    }
    catch ( const py::error_already_set& err )
    {
        throw ScriptError(QString::fromUtf8(err.what()));
    }
}

const ScriptEngine* PythonContext::engine() const
{
    return d->engine;
}

} // namespace kelvane::app::scripting::python
