/*
 * Runs the program under test, or a bash script, inside a temporary folder and returns its status
 * and output. Both kinds of run go through one helper that fixes the working folder, standard
 * input and time limit. The remaining functions read and write files, name the test data and build
 * common arguments.
 */
#include "program_runner.hpp"

#include "tests/support/program_run.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

// The process id keeps test processes running side by side apart, and the random number separates
// folders within one process.
scratch_folder::scratch_folder()
{
    std::random_device rd;
    path_ = fs::temp_directory_path() /
            ("voxscribe-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
}

scratch_folder::~scratch_folder()
{
    // With an error code the removal reports failure instead of throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

namespace {

run_result run_process(const fs::path& folder, const std::vector<std::string>& argv,
                       const std::string& stdin_file, int seconds = hung_run_seconds)
{
    // Without an input file the child reads /dev/null and meets end of file at once, so it cannot
    // wait on a terminal.
    const kelvane::test::RunResult r = kelvane::test::run_program(
        argv, {folder.string(), stdin_file.empty() ? "/dev/null" : stdin_file, seconds});
    return {r.status, r.out, r.err};
}

} // namespace

run_result run_voxscribe(const fs::path& folder, const std::vector<std::string>& args,
                         const std::string& stdin_file, int seconds)
{
    std::vector<std::string> argv{VOXSCRIBE_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(folder, argv, stdin_file, seconds);
}

run_result run_bash(const fs::path& folder, const std::string& script)
{
    return run_process(folder, {"/bin/bash", "-c", script}, "");
}

std::string read_file(const fs::path& path)
{
    return kelvane::test::slurp(path.string());
}

void write_file(const fs::path& path, const std::string& text)
{
    // Replaces any existing file. The stream closes on return, so a program started afterwards
    // sees the full text.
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
    // A final line break adds no empty last line: "a\nb\n" gives two lines, and empty text gives
    // none.
    for ( std::string line; std::getline(ss, line); )
        lines.push_back(line);
    return lines;
}
