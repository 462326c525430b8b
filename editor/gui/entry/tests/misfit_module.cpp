// A module in the place of the program's video, script or window module that does not fit it: with
// KV_MISFIT_ENTRY its entry points answer for another build, without it there are none.
#include <QtGlobal>

#ifdef KV_MISFIT_ENTRY
namespace {

struct OtherBuild
{
    int abi;
    void* functions[2];
};

const OtherBuild other_build{0, {nullptr, nullptr}};

} // namespace

extern "C" Q_DECL_EXPORT const OtherBuild* kelvane_video_module()
{
    return &other_build;
}

extern "C" Q_DECL_EXPORT const OtherBuild* kelvane_python_module()
{
    return &other_build;
}

extern "C" Q_DECL_EXPORT const OtherBuild* kelvane_window_module()
{
    return &other_build;
}
#else
extern "C" Q_DECL_EXPORT int kelvane_misfit_module()
{
    return 0;
}
#endif
