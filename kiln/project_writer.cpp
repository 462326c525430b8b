// The project file: the composition's words one a line. A project file reads its media from
// its own folder, so the names of files are written as seen from there, and a project that
// could not play them back is not written at all.
#include "kiln.h"

#include "compat/output_guard/output_guard.h"
#include "compat/output_guard/replacement.h"
#include "compat/vorn/files_read.hpp"
#include "compat/vorn/project_files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool is_property(const std::string& word)
{
    auto eq = word.find('=');
    return eq != std::string::npos && eq > 0 && word.find('/') > eq;
}

// Options whose next word is a number, a service or a setting rather than a file.
bool takes_a_value(const std::string& option)
{
    static const std::set<std::string> options = {
        "-blank",       "-repeat",     "-join",   "-split",      "-mix",
        "-mixer",       "-filter",     "-attach", "-attach-cut", "-attach-track",
        "-attach-clip", "-transition", "-link",   "-profile",    "-loglevel"};
    return options.count(option) > 0;
}

// Producer words that name no file.
bool names_a_service(const std::string& word)
{
    for ( const char* service : {"colour", "color", "blank"} )
    {
        size_t n = std::strlen(service);
        if ( word.compare(0, n, service) == 0 && (word.size() == n || word[n] == ':') )
            return true;
    }
    return false;
}

fs::path folder_of(const std::string& file)
{
    std::error_code error;
    return fs::weakly_canonical(fs::absolute(file, error).parent_path(), error);
}

// The names of files in the words, as the project must hold them: relative names are taken
// from the folder they were given in (the working folder for the command line's words, a
// project file's own folder for the words read from it) and written as seen from the folder
// of the project being saved.
class ProjectWords
{
public:
    explicit ProjectWords(const char* project) : project(project), folder(folder_of(project))
    {
        std::error_code error;
        here = fs::weakly_canonical(fs::current_path(error), error);
    }

    // The folder the names of a word read from the project file `source` start at.
    fs::path start_of(const std::string& source) const
    {
        return source.empty() ? here : folder_of(source);
    }

    // The word of a producer as the project must hold it; a refusal goes to `why`.
    std::string media(const std::string& word, const fs::path& from, std::string& why) const
    {
        if ( names_a_service(word) )
            return word;
        const std::string prefix = word.compare(0, 9, "avformat:") == 0 ? "avformat:" : "";
        std::string name = rebased(word.substr(prefix.size()), from);
        std::string path;
        why = vorn::project_input_refusal(project, name, path);
        return prefix + name;
    }

    // The target of a consumer as the project must hold it.
    std::string output(const std::string& target, const fs::path& from, std::string& why) const
    {
        std::string name = rebased(target, from);
        std::string path;
        why = vorn::project_output_place_refusal(project, name, path);
        return name;
    }

private:
    std::string rebased(const std::string& name, const fs::path& from) const
    {
        fs::path path(name);
        if ( from == folder || name.empty() || path.is_absolute() ||
             name.find(':') != std::string::npos )
            return name;
        std::error_code error;
        fs::path full = fs::weakly_canonical(from / path, error);
        return error ? name : full.lexically_relative(folder).string();
    }

    std::string project;
    fs::path folder;
    fs::path here;
};

// The words as read, with the file names written for the project; false with the reason
// printed when one of them lies where the project may not reach.
bool project_words(const char* project, const std::vector<vorn::Word>& read,
                   std::vector<std::string>& words)
{
    ProjectWords names(project);
    const size_t count = read.size();
    std::string why;
    bool in_consumer = false;
    for ( size_t i = 0; i < count && why.empty(); ++i )
    {
        std::string& word = words[i];
        const fs::path from = names.start_of(read[i].project);
        if ( word.size() > 1 && word[0] == '-' )
        {
            in_consumer = word == "-consumer";
            if ( i + 1 >= count )
                break;
            std::string& value = words[i + 1];
            const fs::path value_from = names.start_of(read[i + 1].project);
            if ( word == "-consumer" )
            {
                auto colon = value.find(':');
                if ( colon != std::string::npos && value.compare(0, colon, "avformat") == 0 )
                    value = value.substr(0, colon + 1) +
                            names.output(value.substr(colon + 1), value_from, why);
                ++i;
            }
            else if ( word == "-chain" )
            {
                value = names.media(value, value_from, why);
                ++i;
            }
            else if ( takes_a_value(word) || word == "-serialise" || word == "-repository" )
            {
                ++i;
            }
        }
        else if ( is_property(word) )
        {
            if ( in_consumer && word.compare(0, 7, "target=") == 0 )
                word = "target=" + names.output(word.substr(7), from, why);
        }
        else
        {
            in_consumer = false;
            word = names.media(word, from, why);
        }
    }
    if ( !why.empty() )
        std::fprintf(stderr, "Error: %s; the project was not saved.\n", why.c_str());
    return why.empty();
}

