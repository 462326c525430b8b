/*
 * Runs one writer from opening to reading back its output, and resets the global state that
 * influences it. run_writer opens the named writer on a temporary file, calls the body, closes the
 * writer and only then reads the file, while a LogCapture collects the log. The captured log lives
 * in one process-wide buffer, because the logging callback is a plain function without user data.
 */
#include "writer_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "mediatools/sondar/settings.h"

namespace sondar::test {
namespace {

// Guards g_log, since the libraries may log from any thread.
std::mutex g_log_mutex;
std::string g_log;

void capture_callback(void* ctx, int level, const char* fmt, va_list args)
{
    // Higher levels are less severe. A custom callback gets every message and has to apply the log
    // level itself.
    if ( level > av_log_get_level() )
        return;
    // Messages that do not fit in 2048 bytes, terminator included, are cut.
    std::string line(2048, '\0');
    // Starts at 1 for each call, so every message carries its context prefix, such as the "[json @
    // " that a test looks for.
    int print_prefix = 1;
    av_log_format_line(ctx, level, fmt, args, line.data(), static_cast<int>(line.size()),
                       &print_prefix);
    line.resize(strlen(line.c_str()));
    std::lock_guard<std::mutex> lock(g_log_mutex);
    g_log += line;
}

} // namespace

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    // Only one capture can be alive at a time: a second one would wipe the text of the first, and
    // its destructor would restore the default callback for both.
    g_log.clear();
    av_log_set_callback(capture_callback);
}

LogCapture::~LogCapture()
{
    av_log_set_callback(av_log_default_callback);
}

std::string LogCapture::text() const
{
    std::lock_guard<std::mutex> lock(g_log_mutex);
    return g_log;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

WriterRun run_writer(const char* name, const char* args, const std::function<int(Writer*)>& body)
{
    WriterRun run;
    // Created before the writer is opened, so that the messages of a failed open are captured too.
    LogCapture log;
    char path[] = "/tmp/sondar-writer-XXXXXX";
    // mkstemp fills in the X characters and creates the file. The descriptor is closed because the
    // writer opens the file again by its path.
    int fd = mkstemp(path);
    if ( fd >= 0 )
        close(fd);
    const OutputWriter* writer = find_output_writer(name);
    Writer* w = nullptr;
    run.open_status = writer ? open_writer_context(&w, writer, args, path) : -1;
    if ( run.open_status >= 0 )
    {
        // Makes control codes that XML forbids count as invalid UTF-8. The flag lives in the
        // context, so it can only be set after opening.
        if ( name == std::string("xml") )
            w->string_validation_utf8_flags |= AV_UTF8_FLAG_EXCLUDE_XML_INVALID_CONTROL_CODES;
        run.body_status = body(w);
        // The close has to come before read_file, since output may still be buffered until then.
        run.close_status = close_writer_context(&w);
        run.text = read_file(path);
    }
    unlink(path);
    run.log = log.text();
    return run;
}

void reset_prober_state()
{
    g_settings = ProberSettings{};
    g_show = ShowFlags{};
    reset_section_selection();
    show_section_subtree(PROBE_SECTION_ROOT);
}

int print_sample_tree(Writer* w)
{
    AVDictionary* tags = nullptr;
    open_section(w, nullptr, PROBE_SECTION_ROOT);
    open_section(w, nullptr, PROBE_SECTION_STREAMS);
    for ( int i = 0; i < 2; ++i )
    {
        open_section(w, nullptr, PROBE_SECTION_STREAM);
        print_int_entry(w, "index", i);
        print_string_entry(w, "codec_name", i ? "mp3" : "h264");
        print_optional_string_entry(w, "id", "N/A");
        open_section(w, nullptr, PROBE_SECTION_STREAM_DISPOSITION);
        print_int_entry(w, "default", 1 - i);
        print_int_entry(w, "dub", 0);
        close_section(w);
        av_dict_set(&tags, "language", "eng", 0);
        av_dict_set(&tags, "title", "a&b", 0);
        print_tags_section(w, tags, PROBE_SECTION_STREAM_TAGS);
        // Freeing also sets tags to null, so the next stream and the format section start with an
        // empty dictionary.
        av_dict_free(&tags);
        close_section(w);
    }
    close_section(w);
    open_section(w, nullptr, PROBE_SECTION_FORMAT);
    print_string_entry(w, "filename", "x.mp4");
    print_int_entry(w, "nb_streams", 2);
    av_dict_set(&tags, "comment", "one, \"two\"\tend", 0);
    int ret = print_tags_section(w, tags, PROBE_SECTION_FORMAT_TAGS);
    av_dict_free(&tags);
    close_section(w);
    close_section(w);
    return ret;
}

} // namespace sondar::test
