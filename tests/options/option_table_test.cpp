// One table of bad option values by program: each value that a numeric option cannot take ends
// the run with the program's error status and a message naming the option (and its limit, where
// it has one), and leaves the run's folder as it was: no output written, an existing one kept.
// Values a program gives a meaning of its own (a negative split frame counting from the end, a
// volume held within 0 to 100, a loop count of -1 for ever, an output's -ar or -ac of 0 for
// "as the source has it", a queue size of 0 for the usual one) have no cell here.
#include <gtest/gtest.h>

#include "tests/support/case_name.hpp"
#include "tests/support/program_run.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kelvane::test::RunPlace;
using kelvane::test::ScratchFolder;

// Each run of a program here reads one small input; one still going after this has hung.
constexpr int kRunSeconds = 60;

// The bad values of the table, by name.
const std::string negative = "-1";
const std::string zero = "0";
const std::string two_31 = "2147483648";
const std::string two_63 = "9223372036854775808";
const std::string huge = "1e308";
const std::string not_a_number = "nan";
const std::string infinite = "inf";
const std::string empty = "";
const std::string word = "abc";

// The values that are not numbers, or lie beyond every 64-bit or double range.
const std::vector<std::string> no_number = {two_63, huge, not_a_number, infinite, empty, word};

std::vector<std::string> with(std::vector<std::string> values, const std::vector<std::string>& more)
{
    values.insert(values.end(), more.begin(), more.end());
    return values;
}

// One option of one program: its command line with "@" where the value goes, the values it
// refuses, what its message names, the limit it tells (for the values given in limited; empty:
// every value) and the status it ends with.
struct OptionRows
{
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> values;
    std::string named;
    std::string limit = {};
    std::vector<std::string> limited = {};
    int status = 1;
};

// One cell: a program run with one bad value.
struct Cell
{
    std::string program;
    std::vector<std::string> arguments;
    std::string value;
    std::string named;
    std::string limit;
    int status;
};

const std::string wav = "in.wav";
const std::string lottie = "doc.json";
const std::string video = "v.mkv";

const std::vector<std::string> dezadi_out = {"-hide_banner", "-nostdin", "-y", "-i", wav};
const std::vector<std::string> reeler_run = {"-hide_banner", "-nodisp", "-autoexit"};
const std::vector<std::string> kiln_clips = {"colour:red", "out=9", "colour:blue", "out=9"};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> dezadi_output(const std::string& option)
{
    return join(dezadi_out, {option, "@", "out.wav"});
}

// The option given to the input, before its "-i" (where program-wide options go too).
std::vector<std::string> dezadi_input(const std::string& option)
{
    return {"-hide_banner", "-nostdin", "-y", option, "@", "-i", wav, "out.wav"};
}

std::vector<std::string> reeler(const std::string& option)
{
    return join(reeler_run, {option, "@", wav});
}

std::vector<std::string> voxscribe(const std::string& option)
{
    return {option, "@", "-otxt", wav};
}

std::vector<std::string> kiln(const std::vector<std::string>& words)
{
    return join(join(kiln_clips, words), {"-consumer", "avformat:out.mkv", "-silent"});
}

// Every value a whole count refuses when it must be 1 or more.
const std::vector<std::string> no_count = with({negative, zero, two_31}, no_number);
// Every value a whole number of 32 bits refuses beyond its own range.
const std::vector<std::string> no_int = with({two_31}, no_number);
// Every value a time refuses where it may be 0 or negative; 2^31 seconds is a time.
const std::vector<std::string> no_time = no_number;
// Every value a probability refuses.
const std::vector<std::string> no_probability = {negative, "1.5", not_a_number,
                                                 infinite, empty, word};
// Every value a number of seconds the muxer keeps as int microseconds refuses, and those of
// them that are read as numbers.
const std::vector<std::string> no_mux_seconds = with({negative, "2148"}, no_number);
const std::vector<std::string> no_number_seconds = {negative, "2148",       two_63,
                                                    huge,     not_a_number, infinite};
// Every value a threshold that may be as large as it likes refuses.
const std::vector<std::string> no_threshold = {negative, "-inf", not_a_number, empty, word};
// Every value a count of queued packets refuses.
const std::vector<std::string> no_queue_size = with({negative, "1048577", two_31}, no_number);

