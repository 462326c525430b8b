// Collects what the libraries' logger prints while a test runs.
#pragma once

#include "compat/libav/libav_compat.h"

#include <cstdio>
#include <string>

// Use one at a time: all instances share one text, which a new one clears. The destructor installs
// the default callback, not the one that was active before.
class LogCapture
{
public:
    LogCapture()
    {
        text().clear();
        av_log_set_callback(collect);
    }
    ~LogCapture() { av_log_set_callback(av_log_default_callback); }
    const std::string& str() const { return text(); }
    bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }
    void clear() { text().clear(); }

private:
    // Static, because the log callback is a plain function that is given no pointer to this
    // object.
    static std::string& text()
    {
        static std::string t;
        return t;
    }
    static void collect(void*, int level, const char* format, va_list args)
    {
        if ( level > av_log_get_level() )
            return;
        // A single message is cut at 4095 characters.
        char buf[4096];
        std::vsnprintf(buf, sizeof(buf), format, args);
        text() += buf;
    }
};

// Builds a mutable argv from words (argv[0] is the program name).
#include <vector>
// ptrs points into words, so words is filled completely first, and a copied Argv would still point
// into the original.
struct Argv
{
    std::vector<std::string> words;
    std::vector<char*> ptrs;
    explicit Argv(std::initializer_list<const char*> w)
    {
        words.emplace_back("prog");
        for ( const char* x : w )
            words.emplace_back(x);
        for ( auto& s : words )
            ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
    char** argv() { return ptrs.data(); }
};
