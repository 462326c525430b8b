/*
 * Creates scratch folders and runs programs for the tests. run_program sends a child's output to
 * two files in a TempDir of its own, waits for the child, then reads the files into the result.
 * Files rather than pipes let a child write much to both streams without blocking.
 */
#include "test_support.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

TempDir::TempDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "trailcast-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
    if ( !mkdtemp(pattern.data()) )
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The error_code form reports a failed removal instead of throwing, since an exception leaving
    // a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::entries() const
{
    std::vector<std::string> names;
    for ( const auto& e : std::filesystem::directory_iterator(path_) )
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

bool exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& working_dir)
{
    TempDir capture;
    const std::string out_path = capture.file("out");
    const std::string err_path = capture.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Actions run in the order added, so the capture files are opened before the folder changes.
    posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for ( const std::string& a : args )
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult result;
    if ( posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0 )
    {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal gives -1, as does one that was not started.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

std::string trailcast_program()
{
    return std::string(KV_BINARY_DIR) + "/bin/trailcast";
}

} // namespace testing_support