const std::vector<OptionRows>& option_rows()
{
    static const std::vector<OptionRows> rows = {
        // kelvane
        {"kelvane",
         {lottie, "--render", "out.png", "--frame", "@"},
         with({negative, two_31}, no_number),
         "frame",
         "9",
         {negative, two_31, two_63}},
        {"kelvane",
         {"--window-size", "@", "--default-ui"},
         {"-1x10", "0x0", "100000x100000", "2147483648x1", "nanxnan", empty, word, "1e308x1"},
         "window-size",
         "16384",
         {"-1x10", "0x0", "100000x100000"}},
        // voxscribe: refusals end with its usage status, 2
        {"voxscribe",
         voxscribe("-t"),
         with({negative, zero, two_31}, {not_a_number, infinite, empty, word}),
         "-t",
         "256",
         {negative, zero},
         2},
        {"voxscribe",
         voxscribe("-p"),
         with({negative, zero, two_31}, {not_a_number, infinite, empty, word}),
         "-p",
         "16",
         {negative, zero},
         2},
        {"voxscribe",
         voxscribe("-ot"),
         {negative, two_31, not_a_number, infinite, empty, word},
         "-ot",
         "0",
         {negative},
         2},
        {"voxscribe",
         voxscribe("-d"),
         {negative, two_31, not_a_number, infinite, empty, word},
         "-d",
         "0",
         {negative},
         2},
        {"voxscribe",
         voxscribe("-ac"),
         {negative, two_31, not_a_number, infinite, empty, word},
         "-ac",
         "1500",
         {negative},
         2},
        {"voxscribe",
         voxscribe("-bo"),
         {"9", two_31, two_63, not_a_number, infinite, empty, word},
         "-bo",
         "8",
         {"9"},
         2},
        {"voxscribe",
         voxscribe("-bs"),
         {"9", two_31, two_63, not_a_number, infinite, empty, word},
         "-bs",
         "8",
         {"9"},
         2},
        {"voxscribe",
         voxscribe("-on"),
         {negative, two_31, two_63, not_a_number, infinite, empty, word},
         "-on",
         "at least 0",
         {negative},
         2},
        {"voxscribe",
         voxscribe("-ml"),
         {two_31, two_63, not_a_number, infinite, empty, word},
         "-ml",
         "",
         {},
         2},
        {"voxscribe", voxscribe("-tp"), with({negative, two_31}, no_number), "-tp", "1", {}, 2},
        {"voxscribe", voxscribe("-wt"), no_probability, "-wt", "between 0 and 1", {}, 2},
        {"voxscribe", voxscribe("-nth"), no_probability, "-nth", "between 0 and 1", {}, 2},
        {"voxscribe",
         voxscribe("-et"),
         {negative, not_a_number, infinite, "1e39", empty, word},
         "-et",
         "at least 0",
         {},
         2},
        {"voxscribe",
         voxscribe("-lpt"),
         {"1", not_a_number, "-inf", "-1e39", empty, word},
         "-lpt",
         "at most 0",
         {},
         2},
        {"voxscribe",
         voxscribe("--grammar-penalty"),
         {negative, not_a_number, infinite, empty, word},
         "--grammar-penalty",
         "at least 0",
         {},
         2},
        {"voxscribe",
         voxscribe("-tpi"),
         with({negative, two_31, "0.0000001"}, no_number),
         "-tpi",
         "1",
         {},
         2},
        // dezadi
        {"dezadi", dezadi_output("-threads"), with({negative, two_31}, no_number), "threads",
         "256"},
        {"dezadi",
         join({"-hide_banner", "-nostdin", "-y", "-filter_threads", "@", "-i", wav}, {"out.wav"}),
         with({negative, two_31}, no_number),
         "filter_threads",
         "256",
         {negative, two_31}},
        {"dezadi",
         join({"-hide_banner", "-nostdin", "-y", "-filter_complex_threads", "@", "-i", wav},
              {"out.wav"}),
         with({negative, two_31}, no_number), "filter_complex_threads"},
        {"dezadi",
         dezadi_output("-t"),
         with({negative, zero}, no_time),
         "t",
         "more than 0",
         {negative, zero}},
        {"dezadi", dezadi_output("-ss"), no_time, "ss"},
        {"dezadi", dezadi_output("-to"), with({negative}, no_time), "to"},
        {"dezadi",
         dezadi_output("-frames"),
         with({negative, zero}, no_number),
         "frame",
         "between 1 and",
         {negative, zero}},
        {"dezadi",
         {"-hide_banner", "-nostdin", "-y", "-i", video, "-frames:v", "@", "-c:v", "ffv1",
          "out.mkv"},
         {negative, zero},
         "frames",
         "between 1 and"},
        {"dezadi",
         dezadi_output("-fs"),
         with({negative, zero}, no_number),
         "fs",
         "0 bytes",
         {negative, zero}},
        {"dezadi",
         dezadi_output("-ar"),
         with({negative, "1000001", two_31}, no_number),
         "ar",
         "1000000",
         {negative, "1000001"}},
        {"dezadi",
         dezadi_input("-ar"),
         with({negative, zero, "1000001", two_31}, no_number),
         "ar",
         "1000000",
         {negative, zero, "1000001"}},
        {"dezadi",
         dezadi_output("-ac"),
         with({negative, "513", two_31}, no_number),
         "ac",
         "512",
         {negative, "513"}},
        {"dezadi",
         dezadi_input("-ac"),
         with({negative, zero, "513", two_31}, no_number),
         "ac",
         "512",
         {negative, zero, "513"}},
        {"dezadi",
         dezadi_output("-thread_queue_size"),
         no_queue_size,
         "thread_queue_size",
         "1048576",
         {negative, "1048577"}},
        {"dezadi",
         dezadi_input("-thread_queue_size"),
         no_queue_size,
         "thread_queue_size",
         "1048576",
         {negative, "1048577"}},
        {"dezadi",
         dezadi_output("-max_muxing_queue_size"),
         no_queue_size,
         "max_muxing_queue_size",
         "1048576",
         {negative, "1048577"}},
        {"dezadi",
         dezadi_output("-muxing_queue_data_threshold"),
         with({negative, two_31}, no_number),
         "muxing_queue_data_threshold",
         "2147483647",
         {negative, two_31}},
        {"dezadi",
         dezadi_input("-itsscale"),
         with({zero, negative, "1e-300"}, no_number),
         "itsscale",
         "1000000",
         {zero, negative, "1e-300", two_63, huge, not_a_number, infinite}},
        {"dezadi",
         dezadi_input("-dts_delta_threshold"),
         no_threshold,
         "dts_delta_threshold",
         "between 0 and",
         {negative, "-inf", not_a_number}},
        {"dezadi",
         dezadi_input("-dts_error_threshold"),
         no_threshold,
         "dts_error_threshold",
         "between 0 and",
         {negative, "-inf", not_a_number}},
        {"dezadi",
         dezadi_input("-max_error_rate"),
         no_threshold,
         "max_error_rate",
         "between 0 and",
         {negative, "-inf", not_a_number}},
        {"dezadi", dezadi_output("-muxdelay"), no_mux_seconds, "muxdelay", "2147",
         no_number_seconds},
        {"dezadi", dezadi_output("-muxpreload"), no_mux_seconds, "muxpreload", "2147",
         no_number_seconds},
        {"dezadi", dezadi_output("-shortest_buf_duration"), no_mux_seconds, "shortest_buf_duration",
         "2147", no_number_seconds},
        {"dezadi",
         dezadi_output("-q"),
         with({"18199014"}, no_number),
         "q",
         "18199013",
         {"18199014", two_63, huge, not_a_number, infinite}},
        {"dezadi",
         {"-hide_banner", "-nostdin", "-y", "-display_rotation", "@", "-i", video, "-c:v", "ffv1",
          "out.mkv"},
         with({"361", "-361"}, no_number),
         "display_rotation",
         "360",
         {"361", "-361", two_63, huge, not_a_number, infinite}},
        {"dezadi",
         {"-hide_banner", "-nostdin", "-y", "-i", video, "-r", "@", "-c:v", "ffv1", "out.mkv"},
         with({negative, zero, two_31, "1/0"}, no_number),
         "frame",
         "1000000",
         {two_31}},
        {"dezadi",
         {"-hide_banner", "-nostdin", "-y", "-r", "@", "-i", video, "-c:v", "ffv1", "out.mkv"},
         with({negative, zero, two_31, "1/0"}, no_number),
         "frame",
         "1000000",
         {two_31}},
        {"dezadi",
         join({"-hide_banner", "-nostdin", "-y", "-stream_loop", "@", "-i", wav}, {"out.wav"}),
         no_int,
         "stream_loop",
         "2147483647",
         {two_31, two_63, huge, infinite}},
        {"dezadi",
         dezadi_input("-t"),
         with({negative, zero}, no_time),
         "t",
         "more than 0",
         {negative, zero}},
        {"dezadi",
         {"-hide_banner", "-nostdin", "-y", "-readrate", "@", "-i", wav, "out.wav"},
         with({negative, two_31}, no_number),
         "readrate",
         "1000000",
         {two_31, two_63, huge, not_a_number, infinite}},
        {"dezadi",
         {"-hide_banner", "-nostdin", "-y", "-readrate", "1000", "-readrate_initial_burst", "@",
          "-i", wav, "out.wav"},
         with({negative}, no_number),
         "readrate_initial_burst",
         "1000000000",
         {two_63, huge, not_a_number, infinite}},
        // sondar
        {"sondar",
         {"-hide_banner", "-read_intervals", "@", "-show_packets", wav},
         with(no_number, {"%+#-1", "%+#", "%+#abc", "%+#1e308", "%+#nan"}),
         "read_interval"},
        // reeler
        {"reeler", reeler("-t"), with({negative, zero}, no_time), "t"},
        {"reeler", reeler("-ss"), no_time, "ss"},
        {"reeler", reeler("-loop"), no_int, "loop", "2147483647", {two_31, two_63, huge, infinite}},
        {"reeler", reeler("-volume"), no_int, "volume"},
        {"reeler",
         reeler("-x"),
         no_count,
         "x",
         "2147483647",
         {negative, zero, two_31, two_63, huge}},
        {"reeler",
         reeler("-y"),
         no_count,
         "y",
         "2147483647",
         {negative, zero, two_31, two_63, huge}},
        {"reeler",
         reeler("-filter_threads"),
         with({negative}, no_int),
         "filter_threads",
         "256",
         {negative}},
        {"reeler",
         reeler("-seek_interval"),
         {huge, not_a_number, infinite, empty, word},
         "seek_interval"},
        {"reeler",
         reeler("-showmode"),
         with({negative}, no_int),
         "showmode",
         "2",
         {negative, two_31, two_63, huge, infinite}},
        {"reeler", reeler("-bytes"), no_int, "bytes"},
        {"reeler", reeler("-left"), no_int, "left"},
        {"reeler", reeler("-rdftspeed"), no_int, "rdftspeed"},
        // kiln: numbers of the composition's words and of a profile file
        {"kiln", kiln({"-blank", "@"}), with({negative, two_31}, no_number), "-blank",
         "2147483647"},
        {"kiln", kiln({"-repeat", "@"}), with({negative, two_31}, no_number), "-repeat",
         "2147483647"},
        {"kiln", kiln({"-split", "@"}), with({zero, two_31}, no_number), "-split", "2147483647",
         with({two_31}, no_number)},
        {"kiln", kiln({"-mix", "@"}), no_count, "-mix", "2147483647"},
        {"kiln", kiln({"-join", "@"}), no_count, "-join", "2147483647"},
        {"kiln", kiln({"in=@"}), with({negative, two_31}, no_number), "in=", "2147483647"},
        {"kiln", kiln({"out=@"}), with({negative, two_31}, no_number), "out=", "2147483647"},
        {"kiln", kiln({"length=@"}), no_count, "length=", "2147483647"},
        {"kiln",
         join(kiln_clips, {"-consumer", "avformat:out.mkv", "scale=@", "-silent"}),
         {"1e30", "1000", "0.0001"},
         "scale",
         "16384"},
        // kiln: files that configure a run are read only up to their size limit
        {"kiln",
         join({"-profile", "@"}, kiln({})),
         {"large.profile", "/dev/zero"},
         "profile",
         "65536"},
        {"kiln", join({"@"}, kiln({})), {"large.kiln"}, "project file", "16777216"},
        {"kiln",
         join({"-profile", "width.profile"}, kiln({})),
         no_count,
         "width",
         "16384",
         {negative, zero}},
        {"kiln",
         join({"-profile", "frame_rate_num.profile"}, kiln({})),
         no_count,
         "frame_rate_num",
         "1000",
         {negative, zero}},
        {"kiln",
         join({"-profile", "frame_rate_den.profile"}, kiln({})),
         no_count,
         "frame_rate_den",
         "65535",
         {negative, zero}},
        {"kiln",
         join({"-profile", "height.profile"}, kiln({})),
         no_count,
         "height",
         "16384",
         {negative, zero}},
        {"kiln",
         join({"-profile", "sample_aspect_num.profile"}, kiln({})),
         with({"65536"}, no_count),
         "sample_aspect_num",
         "65535",
         {negative, zero, "65536"}},
        {"kiln",
         join({"-profile", "sample_aspect_den.profile"}, kiln({})),
         with({"65536"}, no_count),
         "sample_aspect_den",
         "65535",
         {negative, zero, "65536"}},
    };
    return rows;
}

