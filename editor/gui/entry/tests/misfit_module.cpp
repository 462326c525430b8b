// A module in the place of the program's video, script or window module that does not fit it:
// with KV_MISFIT_ENTRY its entry points are of the right type but answer for another build,
// with KV_MISFIT_TYPE they return another type altogether, and without either there are none.
#include <QtGlobal>

#if defined(KV_MISFIT_ENTRY)
#include "editor/app/scripting/python_module.hpp"
#include "editor/core/io/video/video_module.hpp"
#include "editor/core/utils/program_module.hpp"
#include "editor/gui/entry/window_module.hpp"

namespace {

const kelvane::io::video::VideoModule video{0, nullptr, nullptr};
const kelvane::app::scripting::PythonModule python{0, nullptr};
const kelvane::gui::WindowModule window{0, nullptr};

} // namespace

KV_PROGRAM_MODULE_ENTRY(kelvane::io::video::VideoModule, kelvane_video_module)
{
    return &video;
}

KV_PROGRAM_MODULE_ENTRY(kelvane::app::scripting::PythonModule, kelvane_python_module)
{
    return &python;
}

KV_PROGRAM_MODULE_ENTRY(kelvane::gui::WindowModule, kelvane_window_module)
{
    return &window;
}
#elif defined(KV_MISFIT_TYPE)
// Read as a module's address, 1 points nowhere: a loader that calls these crashes.
extern "C" Q_DECL_EXPORT int kelvane_video_module()
{
    return 1;
}

extern "C" Q_DECL_EXPORT int kelvane_python_module()
{
    return 1;
}

extern "C" Q_DECL_EXPORT int kelvane_window_module()
{
    return 1;
}
#else
extern "C" Q_DECL_EXPORT int kelvane_misfit_module()
{
    return 0;
}
#endif
