// Runs voxscribe (or a shell command) in a scratch folder and collects what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct run_result
{
    int status = -1;
    std::string out;
    std::string err;
};

// A fresh folder under the system's temporary folder, removed again on destruction.
class scratch_folder
{
public:
    scratch_folder();
    ~scratch_folder();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A run still going after this many seconds has hung.
constexpr int hung_run_seconds = 600;

// Runs the program with the arguments in folder; stdin_file, when given, is its standard input.
run_result run_voxscribe(const std::filesystem::path& folder, const std::vector<std::string>& args,
                         const std::string& stdin_file = "", int seconds = hung_run_seconds);

// Runs a bash script text in folder.
run_result run_bash(const std::filesystem::path& folder, const std::string& script);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

// Paths of the generated test data.
std::string test_data(const std::string& name);
std::string tiny_model();
std::string text_model();
std::string mono_speech();
std::string stereo_speech();
// The deterministic settings every transcription test uses.
std::vector<std::string> base_args(const std::string& model = tiny_model());
std::vector<std::string> split_lines(const std::string& text);
