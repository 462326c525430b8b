#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include "editor/app/info/app_info.hpp"
#include "editor/app/log/log.hpp"
#include "editor/app/scripting/python/python_engine.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/gui/entry/cli_main.hpp"
#include "editor/core/utils/program_module.hpp"
#include "editor/gui/entry/kelvane_app_core.hpp"
#include "editor/gui/entry/parse_cli.hpp"
#include "editor/gui/entry/startup_hooks.hpp"
#include "editor/gui/entry/window_module.hpp"

namespace {

using namespace kelvane;

/// Points the embedded interpreter at a bundled Python home when the user set none.
void set_python_home(const gui::KelvaneAppCore& app)
{
    if ( !qEnvironmentVariableIsEmpty("PYTHONHOME") )
        return;
    QString home = app.data_file("pythonhome");
    qputenv("PYTHONHOME", home.toUtf8());
    if ( !home.isEmpty() )
        app::log::Log("Python").log("Setting PYTHONHOME to " + home, app::log::Info);

    // Without the folder there is nothing to add: an empty entry would put the current folder
    // on the module search path, where any file could stand in for a module.
    QString lib = app.data_file("pythonhome/lib/python");
    if ( lib.isEmpty() )
        return;
    QString path = qEnvironmentVariable("PYTHONPATH");
    if ( !path.isEmpty() )
        path += QDir::listSeparator();
    path += lib;
    qputenv("PYTHONPATH", path.toUtf8());
}

/// The program's folder as Qt gives it once the application object exists.
QString program_dir()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

/**
 * The window's module, loaded before the application object, which it makes: the window
 * needs a QApplication, while the runs without a window make a QGuiApplication and never
 * load the widget library. Null, with the reason in `error`, when it cannot be loaded.
 */
const gui::WindowModule* load_window_module(QString& error)
{
    return utils::load_program_module_in<gui::WindowModule>(program_dir(), gui::window_module_path,
                                                            gui::window_module_entry,
                                                            gui::window_module_abi, error);
}

/**
 * Has a run without a window take Qt's plugins from the program's own plugin folder, where
 * the offscreen platform is the only platform and every other kind of plugin is the system's.
 * Looking for its platform in the system's folder, Qt reads the metadata of every platform
 * plugin installed, about 0.3 ms of each run. A plugin path of the user's, another platform
 * or a program without the folder keep Qt's own search.
 */
void take_plugins_from_own_folder()
{
    if ( qgetenv("QT_QPA_PLATFORM") != "offscreen" || qEnvironmentVariableIsSet("QT_PLUGIN_PATH") )
        return;
    const QString folder =
        QDir::cleanPath(program_dir() + QLatin1String("/../lib/kelvane/qt-plugins"));
    if ( QFileInfo::exists(folder + QLatin1String("/platforms/libqoffscreen.so")) )
        QCoreApplication::setLibraryPaths({folder});
}

int gui_main(gui::KelvaneAppCore& app, const app::cli::ParsedArguments& args,
             const QString& window_error)
{
    set_python_home(app);
    qRegisterMetaType<app::log::Severity>();
    app.initialize();

    const auto& run_window = gui::StartupHooks::instance().run_window;
    if ( !run_window )
    {
        app::cli::show_message(
            QCoreApplication::translate("QApplication", "This build has no main window"), true);
        if ( !window_error.isEmpty() )
            app::cli::show_message(window_error, true);
        return 1;
    }
    int result = run_window(app, args);
    app::settings::Settings::instance().save();
    return result;
}

/**
 * Ends a window-less run without taking the application object down. As it goes, Qt's font
 * database asks fontconfig for its configuration only to release it, which loads the whole
 * font configuration when the run never needed a font: 40% of a small conversion's work.
 * What the run wrote is closed by now and the log file is flushed line by line; only the
 * standard streams wait to be flushed, all written through C's streams. In sanitizer builds
 * it returns, and the run ends as any other, so that their checks at exit see everything
 * taken down.
 */
void end_window_less_run(int exit_code)
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    std::fflush(nullptr);
    std::_Exit(exit_code);
#else
    Q_UNUSED(exit_code);
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    if ( !gui::choose_platform(argc, argv) )
        return 1;
    QString window_error;
    const bool with_window = gui::opens_window(argc, argv);
    const gui::WindowModule* window = with_window ? load_window_module(window_error) : nullptr;
    if ( !with_window )
        take_plugins_from_own_folder();
    auto display_aside = std::make_unique<gui::DisplayAside>(argc, argv);
    std::unique_ptr<gui::KelvaneAppCore> application(window ? window->make_application(argc, argv)
                                                            : new gui::KelvaneGuiApp(argc, argv));
    gui::KelvaneAppCore& app = *application;
    display_aside.reset();
    AppInfo::instance().init_qapplication();
    app::scripting::python::PythonEngine::add_module_search_paths(app.data_paths("lib/"));

    app::cli::ParsedArguments args = gui::parse_cli(QCoreApplication::arguments());
    gui::cli_main(app, args);
    if ( args.exit_requested )
    {
        end_window_less_run(args.exit_code);
        return args.exit_code;
    }

    return gui_main(app, args, window_error);
}
