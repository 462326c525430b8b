/*
 * Runs the transcoder and outside tools for the tests and turns their output into short strings or
 * yes/no answers that a test can compare. Shell helpers go through run_shell, while dezadi()
 * starts the program directly from a list of words. The media folder is made on the first call of
 * media(), and later calls reuse its path. Folders from fresh_folder are recorded in one shared
 * list and removed when the test program ends. The failure suite joins these parts: it fills in
 * media paths, runs in a fresh folder and checks status and message.
 */
#include "test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace dezadi_test {

namespace {
std::string trim(std::string s)
{
    while ( !s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r') )
        s.pop_back();
    return s;
}
} // namespace

Result run_shell(const std::string& command, const std::string& folder)
{
    // The limit of 120 is twice run_seconds, so a transcoder started through time_limited is ended
    // by its own limit first.
    return kelvane::test::run_shell(command, {folder, "", 120});
}

const std::string& media()
{
    // A static local is initialised once, even if several threads call at the same time, so the
    // script runs at most once per process.
    static const std::string dir = [] {
        std::string d = std::string(KV_BINARY_DIR) + "/dezadi-media";
        // Set before the script runs, so that it and every later child process inherit the
        // registry path inside the build's folder.
        setenv("GST_REGISTRY", (d + "/gst-registry.bin").c_str(), 1);
        run_shell("sh " + quote(std::string(KV_SOURCE_DIR) + "/tests/support/make_media.sh") + " " +
                      quote(d) + " " +
                      quote(std::string(KV_SOURCE_DIR) + "/mediatools/dezadi/tests/media_list.sh"),
                  "/");
        return d;
    }();
    return dir;
}

std::string media(const std::string& name)
{
    return media() + "/" + name;
}

namespace {
// The folders the tests made, removed when the test program ends.
struct Folders
{
    std::vector<std::string> made;
    ~Folders()
    {
        for ( const std::string& f : made )
        {
            std::error_code ignored;
            // The overload with an error code does not throw, which matters in a destructor; a
            // folder that is already gone is no problem.
            std::filesystem::remove_all(f, ignored);
        }
    }
};
Folders folders;
} // namespace

std::string fresh_folder(const std::string& tag)
{
    std::string templ = "/tmp/dezadi-" + tag + "-XXXXXX";
    // mkdtemp replaces the six X in place, so it needs a writable copy that ends in a null
    // character.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    std::string folder = mkdtemp(buf.data());
    folders.made.push_back(folder);
    return folder;
}

std::string dezadi_binary()
{
    return std::string(KV_BINARY_DIR) + "/bin/dezadi";
}

std::string sondar_binary()
{
    return std::string(KV_BINARY_DIR) + "/bin/sondar";
}

std::string time_limited(const std::string& program)
{
    // In the foreground, timeout hands each signal it gets to the program alone.
    return "timeout --foreground -s KILL " + std::to_string(run_seconds) + " " + quote(program);
}

std::string dezadi_command()
{
    return time_limited(dezadi_binary());
}

Result dezadi(const std::vector<std::string>& args, const std::string& folder)
{
    // No shell is involved, so the words need no quoting.
    std::vector<std::string> argv = {dezadi_binary(), "-hide_banner"};
    argv.insert(argv.end(), args.begin(), args.end());
    return kelvane::test::run_program(argv, {folder, "/dev/null", run_seconds});
}

std::string mediainfo(const std::string& inform, const std::string& file)
{
    return trim(run_shell("mediainfo " + quote("--Inform=" + inform) + " " + quote(file), "/").out);
}

std::string sondar_codecs(const std::string& file)
{
    std::string out =
        run_shell(quote(sondar_binary()) + " -v error -show_entries stream=codec_name -of flat " +
                      quote(file),
                  "/")
            .out;
    // Only the file's own stream list: lines such as streams.stream.0.codec_name="h264".
    const std::string prefix = "streams.stream.";
    std::string joined;
    std::istringstream in(out);
    for ( std::string line; std::getline(in, line); )
    {
        size_t quote_at = line.find("codec_name=\"");
        if ( line.compare(0, prefix.size(), prefix) || quote_at == std::string::npos )
            continue;
        // 12 is the length of codec_name=" with its opening quote. From
        // streams.stream.0.codec_name="h264" this leaves h264", and the closing quote is dropped
        // next.
        std::string name = line.substr(quote_at + 12);
        if ( !name.empty() && name.back() == '"' )
            name.pop_back();
        if ( !joined.empty() )
            joined += ',';
        joined += name;
    }
    return joined;
}

bool discoverer_accepts(const std::string& file)
{
    Result r = run_shell("gst-discoverer-1.0 " + quote(file), "/");
    // The text matches only durations below one minute, so a longer file is not accepted.
    return r.status == 0 && contains(r.out, "Duration: 0:00:");
}

// Works on its own copy of the words. A -f counts for the next -i only: in -f lavfi -i A -i B, A
// stays as it is and B gets the media path.
std::vector<std::string> with_media_paths(std::vector<std::string> args)
{
    bool lavfi = false;
    // Stops one word early, so args[i + 1] always exists, and an empty list is left alone.
    for ( size_t i = 0; i + 1 < args.size(); i++ )
    {
        if ( args[i] == "-f" )
            lavfi = args[i + 1] == "lavfi";
        if ( args[i] == "-i" )
        {
            if ( !lavfi )
                args[i + 1] = media(args[i + 1]);
            lavfi = false;
        }
    }
    return args;
}

TEST_P(DezadiFailure, ExitStatusAndMessage)
{
    const FailureCase& c = GetParam();
    Result r = dezadi(with_media_paths(c.args), fresh_folder("failure"));
    EXPECT_EQ(r.status, c.status) << r.err;
    // Listings and help that a refusal prints go to standard output.
    EXPECT_TRUE(contains(r.err + r.out, c.message)) << r.err;
}

// gtest uses this as part of the test's name, so each case name must be unique in its table and
// hold only letters, digits and underscores.
std::string failure_case_name(const testing::TestParamInfo<FailureCase>& info)
{
    return info.param.name;
}

} // namespace dezadi_test
