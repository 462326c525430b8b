#pragma once

#include <cstdarg>
#include <mutex>

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::av {

/**
 * For its lifetime, routes the libraries' log to a format's messages (and warnings and
 * errors to the application log under "libav"), at most at the given library level.
 * The library's previous level and its default log callback come back when it goes.
 */
class Logger
{
public:
    Logger(io::ImportExport* format, int level);
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    ~Logger();

    /// The process-wide state of the bridge; the library may log from any thread.
    struct LogData
    {
        static LogData& instance();
        static void static_callback(void* context, int level, const char* format,
                                    va_list arguments);
        void callback(int level, const char* format, va_list arguments);

        /// Recursive, so that a receiver that logs through the library on the same thread
        /// does not lock itself out.
        std::recursive_mutex mutex;
        io::ImportExport* format = nullptr;
        int level = 0;
    };

private:
    int previous_level;
};

} // namespace kelvane::av
