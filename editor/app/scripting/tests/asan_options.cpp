// Python keeps allocations of a finalised interpreter for the rest of the process by
// design, so the sanitizer checks memory errors only, not leaks.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=0";
}
