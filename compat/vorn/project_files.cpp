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

std::vector<Word> expand_project_files(const char* const* argv)
{
    std::vector<Word> words;
    for ( int i = 0; argv && argv[i]; ++i )
    {
        std::string word = argv[i];
        bool option_value = i > 0 && (std::strcmp(argv[i - 1], "-serialise") == 0);
        if ( !option_value && ends_with(word, ".kiln") )
        {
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

std::string project_input_refusal(const std::string& project, const std::string& resource)
{
    const std::string what = "may read only files in its own folder";
    std::string path = resource;
    if ( names_a_protocol(path) )
        return refusal(project, what, resource);
    fs::path folder = project_folder(project);
    std::error_code error;
    fs::path file = fs::canonical(path, error);
    if ( error || folder.empty() || file == folder || !within(folder, file) )
        return refusal(project, what, resource);
    return {};
}

const char kOutputRule[] = "may write only a new file in its own folder";

std::string project_format_refusal(const std::string& project, const std::string& target,
                                   const std::string& format)
{
    return refusal(project, kOutputRule, target) + " in the format " + format +
           ", which writes files of its own beside it";
}

std::string project_output_refusal(const std::string& project, const std::string& target)
{
    const std::string what = kOutputRule;
    std::string path = target;
    if ( path.empty() || names_a_protocol(path) )
        return refusal(project, what, target);
    fs::path folder = project_folder(project);
    std::error_code error;
    fs::path file = fs::absolute(path, error);
    fs::path parent = fs::canonical(file.parent_path(), error);
    if ( error || folder.empty() || !within(folder, parent) || !file.has_filename() )
        return refusal(project, what, target);
    // Nothing that exists is replaced, not even through a link left in the folder.
    if ( fs::symlink_status(file, error).type() != fs::file_type::not_found )
        return refusal(project, what, target) + ", which exists";
    return {};
}

} // namespace vorn
