// Running the transcoder and the outside peers from the tests, on media made by
// media_list.sh.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.hpp"

namespace dezadi_test {

using Result = kelvane::test::RunResult;
using kelvane::test::contains;
using kelvane::test::quote;

// Each run of the transcoder here ends by itself within this many seconds: one still going
// has hung, and is ended, so that the test fails at once.
constexpr int run_seconds = 60;

// Runs a shell command line (with a generous time limit) in the given folder.
Result run_shell(const std::string& command, const std::string& folder);
// The program as the first words of a shell command that ends it once it has run for
// run_seconds. It stays the only process of the command, and a signal sent to the command
// reaches it once.
std::string time_limited(const std::string& program);
// The media folder, made once per build.
const std::string& media();
std::string media(const std::string& name);
// A fresh empty folder for one test.
std::string fresh_folder(const std::string& tag);
std::string dezadi_binary();
std::string sondar_binary();
// dezadi as the first words of a shell command, ended after run_seconds.
std::string dezadi_command();
// dezadi -hide_banner with the words, standard input from /dev/null, run in folder, ended
// after run_seconds.
Result dezadi(const std::vector<std::string>& args, const std::string& folder);
// mediainfo --Inform=TEMPLATE FILE, trimmed.
std::string mediainfo(const std::string& inform, const std::string& file);
// The codec names of a file's streams, by sondar, joined with ','.
std::string sondar_codecs(const std::string& file);
// Whether gst-discoverer-1.0 reads the file and reports a duration.
bool discoverer_accepts(const std::string& file);
// The words with the media folder's paths for the inputs (-i) that are files, not lavfi
// sources.
std::vector<std::string> with_media_paths(std::vector<std::string> args);

// A command line dezadi refuses: its words (inputs named as in the media folder), the exit
// status and a part of what it prints.
struct FailureCase
{
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* message;
};
// The failure-case suite, one for every table of cases:
//   INSTANTIATE_TEST_SUITE_P(PREFIX, DezadiFailure, testing::ValuesIn(TABLE), failure_case_name);
class DezadiFailure : public testing::TestWithParam<FailureCase>
{};
std::string failure_case_name(const testing::TestParamInfo<FailureCase>& info);

} // namespace dezadi_test
