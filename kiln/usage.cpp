// The usage and version texts.
#include "kiln.h"

#include <cstdio>
#include <cstring>

namespace {

// Printed by show_version after the program name; nothing else in these usage texts shows it.
const char* const kVersion = "7.33.0";

// One line of the option list. Both members point at string literals, so a row owns nothing and
// can be constant.
struct UsageRow
{
    // Printed in a column 41 wide, so keep it to 40 characters or fewer.
    const char* syntax;
    const char* description;
};

// Rows are printed in this order, with no sorting. The table is help text alone: a row added here
// documents an option but does not make it work. The -loglevel row ends in an open "|" because
// show_usage prints the remaining levels on a line below it.
const UsageRow usage_rows[] = {
    {"-attach filter[:arg] [name=value]*", "Attach a filter to the output"},
    {"-attach-cut filter[:arg] [name=value]*", "Attach a filter to a cut"},
    {"-attach-track filter[:arg] [name=value]*", "Attach a filter to a track"},
    {"-attach-clip filter[:arg] [name=value]*", "Attach a filter to a producer"},
    {"-audio-track | -hide-video", "Add an audio-only track"},
    {"-blank frames", "Add blank silence to a track"},
    {"-chain id[:arg] [name=value]*", "Add a producer as a chain"},
    {"-consumer id[:arg] [name=value]*", "Set the consumer (sink)"},
    {"-debug", "Set the logging level to debug"},
    {"-filter filter[:arg] [name=value]*", "Add a filter to the current track"},
    {"-getc", "Get keyboard input using getc"},
    {"-group [name=value]*", "Apply properties repeatedly"},
    {"-help", "Show this message"},
    {"-jack", "Enable JACK transport synchronization"},
    {"-join clips", "Join multiple clips into one cut"},
    {"-link id[:arg] [name=value]*", "Add a link to a chain"},
    {"-loglevel \"quiet\" | \"panic\" | \"fatal\" |", "Set the logging level (least to most)"},
    {"-mix length", "Add a mix between the last two cuts"},
    {"-mixer transition", "Add a transition to the mix"},
    {"-null-track | -hide-track", "Add a hidden track"},
    {"-profile name", "Set the processing settings"},
    {"-progress", "Display progress along with position"},
    {"-query", "List all of the registered services"},
    {"-query \"consumers\" | \"consumer\"=id", "List consumers or show info about one"},
    {"-query \"filters\" | \"filter\"=id", "List filters or show info about one"},
    {"-query \"links\" | \"link\"=id", "List links or show info about one"},
    {"-query \"producers\" | \"producer\"=id", "List producers or show info about one"},
    {"-query \"transitions\" | \"transition\"=id", "List transitions, show info about one"},
    {"-query \"profiles\" | \"profile\"=id", "List profiles, show info about one"},
    {"-query \"presets\" | \"preset\"=id", "List presets, show info about one"},
    {"-query \"formats\"", "List audio/video formats"},
    {"-query \"audio_codecs\"", "List audio codecs"},
    {"-query \"video_codecs\"", "List video codecs"},
    {"-quiet", "Set the logging level to quiet"},
    {"-remove", "Remove the most recent cut"},
    {"-repeat times", "Repeat the last cut"},
    {"-repository path", "Set the directory of VORN modules"},
    {"-serialise [filename]", "Write the commands to a text file"},
    {"-setlocale", "Make numeric strings locale-sensitive"},
    {"-silent", "Do not display position/transport"},
    {"-split relative-frame", "Split the last cut into two cuts"},
    {"-swap", "Rearrange the last two cuts"},
    {"-track", "Add a track"},
    {"-transition id[:arg] [name=value]*", "Add a transition"},
    {"-verbose", "Set the logging level to verbose"},
    {"-timings", "Set the logging level to timings"},
    {"-version", "Show the version and copyright"},
    {"-video-track | -hide-audio", "Add a video-only track"},
};

} // namespace

// Writes to standard output and returns, leaving it to the caller to end the program. The name
// given is repeated in the last line, so the -query hint can be typed as shown.
void show_usage(const char* program_name)
{
    std::printf("Usage: %s [options] [producer [name=value]* ]+\n", program_name);
    std::printf("Options:\n");
    for ( auto& row : usage_rows )
    {
        // The format puts no space of its own between the columns. The widest syntax, that of
        // -attach-track, has 40 characters and so leaves one space; a text of 41 or more would run
        // into its description.
        std::printf("  %-41s%s\n", row.syntax, row.description);
        // Only the 9 characters of the option name are compared, so the levels listed in the row
        // can change freely. The 12 spaces of the second line are the 2 of the indent plus the 10
        // of "-loglevel ", which puts "error" right under "quiet".
        if ( std::strncmp(row.syntax, "-loglevel", 9) == 0 )
            std::printf("            \"error\" | \"warning\" | \"info\" | \"verbose\" | \"debug\" "
                        "| \"timings\"\n");
    }
    std::printf("The services, profiles and their settings: %s -query\n", program_name);
}

void show_version(const char* program_name)
{
    // The literals join into a single format string, so a percent sign added to the notice would
    // have to be doubled.
    std::printf("%s %s\n"
                "Copyright (C) the Kelvane suite developers\n"
                "This is free software; see the source for copying conditions.  There is NO\n"
                "warranty; not even for MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\n",
                program_name, kVersion);
}
