#include "program_runner.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

scratch_folder::scratch_folder()
{
    std::random_device rd;
    path_ = fs::temp_directory_path() /
            ("voxscribe-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
}

scratch_folder::~scratch_folder()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

namespace {

run_result run_process(const fs::path& folder, const std::vector<std::string>& argv,
                       const std::string& stdin_file)
{
    const fs::path out_path = folder / ".stdout";
    const fs::path err_path = folder / ".stderr";
    pid_t pid = ::fork();
    if ( pid == 0 )
    {
        if ( ::chdir(folder.c_str()) != 0 )
            ::_exit(127);
        int in = ::open(stdin_file.empty() ? "/dev/null" : stdin_file.c_str(), O_RDONLY);
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> args;
        for ( const std::string& a : argv )
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    run_result result;
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return result;
}

} // namespace

run_result run_voxscribe(const fs::path& folder, const std::vector<std::string>& args,
                         const std::string& stdin_file)
{
    std::vector<std::string> argv{VOXSCRIBE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(folder, argv, stdin_file);
}

run_result run_bash(const fs::path& folder, const std::string& script)
{
    return run_process(folder, {"/bin/bash", "-c", script}, "");
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string test_data(const std::string& name)
{
    return std::string(VOXSCRIBE_TEST_DATA) + "/" + name;
}
std::string tiny_model()
{
    return test_data("tiny-model.bin");
}
std::string text_model()
{
    return test_data("tiny-model-text.bin");
}
std::string mono_speech()
{
    return test_data("speech.wav");
}
std::string stereo_speech()
{
    return test_data("stereo.wav");
}

std::vector<std::string> base_args(const std::string& model)
{
    return {"-m", model, "-nf", "-t", "2"};
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for ( std::string line; std::getline(ss, line); )
        lines.push_back(line);
    return lines;
}
