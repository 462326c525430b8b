// The loadable window module's entry: the window, the widgets and the application object on
// a QApplication, loaded only by a run that shows the window.
#include "editor/gui/entry/window_module.hpp"

#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/core/utils/program_module.hpp"

namespace {

using namespace kelvane::gui;

KelvaneAppCore* make_application(int& argc, char** argv)
{
    return new KelvaneApp(argc, argv);
}

const WindowModule module = {
    window_module_abi,
    &make_application,
};

} // namespace

KV_PROGRAM_MODULE_ENTRY(kelvane::gui::WindowModule, kelvane_window_module)
{
    return &module;
}
