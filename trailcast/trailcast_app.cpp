/*
 * Turns a recording, or the run of chapters it belongs to, into one GPX track. extract checks the
 * command line, opens the chapters, names the track after the first and refuses an output that is
 * one of the inputs, then writes header, points and footer to a file that takes the track's name
 * on commit. Errors stop the work at any step and are printed by run, which gives the result for
 * the process.
 */
#include "trailcast/trailcast_app.hpp"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "compat/output_guard/output_guard.h"
#include "trailcast/chapters.hpp"
#include "trailcast/errors.hpp"
#include "trailcast/gps_samples.hpp"
#include "trailcast/gpx_writer.hpp"
#include "trailcast/output_file.hpp"

namespace trailcast {

namespace {

// A missing program name falls back to "trailcast". The text ends in one newline and run prints
// another, which leaves a blank line after it.
[[noreturn]] void usage(const char* program)
{
    exit_with_error(
        "usage: %s [-s] <GH010123.MP4>\n\n\tWhere GH010123.MP4 is the name of a GoPro video with "
        "GPS metadata.\n\n\tUse -s to process a single file only.\nVersion: 0.0.1\n",
        file_name(program ? program : "trailcast").c_str());
}

// Why the given file gave no chapter to read.
[[noreturn]] void refuse_input(const std::string& path, OpenFailure failure)
{
    switch ( failure )
    {
        case OpenFailure::folder:
            exit_with_error("'%s' is a folder, not an MP4 file.", path.c_str());
        case OpenFailure::no_telemetry:
            exit_with_error("File '%s' holds no GPS telemetry track.", path.c_str());
        case OpenFailure::cut_short:
            exit_with_error("File '%s' is cut short: its telemetry tables are missing.",
                            path.c_str());
        case OpenFailure::overlapping_samples:
            exit_with_error("File '%s' has telemetry samples that overlap one another; refused.",
                            path.c_str());
        // These two have no message of their own and share the general one after the switch.
        // Having no default lets the compiler point out a new OpenFailure value that is not
        // handled.
        case OpenFailure::none:
        case OpenFailure::not_mp4:
            break;
    }
    exit_with_error("No valid input files found.");
}

// What makes a chapter's part of the track less than it looks: no dates, or missing payloads.
void warn_about(const OpenedChapter& chapter)
{
    // The source must still be open, so this has to run before extract hands it to CloseSource.
    const Mp4Source& source = *chapter.source;
    if ( !source.creation_time_known )
        std::fprintf(stderr,
                     "Warning: '%s' has no creation time; its track points are written without "
                     "times.\n",
                     chapter.path.c_str());
    if ( source.payloads_past_end > 0 )
        std::fprintf(stderr,
                     "Warning: '%s' is cut short: %u of %u telemetry payloads lie past its end; "
                     "the track is partial.\n",
                     chapter.path.c_str(), source.payloads_past_end, source.payload_count);
}

int extract(int argc, const char* const* argv)
{
    const char* program = argc > 0 ? argv[0] : nullptr;
    bool single = false;
    std::string path;
    // "-s" alone is the option without its file, not a file name.
    if ( argc == 2 && std::strcmp(argv[1], "-s") != 0 )
    {
        path = argv[1];
    }
    else if ( argc == 3 && std::strcmp(argv[1], "-s") == 0 )
    {
        single = true;
        path = argv[2];
    }
    else
    {
        usage(program);
    }
    if ( !file_exists(path) )
        exit_with_error("File '%s' does not exist.", path.c_str());

    // The first call fills index and the second takes it, so their order matters.
    size_t index = 0;
    const std::vector<std::string> names = get_related_filenames(path, single, &index);
    OpenFailure failure = OpenFailure::none;
    std::vector<OpenedChapter> chapters = filter_and_open_mp4s(names, path, index, &failure);
    if ( chapters.empty() )
        refuse_input(path, failure);

    // The name comes from the first chapter opened, not the one given: GH020123.MP4 with its first
    // chapter present yields GH010123.gpx. Without an mp4 ending there is no result.
    const std::optional<std::string> output =
        filename_from_filename(chapters[0].path, "mp4", "gpx");
    if ( !output )
        usage(program);

    std::printf("Input files:\n");
    for ( const OpenedChapter& chapter : chapters )
        std::printf(" %s", chapter.path.c_str());
    std::printf("\nOutput file: %s\n", output->c_str());
    // Flushing keeps the list ahead of the warnings when both streams go to the same place, as
    // stdout may be buffered and stderr is not.
    std::fflush(stdout);
    for ( const OpenedChapter& chapter : chapters )
        warn_about(chapter);

    // The track never replaces a chapter it is read from, whatever name reaches it.
    std::vector<std::string> inputs;
    for ( const OpenedChapter& chapter : chapters )
        inputs.push_back(chapter.path);
    // An empty text means there is no objection. The check has to come before create, so that a
    // refused run writes nothing.
    if ( const std::string refusal = output_guard::refusal("GPX file", *output, inputs);
         !refusal.empty() )
        exit_with_error("%s.", refusal.c_str());

    OutputFile gpx;
    if ( !gpx.create(*output) )
        exit_with_error("Failed to create GPX file '%s'.", output->c_str());
    write_gpx_header(gpx.file());
    // One buffer is passed by reference to each chapter in turn and released after the last.
    std::unique_ptr<Payload> buffer;
    uint64_t points = 0;
    for ( OpenedChapter& chapter : chapters )
    {
        points += process_chapter(chapter.source.get(), gpx.file(), buffer);
        // The chapter gives up its source here, so each file is closed before the next is read.
        CloseSource(std::move(chapter.source));
    }
    FreePayload(std::move(buffer));
    // An empty track is no result: the temporary file goes with the error.
    if ( points == 0 )
        exit_with_error("No GPS positions found; no GPX file written.");
    write_gpx_footer(gpx.file());
    // Commit comes after the footer, so an incomplete track never takes the final name. It can
    // still fail, for example when a folder has that name.
    if ( !gpx.commit() )
        exit_with_error("Failed to write GPX file '%s'.", output->c_str());
    return 0;
}

} // namespace

// Returns 0 on success and -1 after a reported error, which a process exit status shows as 255.
// Exceptions of other types pass through to the caller.
int run(int argc, const char* const* argv)
{
    try
    {
        return extract(argc, argv);
    }
    catch ( const FatalError& error )
    {
        // Pending output goes first, so the error appears after what was printed before it.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", error.what());
    }
    catch ( const std::bad_alloc& )
    {
        std::fflush(stdout);
        std::fprintf(stderr, "Out of memory\n");
    }
    return -1;
}

} // namespace trailcast
