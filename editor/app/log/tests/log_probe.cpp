// Run by log_probe_test.cpp: a process with a fresh logger, so that what happens with no
// listener, on the error stream and at exit can be watched from outside.
#include <cstdio>

#include "editor/app/log/log.hpp"
#include "editor/app/log/log_listener.hpp"

using namespace kelvane::app::log;

namespace {

class AnnouncesDestruction : public LogListener
{
public:
    explicit AnnouncesDestruction(const char* name) : name(name) {}
    ~AnnouncesDestruction() override
    {
        std::printf("destroyed %s\n", name);
        std::fflush(stdout);
    }
    void on_line(const LogLine&) override {}
    const char* name;
};

} // namespace

int main()
{
    int emitted = 0;
    QObject::connect(&Logger::instance(), &Logger::logged, [&emitted] { ++emitted; });
    Log("probe").log("nobody listens", Error);
    std::printf("emitted %d\n", emitted);

    Logger::instance().add_listener<ListenerStderr>();
    LogStream("probe", "", Warning) << "to the error stream" << 42;
    Log("probe", "detail").log("info line", Info);

    Logger::instance().add_listener<AnnouncesDestruction>("first");
    Logger::instance().add_listener<AnnouncesDestruction>("second");
    std::fflush(stdout);
    return 0;
}
