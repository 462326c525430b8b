// Runs a writer over a section sequence built by the test and returns what it printed and
// logged.
#pragma once

#include <functional>
#include <string>

#include "mediatools/sondar/writer.h"

namespace sondar::test {

struct WriterRun
{
    int open_status = 0;
    int close_status = 0;
    int body_status = 0;
    std::string text;
    std::string log;
};

// Prints through the named writer into a temporary file. body may return a status.
WriterRun run_writer(const char* name, const char* args, const std::function<int(Writer*)>& body);

// Captures everything the libraries' logger prints while alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    std::string text() const;
};

// Resets the run settings and the section selection; shows every section.
void reset_prober_state();

// A small tree: two streams with disposition and tags, and a format section with tags.
int print_sample_tree(Writer* w);

std::string read_file(const std::string& path);

} // namespace sondar::test
