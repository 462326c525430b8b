// The files one run writes, checked against each other and against the pictures its image
// sequences read: two writers of one place would leave only one of their files, and a picture
// written over the sequence it comes from is gone before it is read.
#include "mediatools/dezadi/transcoder.h"

#include "compat/output_guard/output_guard.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <glob.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace dezadi {

namespace {

struct WrittenName
{
    std::string what;
    std::string name;
    std::string owner;
};

std::vector<WrittenName>& written_names()
{
    static std::vector<WrittenName> names;
    return names;
}

// An image sequence's pattern: numbered ("img%03d.png") or a glob ("*.png"), whose matches
// are looked up once, on the first check. A numbered one reads no number below first.
struct SequencePattern
{
    std::string pattern;
    bool glob = false;
    bool matched = false;
    std::vector<std::pair<dev_t, ino_t>> files = {};
    int first = 0;
};

std::vector<SequencePattern>& sequence_patterns()
{
    static std::vector<SequencePattern> patterns;
    return patterns;
}

std::string last_part(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether name is the picture of a number the sequence reads, for some number written in its
// name (or in the name of the file it links to).
bool names_numbered_picture(const SequencePattern& sequence, const std::string& name)
{
    const std::string& pattern = sequence.pattern;
    std::vector<std::string> parts = {last_part(name)};
    if ( std::string real = output_guard::real_path(name); !real.empty() )
        parts.push_back(last_part(real));
    for ( const std::string& part : parts )
        for ( std::size_t at = 0; at < part.size(); )
        {
            if ( !std::isdigit(static_cast<unsigned char>(part[at])) )
            {
                at++;
                continue;
            }
            std::size_t end = at;
            while ( end < part.size() && std::isdigit(static_cast<unsigned char>(part[end])) )
                end++;
            // Nine digits always fit the number a pattern takes.
            const int number = std::stoi(part.substr(at, std::min<std::size_t>(end - at, 9)));
            char picture[4096];
            if ( number >= sequence.first &&
                 av_get_frame_filename(picture, sizeof(picture), pattern.c_str(), number) == 0 &&
                 output_guard::same_file(picture, name) )
                return true;
            at = end;
        }
    return false;
}

bool names_glob_match(SequencePattern& sequence, const std::string& name)
{
    if ( !sequence.matched )
    {
        sequence.matched = true;
        glob_t found = {};
        if ( ::glob(sequence.pattern.c_str(), 0, nullptr, &found) == 0 )
            for ( std::size_t i = 0; i < found.gl_pathc; i++ )
            {
                struct stat info = {};
                if ( ::stat(found.gl_pathv[i], &info) == 0 )
                    sequence.files.emplace_back(info.st_dev, info.st_ino);
            }
        ::globfree(&found);
    }
    struct stat info = {};
    if ( ::stat(name.c_str(), &info) != 0 )
        return false;
    for ( const auto& [device, inode] : sequence.files )
        if ( device == info.st_dev && inode == info.st_ino )
            return true;
    return false;
}

bool picture_exists(const std::string& pattern, int64_t number)
{
    char picture[4096];
    struct stat info = {};
    return number >= 0 && number <= INT_MAX &&
           av_get_frame_filename(picture, sizeof(picture), pattern.c_str(), int(number)) == 0 &&
           ::stat(picture, &info) == 0;
}

// The first number a numbered sequence reads: that of the first picture there in the range
// its demuxer looks in ("start_number" and the "start_number_range" after it). Any later
// number may be read too: the demuxer's search for the last picture steps over missing ones.
void find_first_number_read(void* demuxer, SequencePattern& sequence)
{
    int64_t start = 0;
    int64_t range = 0;
    if ( av_opt_get_int(demuxer, "start_number", 0, &start) < 0 ||
         av_opt_get_int(demuxer, "start_number_range", 0, &range) < 0 )
        return;
    for ( int64_t number = start; number < start + range && number <= INT_MAX; number++ )
        if ( picture_exists(sequence.pattern, number) )
        {
            sequence.first = int(number);
            return;
        }
}

// The value of the named constant of the demuxer's "pattern_type" option, or -1.
int64_t pattern_type_value(void* demuxer, const char* constant)
{
    const AVOption* option = av_opt_find(demuxer, constant, "pattern_type", 0, 0);
    return option ? option->default_val.i64 : -1;
}

} // namespace

void add_sequence_input(const AVFormatContext* input, const char* filename)
{
    if ( !input->iformat || std::strcmp(input->iformat->name, "image2") != 0 || !input->priv_data )
        return;
    int64_t type = 0;
    if ( av_opt_get_int(input->priv_data, "pattern_type", 0, &type) < 0 )
        return;
    const std::string name = filename;
    bool has_glob = name.find_first_of("*?[") != std::string::npos;
    if ( type == pattern_type_value(input->priv_data, "glob") ||
         (type == pattern_type_value(input->priv_data, "glob_sequence") && has_glob) )
        sequence_patterns().push_back({.pattern = name, .glob = true});
    else if ( type != pattern_type_value(input->priv_data, "none") &&
              av_filename_number_test(filename) )
    {
        SequencePattern sequence = {.pattern = name};
        find_first_number_read(input->priv_data, sequence);
        sequence_patterns().push_back(std::move(sequence));
    }
}

std::string sequence_input_refusal(const char* what, const std::string& name)
{
    for ( SequencePattern& sequence : sequence_patterns() )
    {
        bool read = sequence.glob ? names_glob_match(sequence, name)
                                  : names_numbered_picture(sequence, name);
        if ( read )
            return std::string(what) + " '" + name + "' is a picture of the input '" +
                   sequence.pattern + "': not written over it";
    }
    return {};
}

int claim_tee_slaves(const std::vector<TeeSlave>& read, int output)
{
    for ( std::size_t i = 0; i < read.size(); i++ )
    {
        const std::string owner =
            "output " + std::to_string(output) + " slave " + std::to_string(i);
        if ( int r = claim_written_file("Output", read[i].name, owner); r < 0 )
            return r;
    }
    return 0;
}

int claim_written_file(const char* what, const std::string& name, const std::string& owner,
                       WrittenClaim claim)
{
    std::vector<WrittenName>& names = written_names();
    // A repeated option names its file anew: the name it gave before is not written.
    if ( claim == WrittenClaim::replaces_owners )
        std::erase_if(names,
                      [&owner](const WrittenName& earlier) { return earlier.owner == owner; });
    for ( const WrittenName& earlier : names )
    {
        // Files of one owner share their place by design (statistics of several streams).
        if ( earlier.owner == owner )
            continue;
        std::string reason = output_guard::written_twice(what, name, earlier.what, earlier.name);
        if ( !reason.empty() )
        {
            av_log(nullptr, AV_LOG_FATAL, "%s\n", reason.c_str());
            return AVERROR(EINVAL);
        }
    }
    names.push_back({what, name, owner});
    return 0;
}

} // namespace dezadi
