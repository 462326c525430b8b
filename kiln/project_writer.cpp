// The project file: the command line's words one a line. A project file reads its media from
// its own folder, so the names of files on the command line are written as seen from there,
// and a project that could not play them back is not written at all.
#include "kiln.h"

#include "compat/vorn/project_files.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool is_property(const std::string &word)
{
    auto eq = word.find('=');
    return eq != std::string::npos && eq > 0 && word.find('/') > eq;
}

// Options whose next word is a number, a service or a setting rather than a file.
bool takes_a_value(const std::string &option)
{
    static const std::set<std::string> options = {"-blank",      "-repeat",       "-join",        "-split",
                                                  "-mix",        "-mixer",        "-filter",      "-attach",
                                                  "-attach-cut", "-attach-track", "-attach-clip", "-transition",
                                                  "-link",       "-profile",      "-loglevel"};
    return options.count(option) > 0;
}

// Producer words that name no file.
bool names_a_service(const std::string &word)
{
    for (const char *service : {"colour", "color", "blank"}) {
        size_t n = std::strlen(service);
        if (word.compare(0, n, service) == 0 && (word.size() == n || word[n] == ':'))
            return true;
    }
    return false;
}

class ProjectWords {
public:
    explicit ProjectWords(const char *project) : project(project)
    {
        std::error_code error;
        folder = fs::weakly_canonical(fs::absolute(project, error).parent_path(), error);
        fs::path here = fs::current_path(error);
        moved = !error && fs::weakly_canonical(here, error) != folder;
    }

    // The word of a producer as the project must hold it; a refusal goes to `why`.
    std::string media(const std::string &word, std::string &why) const
    {
        if (names_a_service(word))
            return word;
        const std::string prefix = word.compare(0, 9, "avformat:") == 0 ? "avformat:" : "";
        std::string name = rebased(word.substr(prefix.size()));
        std::string path;
        why = vorn::project_input_refusal(project, name, path);
        return prefix + name;
    }

    // The target of a consumer as the project must hold it.
    std::string output(const std::string &target, std::string &why) const
    {
        std::string name = rebased(target);
        std::string path;
        why = vorn::project_output_place_refusal(project, name, path);
        return name;
    }

private:
    // A relative name from the working folder, as seen from the project's folder.
    std::string rebased(const std::string &name) const
    {
        fs::path path(name);
        if (!moved || name.empty() || path.is_absolute() || name.find(':') != std::string::npos)
            return name;
        std::error_code error;
        fs::path full = fs::weakly_canonical(fs::absolute(path, error), error);
        return error ? name : full.lexically_relative(folder).string();
    }

    std::string project;
    fs::path folder;
    bool moved = false;
};

// The command line's words, argv[i] as words[i], with the file names written for the project;
// false with the reason printed when one of them lies where the project may not reach.
bool project_words(const char *project, int argc, char **argv, std::vector<std::string> &words)
{
    ProjectWords names(project);
    words.assign(argv, argv + argc);
    std::string why;
    bool in_consumer = false;
    for (int i = 1; i < argc && why.empty(); ++i) {
        std::string &word = words[size_t(i)];
        if (word.size() > 1 && word[0] == '-') {
            in_consumer = word == "-consumer";
            if (i + 1 >= argc)
                break;
            std::string &value = words[size_t(i) + 1];
            if (word == "-consumer") {
                auto colon = value.find(':');
                if (colon != std::string::npos && value.compare(0, colon, "avformat") == 0)
                    value = value.substr(0, colon + 1) + names.output(value.substr(colon + 1), why);
                ++i;
            } else if (word == "-chain") {
                value = names.media(value, why);
                ++i;
            } else if (takes_a_value(word) || word == "-serialise" || word == "-repository") {
                ++i;
            }
        } else if (is_property(word)) {
            if (in_consumer && word.compare(0, 7, "target=") == 0)
                word = "target=" + names.output(word.substr(7), why);
        } else {
            in_consumer = false;
            word = names.media(word, why);
        }
    }
    if (!why.empty())
        std::fprintf(stderr, "Error: %s; the project was not saved.\n", why.c_str());
    return why.empty();
}

// The file is written once its words are known, so a refused project leaves an older one as
// it was.
bool save_text(const char *name, const std::string &text)
{
    FILE *out = std::fopen(name, "w");
    if (!out) {
        std::fprintf(stderr, "Error: cannot write the project file \"%s\": %s.\n", name, std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    written = std::fclose(out) == 0 && written;
    if (!written)
        std::fprintf(stderr, "Error: cannot write the project file \"%s\": %s.\n", name, std::strerror(errno));
    return written;
}

} // namespace

bool project_file_writable(const char *name)
{
    std::error_code error;
    if (fs::exists(name, error))
        return fs::is_regular_file(name, error) && access(name, W_OK) == 0;
    fs::path folder = fs::absolute(name, error).parent_path();
    return !error && access(folder.c_str(), W_OK) == 0;
}

int write_project(RunSettings &run, vorn_consumer consumer, int argc, char **argv)
{
    std::vector<std::string> words(argv, argv + argc);
    if (run.store_name && !project_words(run.store_name, argc, argv, words))
        return 1;
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (words[size_t(i)] == "-jack" && consumer) {
            if (run.jack_allowed)
                attach_jack(run, consumer);
            continue;
        }
        if (words[size_t(i)] == "-serialise") {
            if (run.store_name && i + 1 < argc)
                ++i;
            continue;
        }
        text += words[size_t(i)] + "\n";
        while (i + 1 < argc && argv[i + 1][0] != '-')
            text += words[size_t(++i)] + "\n";
    }
    if (!run.store_name) {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    if (!save_text(run.store_name, text))
        return 1;
    std::fprintf(stderr, "Project saved as %s.\n", run.store_name);
    return 0;
}
