/*
 * Runs a program in a forked child whose output streams go to two temporary files, and hands back
 * its status and both texts once it has ended. Files rather than pipes let the parent simply wait:
 * a large output cannot fill a pipe and stall the child. Shell lines and tool lookups go through
 * the same run. A status still at -1 means that nothing was started or that the wait failed.
 */
#include "tests/support/program_run.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvane::test {

namespace {

std::string temporary_folder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

/// An empty file of its own for one output stream, removed when it goes.
struct CaptureFile
{
    CaptureFile()
    {
        std::string pattern = temporary_folder() + "/kv-run-XXXXXX";
        // mkstemp writes the name it chose over the X's, so path is copied only afterwards.
        descriptor = mkstemp(pattern.data());
        path = pattern;
    }
    ~CaptureFile()
    {
        if ( descriptor >= 0 )
            close(descriptor);
        unlink(path.c_str());
    }
    std::string path;
    int descriptor = -1;
};

/// In the child: the folder, the streams and the time limit, then the program. An alarm
/// outlives exec, so a program still running at the limit ends by its signal. Only calls
/// that are safe between fork and exec in a process with threads: nothing allocates here.
[[noreturn]] void become(char* const* args, const RunPlace& place, int out, int err)
{
    if ( !place.folder.empty() && chdir(place.folder.c_str()) != 0 )
        _exit(127);
    if ( !place.stdin_file.empty() )
    {
        const int in = open(place.stdin_file.c_str(), O_RDONLY);
        if ( in < 0 || dup2(in, 0) < 0 )
            _exit(127);
        close(in);
    }
    if ( dup2(out, 1) < 0 || dup2(err, 2) < 0 )
        _exit(127);
    close(out);
    close(err);
    if ( place.seconds > 0 )
    {
        // exec keeps an ignored signal ignored: without this reset, a parent that ignores SIGALRM
        // would leave the run without a limit.
        signal(SIGALRM, SIG_DFL);
        alarm(unsigned(place.seconds));
    }
    execvp(args[0], args);
    _exit(127);
}

} // namespace

std::string quote(const std::string& word)
{
    // Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for ( char c : word )
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string signal_on_opening_new_file(int signal, int times)
{
    std::string words = "LD_PRELOAD=";
    words.append(quote(KV_SIGNAL_ON_OPEN_LIBRARY)).append(" KV_SIGNAL_ON_OPEN=");
    // Signal 15 with times 2 gives 15,15.
    for ( int i = 0; i < times; i++ )
        words.append(i ? "," : "").append(std::to_string(signal));
    return words.append(" ");
}

bool have_tool(const std::string& name)
{
    return run_shell("command -v " + quote(name) + " >/dev/null 2>&1").status == 0;
}

RunResult run_program(const std::vector<std::string>& argv, const RunPlace& place)
{
    RunResult result;
    if ( argv.empty() )
        return result;
    CaptureFile out, err;
    if ( out.descriptor < 0 || err.descriptor < 0 )
        return result;
    std::vector<char*> args;
    for ( const std::string& word : argv )
        args.push_back(const_cast<char*>(word.c_str()));
    // execvp finds the end of the list by this null. The list is built before the fork because the
    // child must not allocate, and its pointers borrow argv's strings.
    args.push_back(nullptr);
    const pid_t child = fork();
    if ( child == 0 )
        become(args.data(), place, out.descriptor, err.descriptor);
    if ( child < 0 )
        return result;
    int status = 0;
    while ( waitpid(child, &status, 0) < 0 )
        if ( errno != EINTR )
            return result;
    // A run ended by SIGALRM (14) gives 142; 127 can also come from become(), when a step before
    // exec or exec itself failed.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(out.path);
    result.err = slurp(err.path);
    return result;
}

RunResult run_shell(const std::string& command, const RunPlace& place)
{
    return run_program({"/bin/sh", "-c", command}, place);
}

ScratchFolder::ScratchFolder(const std::string& tag)
{
    std::string pattern = temporary_folder() + "/" + tag + "-XXXXXX";
    if ( mkdtemp(pattern.data()) )
        path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The path is empty when mkdtemp failed, and then there is nothing to remove.
    if ( !path.empty() )
        std::filesystem::remove_all(path, ignored);
}

} // namespace kelvane::test
