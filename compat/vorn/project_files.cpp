#include "project_files.hpp"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vorn {

namespace fs = std::filesystem;

namespace {

bool ends_with(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A name the media libraries would take as a protocol ("tcp:", "http:", "pipe:") other than a
// plain file; "file:" names are reduced to their path.
bool names_a_protocol(std::string& name)
{
    auto colon = name.find(':');
    if ( colon == std::string::npos || colon < 2 )
        return false;
    for ( size_t i = 0; i < colon; ++i )
    {
        char c = name[i];
        if ( !std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.' )
            return false;
    }
    if ( name.compare(0, colon, "file") == 0 )
    {
        name.erase(0, colon + 1);
        return false;
    }
    return true;
}

fs::path project_folder(const std::string& project)
{
    std::error_code error;
    fs::path folder = fs::canonical(fs::absolute(project, error).parent_path(), error);
    return error ? fs::path() : folder;
}

// A name as the project file means it: relative names start at the project file's folder,
// wherever the program was started.
fs::path from_project_folder(const fs::path& folder, const std::string& name)
{
    fs::path path(name);
    return path.is_absolute() ? path : folder / path;
}

// Whether the resolved path is the folder itself or lies below it.
bool within(const fs::path& folder, const fs::path& path)
{
    auto f = folder.begin(), p = path.begin();
    for ( ; f != folder.end(); ++f, ++p )
        if ( p == path.end() || *f != *p )
            return false;
    return true;
}

std::string refusal(const std::string& project, const std::string& what, const std::string& name)
{
    return "project file \"" + project + "\" " + what + ", not \"" + name + "\"";
}

} // namespace

std::vector<Word> expand_project_files(const char* const* argv, std::string& refusal)
{
    refusal.clear();
    std::vector<Word> words;
    for ( int i = 0; argv && argv[i]; ++i )
    {
        std::string word = argv[i];
        bool option_value = i > 0 && (std::strcmp(argv[i - 1], "-serialise") == 0);
        std::error_code error;
        if ( !option_value && ends_with(word, ".kiln") &&
             fs::status(word, error).type() == fs::file_type::regular )
        {
            const std::uintmax_t size = fs::file_size(word, error);
            if ( !error && size > kMaxProjectBytes )
            {
                refusal = "project file \"" + word + "\" is " + std::to_string(size) +
                          " bytes; a project file may hold at most " +
                          std::to_string(kMaxProjectBytes) + " bytes";
                return {};
            }
            std::ifstream in(word);
            if ( in )
            {
                std::string line;
                while ( std::getline(in, line) )
                    if ( !line.empty() )
                        words.push_back({line, word});
                continue;
            }
        }
        words.push_back({word, {}});
    }
    return words;
}

std::string project_input_refusal(const std::string& project, const std::string& resource,
                                  std::string& path)
{
    const std::string what = "may read only files in its own folder";
    std::string name = resource;
    if ( names_a_protocol(name) )
        return refusal(project, what, resource);
    fs::path folder = project_folder(project);
    if ( folder.empty() )
        return refusal(project, what, resource);
    std::error_code error;
    fs::path file = fs::canonical(from_project_folder(folder, name), error);
    if ( error || file == folder || !within(folder, file) )
        return refusal(project, what, resource);
    // Opening a FIFO or a device waits for a writer or reads without end; the status of the
    // name does neither.
    if ( fs::status(file, error).type() != fs::file_type::regular )
        return refusal(project, "may read only regular files", resource);
    // The name as written where it means the same file, so that messages about what the file
    // names inside itself read as the project wrote them.
    fs::path here = fs::current_path(error);
    bool same = fs::path(name).is_absolute() || (!error && fs::canonical(here, error) == folder);
    path = same && !error ? name : file.string();
    return {};
}

const char kOutputRule[] = "may write only a new file in its own folder";

std::string project_format_refusal(const std::string& project, const std::string& target,
                                   const std::string& format)
{
    return refusal(project, kOutputRule, target) + " in the format " + format +
           ", which writes files of its own beside it";
}

std::string project_output_place_refusal(const std::string& project, const std::string& target,
                                         std::string& path)
{
    const std::string what = kOutputRule;
    std::string name = target;
    if ( name.empty() || names_a_protocol(name) )
        return refusal(project, what, target);
    fs::path folder = project_folder(project);
    if ( folder.empty() )
        return refusal(project, what, target);
    std::error_code error;
    fs::path file = from_project_folder(folder, name);
    fs::path parent = fs::canonical(file.parent_path(), error);
    if ( error || !within(folder, parent) || !file.has_filename() )
        return refusal(project, what, target);
    path = (parent / file.filename()).string();
    return {};
}

std::string project_output_refusal(const std::string& project, const std::string& target,
                                   std::string& path)
{
    std::string refused = project_output_place_refusal(project, target, path);
    if ( !refused.empty() )
        return refused;
    // Nothing that exists is replaced, not even through a link left in the folder.
    std::error_code error;
    if ( fs::symlink_status(path, error).type() != fs::file_type::not_found )
        return refusal(project, kOutputRule, target) + ", which exists";
    return {};
}

} // namespace vorn
