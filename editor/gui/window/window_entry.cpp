// The window part of start-up: the main window built from the command line and its event loop.
#include "editor/app/cli_parser.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/entry/startup_hooks.hpp"
#include "editor/gui/window/kelvane_window.hpp"

namespace kelvane::gui {

namespace {

int run_window(KelvaneApp& app, const app::cli::ParsedArguments& args)
{
    KelvaneWindow window(!args.flags.contains("default-ui"), args.flags.contains("debug"));
    window.show();
    return app.exec();
}

const bool registered = [] {
    StartupHooks::instance().run_window = run_window;
    return true;
}();

} // namespace

} // namespace kelvane::gui
