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
    AnnouncesDestruction(const char* name, bool log_when_destroyed)
        : name(name), log_when_destroyed(log_when_destroyed)
    {}
    ~AnnouncesDestruction() override
    {
        // Logging while the logger takes its listeners down reaches those still alive.
        if ( log_when_destroyed )
            Log("probe").log("farewell");
        std::printf("destroyed %s\n", name);
        std::fflush(stdout);
    }
    void on_line(const LogLine& line) override
    {
        std::printf("%s saw %s\n", name, qPrintable(line.message));
    }
    const char* name;
    bool log_when_destroyed;
};

} // namespace

int main()
{
    int emitted = 0;
    auto counting =
        QObject::connect(&Logger::instance(), &Logger::logged, [&emitted] { ++emitted; });
    Log("probe").log("nobody listens", Error);
    QObject::disconnect(counting);
    std::printf("emitted %d\n", emitted);

    Logger::instance().add_listener<ListenerStderr>();
    LogStream("probe", "", Warning) << "to the error stream" << 42;
    Log("probe", "detail").log("info line", Info);

    Logger::instance().add_listener<AnnouncesDestruction>("first", false);
    Logger::instance().add_listener<AnnouncesDestruction>("second", true);
    Logger::instance().add_listener<AnnouncesDestruction>("third", false);
    std::fflush(stdout);
    return 0;
}
