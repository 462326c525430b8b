/*
 * Finds the other chapter files of a camera recording by their names and opens the ones with
 * telemetry. recognise splits the given name into family, chapter index and file number;
 * get_related_filenames builds the neighbouring names from these and tests them on disk, outwards
 * from the given file until a name is missing. filter_and_open_mp4s then takes that list with its
 * index and walks outwards in the same way, until a neighbour does not open or has no time in it.
 * Indexes count from 0 within a family, while the number written in a name depends on the family.
 */
#include "trailcast/chapters.hpp"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <deque>

namespace trailcast {

namespace {

// Names have room for two chapter digits; a number of 100 would make the name longer than
// recognise accepts.
constexpr int kLastChapter = 99;
constexpr const char* kTrackType = "meta";
constexpr const char* kSampleFormat = "gpmd";

struct Family
{
    ChapterFamily family;
    int given_chapter_index; // index of the given file in its family
    // False for a first chapter with its own name: its index is 0, so nothing can come before it.
    bool search_backward;
    int file_number = 0;
};

bool same_letters(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

// The family named by the first two pairs of characters of a camera name.
std::optional<Family> classify(const char* first, const char* second)
{
    // The casts keep a byte above 127 from reaching isdigit as a negative value, which is
    // undefined.
    const bool digits = std::isdigit(uint8_t(second[0])) && std::isdigit(uint8_t(second[1]));
    if ( !digits )
    {
        if ( same_letters(first, "GP") && same_letters(second, "FR") )
            return Family{ChapterFamily::GF, 0, false};
        if ( same_letters(first, "GP") && same_letters(second, "BK") )
            return Family{ChapterFamily::GB, 0, false};
        if ( same_letters(first, "GO") && same_letters(second, "PR") )
            return Family{ChapterFamily::GP, 0, false};
        return std::nullopt;
    }
    const int chapter = (second[0] - '0') * 10 + (second[1] - '0');
    // Without this, GH00 would get index -1, and GP00 would claim the index 0 that belongs to
    // GOPR.
    if ( chapter == 0 )
        return std::nullopt;
    if ( same_letters(first, "GH") )
        return Family{ChapterFamily::GH, chapter - 1, true};
    if ( same_letters(first, "GX") )
        return Family{ChapterFamily::GX, chapter - 1, true};
    if ( same_letters(first, "GP") )
        return Family{ChapterFamily::GP, chapter, true};
    if ( same_letters(first, "GF") )
        return Family{ChapterFamily::GF, chapter, true};
    if ( same_letters(first, "GB") )
        return Family{ChapterFamily::GB, chapter, true};
    return std::nullopt;
}

// The family, chapter index and file number of a camera name; none for other names.
std::optional<Family> recognise(const std::string& name)
{
    // Four characters of family and chapter, four of file number and the ending make 12; the size
    // is tested first so that offset 8 stays inside the name.
    if ( name.size() != 12 || strcasecmp(name.c_str() + 8, ".MP4") != 0 )
        return std::nullopt;
    char first[3] = {}, second[3] = {};
    int number = 0;
    // "GX010034" splits into GX, 01 and 34; the two-character limits leave room for the closing
    // zero byte in first and second.
    if ( std::sscanf(name.c_str(), "%2s%2s%4d", first, second, &number) != 3 || number == 0 )
        return std::nullopt;
    std::optional<Family> family = classify(first, second);
    if ( family )
        family->file_number = number;
    return family;
}

// Chapter number written in the name of the chapter with this index.
int chapter_number(ChapterFamily family, int chapter_index)
{
    return family == ChapterFamily::GH || family == ChapterFamily::GX ? chapter_index + 1
                                                                      : chapter_index;
}

std::unique_ptr<Mp4Source> open_telemetry(const std::string& path, OpenFailure* failure = nullptr)
{
    std::unique_ptr<Mp4Source> source = OpenMP4Source(path, kTrackType, kSampleFormat, failure);
    if ( source && GetDuration(source.get()) > 0 )
        return source;
    // The open itself succeeded, so the reason for turning the file down has to be set here.
    if ( source && failure ) // a track without any time in it
        *failure = OpenFailure::no_telemetry;
    return nullptr;
}

} // namespace

bool file_exists(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

std::string file_name(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string chapter_file_name(ChapterFamily family, int chapter_index, int file_number)
{
    const char* first_name = nullptr;
    const char* prefix = nullptr;
    switch ( family )
    {
        case ChapterFamily::GH:
            prefix = "GH";
            break;
        case ChapterFamily::GX:
            prefix = "GX";
            break;
        case ChapterFamily::GF:
            prefix = "GF";
            first_name = "GPFR";
            break;
        case ChapterFamily::GB:
            prefix = "GB";
            first_name = "GPBK";
            break;
        case ChapterFamily::GP:
            prefix = "GP";
            first_name = "GOPR";
            break;
    }
    char name[32];
    // For file number 34, GP with index 0 gives GOPR0034.MP4 and with index 2 GP020034.MP4, while
    // GH with index 0 gives GH010034.MP4.
    if ( first_name && chapter_index == 0 )
        std::snprintf(name, sizeof name, "%s%04d.MP4", first_name, file_number);
    else
        std::snprintf(name, sizeof name, "%s%02d%04d.MP4", prefix,
                      chapter_number(family, chapter_index), file_number);
    return name;
}

std::optional<std::string> make_node_if_exists(int file_number,
                                               const std::optional<std::string>& directory,
                                               int chapter_index, ChapterFamily family)
{
    const std::string name = chapter_file_name(family, chapter_index, file_number);
    const std::string path = directory ? *directory + "/" + name : name;
    if ( !file_exists(path) )
        return std::nullopt;
    return path;
}

std::vector<std::string> get_related_filenames(const std::string& path, bool single, size_t* index)
{
    *index = 0;
    const std::string name = file_name(path);
    const std::optional<Family> family = single ? std::nullopt : recognise(name);
    if ( !family )
        return {path};
    const int number = family->file_number;
    const size_t slash = path.rfind('/');
    // A file in the root folder gives an empty directory, not none, so joining puts the slash back
    // and the neighbours of "/GX010001.MP4" are sought in the root too.
    const std::optional<std::string> directory =
        slash == std::string::npos ? std::nullopt
                                   : std::optional<std::string>(path.substr(0, slash));
    std::deque<std::string> chapters{path};
    auto find = [&](int chapter_index) {
        return make_node_if_exists(number, directory, chapter_index, family->family);
    };
    if ( family->search_backward )
    {
        // The first missing chapter ends the search: given GX03 with GX01 but no GX02 beside it,
        // *index stays 0 and GX01 is left out.
        for ( int i = family->given_chapter_index - 1; i >= 0; --i )
        {
            std::optional<std::string> found = find(i);
            if ( !found )
                break;
            chapters.push_front(*found);
            ++*index;
        }
    }
    // The last index tried is 98 for GH and GX, and 99 for the others.
    for ( int i = family->given_chapter_index + 1;
          chapter_number(family->family, i) <= kLastChapter; ++i )
    {
        std::optional<std::string> found = find(i);
        if ( !found )
            break;
        chapters.push_back(*found);
    }
    return {chapters.begin(), chapters.end()};
}

std::vector<OpenedChapter> filter_and_open_mp4s(const std::vector<std::string>& paths,
                                                const std::string& path, size_t index,
                                                OpenFailure* failure)
{
    std::deque<OpenedChapter> run;
    std::unique_ptr<Mp4Source> given = open_telemetry(path, failure);
    if ( !given )
        return {};
    run.push_back({path, std::move(given)});
    // The index is unsigned, so it is tested before it is lowered: from 2 the loop visits 1 and 0,
    // and from 0 nothing.
    for ( size_t i = index; i-- > 0; )
    {
        // No failure pointer is passed, so *failure speaks only of the given file.
        std::unique_ptr<Mp4Source> source = open_telemetry(paths[i]);
        if ( !source )
            break;
        run.push_front({paths[i], std::move(source)});
    }
    for ( size_t i = index + 1; i < paths.size(); ++i )
    {
        std::unique_ptr<Mp4Source> source = open_telemetry(paths[i]);
        if ( !source )
            break;
        run.push_back({paths[i], std::move(source)});
    }
    // Each source has a single owner, so the chapters are moved out of the deque; copying them
    // would not compile.
    return {std::make_move_iterator(run.begin()), std::make_move_iterator(run.end())};
}

} // namespace trailcast