// The place a project is written to: the file a link names, so that the link stays.
bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while ( done < text.size() )
    {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if ( n < 0 && errno == EINTR )
            continue;
        if ( n <= 0 )
            return false;
        done += size_t(n);
    }
    return true;
}

// The file is written once its words are known, into a new file beside it that then takes
// its name (through a link, which stays one, and with the old file's permissions): a refused
// project, or one that does not fit on the disk, leaves an older one as it was.
bool save_text(const char* name, const std::string& text)
{
    output_guard::Replacement replacement;
    int error = -replacement.prepare(name, output_guard::NewFile::beside);
    int fd = error ? -1 : ::open(replacement.written_path().c_str(), O_WRONLY | O_CLOEXEC);
    bool written = fd >= 0 && write_all(fd, text);
    if ( !written && !error )
        error = errno;
    if ( fd >= 0 && ::close(fd) != 0 && written )
    {
        written = false;
        error = errno;
    }
    if ( written )
        if ( int r = replacement.commit(); r < 0 )
        {
            written = false;
            error = -r;
        }
    if ( !written )
    {
        replacement.discard();
        std::fprintf(stderr, "Error: cannot write the project file \"%s\": %s.\n", name,
                     std::strerror(error));
    }
    return written;
}

// A project file is replaced only when it is one: an existing name must be a regular file
// that may be written.
bool project_file_writable(const char* name)
{
    std::error_code error;
    if ( fs::exists(name, error) )
        return fs::is_regular_file(name, error) && access(name, W_OK) == 0;
    fs::path folder = fs::absolute(name, error).parent_path();
    return !error && access(folder.c_str(), W_OK) == 0;
}

// Whether the project may be written: never over a file the composition reads, nor under a
// name that would not reach the file asked for.
bool project_file_refused(const char* name)
{
    std::string refusal =
        output_guard::refusal("Project file", name, vorn::files_read_by(g_producer));
    if ( !refusal.empty() )
    {
        std::fprintf(stderr, "Error: %s.\n", refusal.c_str());
        return true;
    }
    if ( !project_file_writable(name) )
    {
        std::fprintf(stderr, "Error: cannot write the project file \"%s\".\n", name);
        return true;
    }
    return false;
}

} // namespace

bool names_a_project(const char* name)
{
    const size_t length = std::strlen(name);
    return length >= 5 && std::strcmp(name + length - 5, ".kiln") == 0;
}

// The project holds the words as the composition read them: those of a project file named on
// the command line stand in its place, so that saving a project keeps what it plays.
int write_project(RunSettings& run, vorn_consumer consumer, char** argv)
{
    std::string refusal;
    const std::vector<vorn::Word> read = vorn::expand_project_files(argv + 1, refusal);
    if ( !refusal.empty() )
    {
        std::fprintf(stderr, "Error: %s\n", refusal.c_str());
        return 1;
    }
    std::vector<std::string> words;
    for ( const vorn::Word& word : read )
        words.push_back(word.text);
    if ( run.store_name &&
         (project_file_refused(run.store_name) || !project_words(run.store_name, read, words)) )
        return 1;
    std::string text;
    for ( size_t i = 0; i < words.size(); ++i )
    {
        const std::string& word = read[i].text;
        if ( word == "-jack" && consumer )
        {
            if ( run.jack_allowed )
                attach_jack(run, consumer);
            continue;
        }
        if ( word == "-serialise" )
        {
            if ( i + 1 < words.size() && (read[i + 1].text[0] != '-' ||
                                          (run.store_name && read[i + 1].text == run.store_name)) )
                ++i;
            continue;
        }
        text += words[i] + "\n";
        while ( i + 1 < words.size() && read[i + 1].text[0] != '-' )
            text += words[++i] + "\n";
    }
    if ( !run.store_name )
    {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    if ( !save_text(run.store_name, text) )
        return 1;
    std::fprintf(stderr, "Project saved as %s.\n", run.store_name);
    return 0;
}
