#include "trailcast/trailcast_app.hpp"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "trailcast/chapters.hpp"
#include "trailcast/errors.hpp"
#include "trailcast/gps_samples.hpp"
#include "trailcast/gpx_writer.hpp"
#include "trailcast/output_file.hpp"

namespace trailcast {

namespace {

[[noreturn]] void usage(const char* program)
{
    exit_with_error(
        "usage: %s [-s] <GH010123.MP4>\n\n\tWhere GH010123.MP4 is the name of a GoPro video with "
        "GPS metadata.\n\n\tUse -s to process a single file only.\nVersion: 0.0.1\n",
        file_name(program ? program : "trailcast").c_str());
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

    size_t index = 0;
    const std::vector<std::string> names = get_related_filenames(path, single, &index);
    std::vector<OpenedChapter> chapters = filter_and_open_mp4s(names, path, index);
    if ( chapters.empty() )
        exit_with_error("No valid input files found.");

    const std::optional<std::string> output =
        filename_from_filename(chapters[0].path, "mp4", "gpx");
    if ( !output )
        usage(program);

    std::printf("Input files:\n");
    for ( const OpenedChapter& chapter : chapters )
        std::printf(" %s", chapter.path.c_str());
    std::printf("\nOutput file: %s\n", output->c_str());
    std::fflush(stdout);

    OutputFile gpx;
    if ( !gpx.create(*output) )
        exit_with_error("Failed to create GPX file '%s'.", output->c_str());
    write_gpx_header(gpx.file());
    std::unique_ptr<Payload> buffer;
    uint64_t points = 0;
    for ( OpenedChapter& chapter : chapters )
    {
        points += process_chapter(chapter.source.get(), gpx.file(), buffer);
        CloseSource(std::move(chapter.source));
    }
    FreePayload(std::move(buffer));
    // An empty track is no result: the temporary file goes with the error.
    if ( points == 0 )
        exit_with_error("No GPS positions found; no GPX file written.");
    write_gpx_footer(gpx.file());
    if ( !gpx.commit() )
        exit_with_error("Failed to write GPX file '%s'.", output->c_str());
    return 0;
}

} // namespace

int run(int argc, const char* const* argv)
{
    try
    {
        return extract(argc, argv);
    }
    catch ( const FatalError& error )
    {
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
