// Loaded into the player with LD_PRELOAD: the video decoder's thread gets no filter graph, as
// when memory runs out; every other thread gets its graphs as usual.
#include <dlfcn.h>
#include <pthread.h>

#include <cstring>

extern "C" void* avfilter_graph_alloc()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    if ( !std::strcmp(name, "video_decoder") )
        return nullptr;
    using Alloc = void* (*)();
    static const auto real = reinterpret_cast<Alloc>(dlsym(RTLD_NEXT, "avfilter_graph_alloc"));
    return real ? real() : nullptr;
}
