// The window part of start-up: the main window built from the command line and its event loop.
#include <cstdio>

#include <QSplashScreen>

#include "editor/app/cli_parser.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/lottie/lottie_html_format.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/entry/startup_hooks.hpp"
#include "editor/gui/window/kelvane_window.hpp"

namespace kelvane::gui {

namespace {

/// What the command line asks of the window once it is shown.
void apply_window_options(KelvaneWindow& window, const app::cli::ParsedArguments& args)
{
    if ( args.given.contains("ipc") )
        window.ipc_connect(args.values.value("ipc").toString());

    if ( args.given.contains("window-size") )
        window.resize(args.values.value("window-size").toSize());

    if ( args.flags.contains("window-id") )
    {
        app::cli::show_message(QString::number(quint64(window.winId()), 16), false);
        // A host reads the id from a pipe while the editor runs.
        std::fflush(stdout);
    }

    if ( args.given.contains("file") )
    {
        QVariantMap settings;
        settings["trace"] = args.values.value("trace").toBool();
        window.document_open_settings(args.values.value("file").toString(), settings);
    }
    else
    {
        window.show_startup_dialog();
    }
}

int run_window(KelvaneAppCore&, const app::cli::ParsedArguments& args)
{
    QSplashScreen splash{QPixmap()};
    splash.setPixmap(QPixmap(QStringLiteral(":kelvane/splash.svg")));
    splash.show();
    QCoreApplication::processEvents();

    bool debug = args.flags.contains("debug");
    // The HTML preview is an export of the debug builds of the window only.
    if ( debug )
        io::IoRegistry::instance().register_object(
            std::make_unique<io::lottie::LottieHtmlFormat>());

    KelvaneWindow window(!args.flags.contains("default-ui"), debug);
    // Shown first: the splash screen waits for the window it hands over to to appear, and for
    // a window not yet shown it waited its whole second.
    window.show();
    splash.finish(&window);
    window.offer_unsaved_backups();
    apply_window_options(window, args);
    return QCoreApplication::exec();
}

const bool registered = [] {
    StartupHooks::instance().run_window = run_window;
    return true;
}();

} // namespace

} // namespace kelvane::gui
