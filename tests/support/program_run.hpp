#pragma once

// Running the suite's programs and outside tools from tests, and reading back what they wrote:
// one harness for every program's tests. A run's time limit only catches a hang; it never
// decides whether a test passes.
#include <string>
#include <vector>

namespace kelvane::test {

/// What one run gave: its exit status (128 + the signal for a run ended by one) and both
/// output streams.
struct RunResult
{
    int status = -1;
    std::string out;
    std::string err;
};

/// The word quoted for a POSIX shell.
std::string quote(const std::string& word);
/// The whole file, empty when it cannot be read.
std::string slurp(const std::string& path);
bool contains(const std::string& text, const std::string& part);
/// Whether the shell finds the command.
bool have_tool(const std::string& name);

/// Where and how long a run goes: its working folder (empty: this process's), the file
/// standard input reads (empty: this process's own), and the seconds after which a run
/// still going is ended (0: never).
struct RunPlace
{
    std::string folder;
    std::string stdin_file;
    int seconds = 600;
};

/// Words to put before a program in a shell command line, so that the program gets the signal
/// (times over, each handled before the next) the first time it opens for writing a file whose
/// name holds ".part" (a new file written beside an old one), right after the open.
std::string signal_on_opening_new_file(int signal, int times = 1);

/// Runs the program (argv[0], looked up on the PATH when it has no slash) with its arguments.
RunResult run_program(const std::vector<std::string>& argv, const RunPlace& place = {});
/// Runs a command line through /bin/sh.
RunResult run_shell(const std::string& command, const RunPlace& place = {});

/// A fresh folder of the test's own under the temporary folder, removed with everything in it
/// when it goes.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& tag = "kv-test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

} // namespace kelvane::test