std::vector<Cell> cells()
{
    std::vector<Cell> all;
    for ( const OptionRows& rows : option_rows() )
        for ( const std::string& value : rows.values )
        {
            const bool limited =
                rows.limited.empty() ||
                std::find(rows.limited.begin(), rows.limited.end(), value) != rows.limited.end();
            all.push_back({rows.program, rows.arguments, value, rows.named,
                           limited ? rows.limit : std::string(), rows.status});
        }
    return all;
}

std::string program_path(const std::string& program)
{
    return std::string(KV_BINARY_DIR) + "/bin/" + program;
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A second of silence: 16-bit mono samples at 16 kHz.
std::string silent_wav()
{
    const uint32_t samples = 16000, data = samples * 2;
    std::string bytes;
    auto word = [&](uint32_t v, int size) {
        for ( int i = 0; i < size; i++ )
            bytes += char((v >> (8 * i)) & 0xff);
    };
    bytes += "RIFF";
    word(36 + data, 4);
    bytes += "WAVEfmt ";
    word(16, 4);
    word(1, 2);
    word(1, 2);
    word(16000, 4);
    word(32000, 4);
    word(2, 2);
    word(16, 2);
    bytes += "data";
    word(data, 4);
    bytes.append(data, '\0');
    return bytes;
}

// Ten frames of a red square.
const char* const small_lottie =
    R"({"v":"5.7.1","fr":25,"ip":0,"op":10,"w":16,"h":16,"nm":"t","ddd":0,"assets":[],)"
    R"("layers":[{"ddd":0,"ind":1,"ty":4,"nm":"s","sr":1,"ks":{"o":{"a":0,"k":100},)"
    R"("r":{"a":0,"k":0},"p":{"a":0,"k":[8,8,0]},"a":{"a":0,"k":[0,0,0]},)"
    R"("s":{"a":0,"k":[100,100,100]}},"ao":0,"shapes":[{"ty":"rc","d":1,"s":{"a":0,"k":[8,8]},)"
    R"("p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0},"nm":"r"},{"ty":"fl","c":{"a":0,"k":[1,0,0,1]},)"
    R"("o":{"a":0,"k":100},"r":1,"nm":"f"}],"ip":0,"op":10,"st":0,"bl":0}]})";

