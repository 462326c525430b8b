#pragma once

#include <memory>
#include <vector>

#include "editor/app/log/logger.hpp"

namespace kelvane::app::log {

/**
 * Writes each line to a file, one entry per line:
 * ISO time, severity name, source, detail and message separated by single spaces.
 * The file is emptied when the listener is created, and each entry is added at the end of
 * the file as it then is, so that another listener emptying it later (a second run of the
 * program) leaves no gap before the entries that follow. A file that cannot be opened drops
 * its entries silently.
 */
class ListenerFile : public LogListener
{
public:
    explicit ListenerFile(const QString& file_name);
    ~ListenerFile() override;
    void on_line(const LogLine& line) override;

    /// The entry written for a line, without its line feed.
    static QString format_line(const LogLine& line);

private:
    class Private;
    std::unique_ptr<Private> d;
};

/// Forwards each line to the Qt message log: Info as information, the rest as warnings.
class ListenerStderr : public LogListener
{
public:
    void on_line(const LogLine& line) override;
};

/// Keeps a copy of every line, oldest first, for views opened later.
class ListenerStore : public LogListener
{
public:
    ListenerStore();
    ~ListenerStore() override;
    void on_line(const LogLine& line) override;

    /// A snapshot of the lines stored so far (safe while other threads log).
    std::vector<LogLine> lines() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::app::log