// Ten H.264 pictures of 32x32 at 25 frames a second, made by GStreamer.
void make_video(const ScratchFolder& folder)
{
    if ( !kelvane::test::have_tool("gst-launch-1.0") )
        GTEST_SKIP() << "no gst-launch-1.0 to make the video input";
    const auto made = kelvane::test::run_shell(
        "GST_REGISTRY=gst-registry.bin gst-launch-1.0 -q videotestsrc num-buffers=10 ! "
        "video/x-raw,width=32,height=32,framerate=25/1 ! x264enc ! h264parse ! matroskamux ! "
        "filesink location=" +
            video + " && rm -f gst-registry.bin",
        {folder.path, "/dev/null", kRunSeconds});
    ASSERT_EQ(made.status, 0) << made.err;
}

// The files one byte past what kiln reads of a profile or a project, when the value names one:
// lines of a profile's own, then nothing (a file with a hole).
void make_large_file(const ScratchFolder& folder, const std::string& name)
{
    const std::map<std::string, std::uintmax_t> sizes = {{"large.profile", 64 * 1024 + 1},
                                                         {"large.kiln", 16 * 1024 * 1024 + 1}};
    const auto size = sizes.find(name);
    if ( size == sizes.end() )
        return;
    write_file(folder.file(name), name == "large.kiln" ? "colour:red\nout=9\n" : "width=16\n");
    std::filesystem::resize_file(folder.file(name), size->second);
}

// A 16x16 profile of square pixels at 25 frames a second with one field given the value.
std::string profile_with(const std::string& field, const std::string& value)
{
    std::map<std::string, std::string> fields = {
        {"width", "16"},         {"height", "16"},           {"frame_rate_num", "25"},
        {"frame_rate_den", "1"}, {"sample_aspect_num", "1"}, {"sample_aspect_den", "1"}};
    fields[field] = value;
    std::string text = "description=table\n";
    for ( const auto& [key, v] : fields )
        text += key + "=" + v + "\n";
    return text;
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for ( const auto& entry : std::filesystem::recursive_directory_iterator(folder) )
        files[std::filesystem::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? kelvane::test::slurp(entry.path().string()) : "(folder)";
    return files;
}

std::string lower(std::string text)
{
    for ( char& c : text )
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether a line of text holds the part, in any letter case.
bool some_line_holds(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    std::string line;
    while ( std::getline(lines, line) )
        if ( lower(line).find(lower(part)) != std::string::npos )
            return true;
    return false;
}

// The option as written: the word before the value, or the word that holds it.
std::string option_of(const Cell& cell)
{
    for ( size_t i = 0; i < cell.arguments.size(); i++ )
        if ( cell.arguments[i].find('@') != std::string::npos )
            return cell.arguments[i] == "@" && i > 0 ? cell.arguments[i - 1] : cell.arguments[i];
    return cell.named;
}

// The cell's run as a shell command: the editor's settings and caches go to home, and its
// windows to the offscreen platform.
std::string command_line(const Cell& cell, const std::string& home)
{
    using kelvane::test::quote;
    // The program takes the shell's place, so that the run's time limit ends the program itself.
    std::string line = "exec env ";
    for ( const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"} )
        line.append(variable).append("=").append(quote(home)).append(" ");
    line.append("QT_QPA_PLATFORM=offscreen ").append(quote(program_path(cell.program)));
    for ( std::string argument : cell.arguments )
    {
        if ( const auto at = argument.find('@'); at != std::string::npos )
            argument.replace(at, 1, cell.value);
        line.append(" ").append(quote(argument));
    }
    return line;
}

// The value as a case name can hold it: signs and the empty text in words.
std::string spelled(std::string value)
{
    if ( value.empty() )
        return "empty";
    for ( size_t at = value.find('-'); at != std::string::npos; at = value.find('-', at) )
        value.replace(at, 1, " minus ");
    for ( size_t at = value.find('+'); at != std::string::npos; at = value.find('+', at) )
        value.replace(at, 1, " plus ");
    return value;
}

class OptionTable : public ::testing::TestWithParam<Cell>
{};

TEST_P(OptionTable, BadValueIsRefusedAndWritesNothing)
{
    const Cell& cell = GetParam();
    ScratchFolder folder("kv-option-table");
    write_file(folder.file(wav), silent_wav());
    write_file(folder.file(lottie), small_lottie);
    // Outputs the runs would write are there already: a refused run keeps them as they are.
    for ( const char* output : {"out.wav", "out.mkv", "out.png", "in.wav.txt"} )
        write_file(folder.file(output), "kept\n");
    if ( std::find(cell.arguments.begin(), cell.arguments.end(), video) != cell.arguments.end() )
        make_video(folder);
    make_large_file(folder, cell.value);
    for ( const char* field : {"width", "height", "frame_rate_num", "frame_rate_den",
                               "sample_aspect_num", "sample_aspect_den"} )
        write_file(folder.file(std::string(field) + ".profile"), profile_with(field, cell.value));
    const auto before = snapshot(folder.path);

    RunPlace place{folder.path, "/dev/null", kRunSeconds};
    const auto result = kelvane::test::run_shell(command_line(cell, folder.file("home")), place);

    EXPECT_EQ(result.status, cell.status) << result.err;
    const std::string said = result.err + result.out;
    EXPECT_TRUE(some_line_holds(said, cell.named)) << "no line names " << cell.named << ":\n"
                                                   << said;
    if ( !cell.limit.empty() )
    {
        EXPECT_TRUE(some_line_holds(said, cell.limit))
            << "no line tells the limit " << cell.limit << ":\n"
            << said;
    }
    std::filesystem::remove_all(folder.file("home"));
    EXPECT_EQ(snapshot(folder.path), before);
}

INSTANTIATE_TEST_SUITE_P(Programs, OptionTable, ::testing::ValuesIn(cells()),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                             const Cell& c = info.param;
                             return kelvane::test::case_name(info.index, c.program + " " +
                                                                             option_of(c) + " " +
                                                                             spelled(c.value));
                         });

} // namespace
