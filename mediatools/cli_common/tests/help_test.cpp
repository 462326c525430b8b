/*
 * Runs the help and listing handlers with standard output captured and compares the text with what
 * the linked media libraries report. Each handler goes through run_captured, which registers the
 * program information, calls the handler, expects 0 back and returns the printed text. Help topics
 * meant for the program arrive in record_help, which appends to g_help_calls for the first test to
 * compare. The checks use well-known codecs, formats and filters, so they depend on how the
 * libraries were built. Long listings are checked by chosen rows and prefixes, since their full
 * text differs between builds.
 */
#include "mediatools/common_options/common_options.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace cli_common;

namespace {

// Holds one "topic|parameter" string for each call, in call order. It outlives a test, so a test
// that compares it has to clear it first.
std::vector<std::string> g_help_calls;

void record_help(const char* topic, const char* parameter)
{
    g_help_calls.push_back(std::string(topic) + "|" + (parameter ? parameter : "<none>"));
}

// Gives both boolean rows a real address to point at. The tests print the rows and do not read
// this value.
int g_flag = 0;

// The common rows come first in the result and the four rows below follow them, which is why the
// section test starts at common_option_row_count.
const std::vector<OptionEntry>& table()
{
    // Built once and kept until exit, because set_program_info is given a bare pointer into the
    // vector's storage.
    static const std::vector<OptionEntry> t = make_option_table({
        {"stats",
         OPT_TYPE_BOOL,
         0,
         {.dst_ptr = &g_flag},
         "print progress report",
         nullptr,
         {nullptr}},
        {"c",
         OPT_TYPE_STRING,
         OPT_SPECIFIER | OPT_PER_STREAM | OPT_AT_OFFSET | OPT_PER_FILE | OPT_FOR_INPUT,
         {.off = 0},
         "select codec",
         "codec",
         {nullptr}},
        {"metadata",
         OPT_TYPE_STRING,
         OPT_SPECIFIER | OPT_AT_OFFSET | OPT_PER_FILE | OPT_FOR_INPUT,
         {.off = 0},
         "add metadata",
         "key=value",
         {nullptr}},
        {"an",
         OPT_TYPE_BOOL,
         OPT_AUDIO | OPT_ADVANCED,
         {.dst_ptr = &g_flag},
         "disable audio",
         nullptr,
         {nullptr}},
    });
    return t;
}

// Calls a handler the way an option parser would, with a null context and a dummy option name, and
// returns what it printed.
std::string run_captured(OptionHandler handler, const char* argument)
{
    set_program_info({"cli_common_test", 2007, record_help, table().data()});
    avdevice_register_all(); // as the programs do at start; devices join the format lists
    testing::internal::CaptureStdout();
    int r = handler(nullptr, "x", argument);
    // Text may still sit in the stdio buffer; it has to reach the capture before the capture is
    // read.
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    // A handler may have redirected the library log to standard output. Going back to the default
    // callback keeps that from affecting the next test.
    av_log_set_callback(av_log_default_callback);
    // EXPECT is required here, since the ASSERT macros cannot be used in a function that returns a
    // value. The text is returned even when the handler failed.
    EXPECT_EQ(r, 0);
    return out;
}

// Splits without the newlines. Empty lines in the middle are kept but a final newline adds no
// extra entry, so "a\n\nb\n" gives three lines; the fixed indexes and line counts below rely on
// this.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for ( std::string line; std::getline(ss, line); )
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(HelpDispatch, TopicsReachTheProgramOrTheLibraryPrinters)
{
    g_help_calls.clear();
    run_captured(show_help_dispatch, nullptr);
    run_captured(show_help_dispatch, "long");
    run_captured(show_help_dispatch, "full");
    run_captured(show_help_dispatch, "type=x");
    // A null argument reaches the program as an empty topic, and "type=x" is split at the equals
    // sign into "type" and "x".
    EXPECT_EQ(g_help_calls,
              (std::vector<std::string>{"|<none>", "long|<none>", "full|<none>", "type|x"}));

    std::string out = run_captured(show_help_dispatch, "encoder=mpeg4");
    // rfind with position 0 can match only at the start, so this is a prefix test: any text
    // printed before the heading fails it.
    EXPECT_EQ(out.rfind("Encoder mpeg4 [MPEG-4 part 2]:\n    General capabilities: ", 0), 0u)
        << out;
    EXPECT_NE(out.find("    Threading capabilities: "), std::string::npos);
    EXPECT_NE(out.find("    Supported pixel formats: yuv420p\n"), std::string::npos);
    EXPECT_NE(out.find("\nMPEG4 encoder AVOptions:\n  -data_partitioning"), std::string::npos);

    out = run_captured(show_help_dispatch, "decoder=pcm_s16le");
    EXPECT_NE(out.find("Decoder pcm_s16le [PCM signed 16-bit little-endian]:\n"), std::string::npos)
        << out;

    // One name out of the comma-separated list "matroska,webm" is enough to find the demuxer.
    out = run_captured(show_help_dispatch, "demuxer=matroska");
    EXPECT_EQ(out.rfind("Demuxer matroska,webm [Matroska / WebM]:\n    Common extensions: "
                        "mkv,mk3d,mka,mks,webm.\n",
                        0),
              0u)
        << out;
    out = run_captured(show_help_dispatch, "muxer=wav");
    EXPECT_NE(out.find("Muxer wav [WAV / WAVE (Waveform Audio)]:\n    Common extensions: wav.\n    "
                       "Mime type: audio/x-wav.\n    Default audio codec: pcm_s16le.\n"),
              std::string::npos)
        << out;
    // The input count of amix is set by its options, so no fixed input pads can be listed; testsrc
    // below has no inputs at all.
    out = run_captured(show_help_dispatch, "filter=amix");
    EXPECT_NE(out.find("Filter amix\n  Audio mixing.\n    Inputs:\n        dynamic (depending on "
                       "the options)\n    Outputs:\n       #0: default (audio)\n"),
              std::string::npos)
        << out;
    out = run_captured(show_help_dispatch, "filter=testsrc");
    EXPECT_NE(out.find("        none (source filter)\n"), std::string::npos);
    out = run_captured(show_help_dispatch, "bsf=h264_mp4toannexb");
    // Compared in full, so nothing may follow the codec list for this filter.
    EXPECT_EQ(out, "Bit stream filter h264_mp4toannexb\n    Supported codecs: h264\n");
    out = run_captured(show_help_dispatch, "protocol=file");
    // "truncate" is an option of the file protocol, so finding it shows that the protocol's
    // options are printed.
    EXPECT_NE(out.find("truncate"), std::string::npos);
}

TEST(HelpDispatch, UnknownNamesGiveTheirMessages)
{
    // Covers a topic without a name, a name nobody knows, and a codec that has a descriptor but no
    // encoder. For muxers and demuxers a missing name shares the message for an unknown one, with
    // "(null)" in place of the name.
    struct Case
    {
        const char* topic;
        const char* message;
    } cases[] = {
        {"encoder", "No codec name specified."},
        {"decoder=nosuch", "Codec 'nosuch' is not recognized by DEzadi."},
        {"encoder=dvd_nav_packet",
         "Codec 'dvd_nav_packet' is known to DEzadi, but no encoders for it are available."},
        {"muxer=nosuch", "Unknown format 'nosuch'."},
        {"demuxer", "Unknown format '(null)'."},
        {"muxer", "Unknown format '(null)'."},
        {"protocol", "No protocol name specified."},
        {"protocol=nosuch", "Unknown protocol 'nosuch'."},
        {"filter", "No filter name specified."},
        {"filter=nosuch", "Unknown filter 'nosuch'."},
        {"bsf", "No bitstream filter name specified."},
        {"bsf=nosuch", "Unknown bit stream filter 'nosuch'."},
    };
    // run_captured also expects 0 for each row, so an unknown name is reported as text and not as
    // a handler failure.
    for ( const Case& c : cases )
    {
        // Messages go through the help callback onto standard output.
        std::string out = run_captured(show_help_dispatch, c.topic);
        EXPECT_NE(out.find(c.message), std::string::npos) << c.topic << ": " << out;
    }
}

TEST(HelpDispatch, DecoderTopicListsEveryImplementationOfACodec)
{
    // Several decoders implement VP9 (the native one and libvpx).
    std::string out = run_captured(show_help_dispatch, "decoder=vp9");
    EXPECT_NE(out.find("Decoder vp9 [Google VP9]:"), std::string::npos) << out;
    out = run_captured(show_help_dispatch, "decoder=opus");
    size_t decoders = 0;
    // Counts the headings. Stepping pos one past each match keeps find from returning the same
    // heading again.
    for ( size_t pos = 0; (pos = out.find("Decoder ", pos)) != std::string::npos; pos++ )
        decoders++;
    // The number of opus decoders depends on the library build, so only a lower bound is fixed.
    EXPECT_GE(decoders, 1u);
}

TEST(OptionSections, RowsFilteredAndFormatted)
{
    std::string out = run_captured(
        [](void*, const char*, const char*) {
            // Skips the common rows so that just the four rows of table() are filtered. The two
            // masks are the flags a row must have and the flags it must not have.
            print_option_section(table().data() + common_option_row_count,
                                 "Per-file options:", OPT_PER_FILE, 0);
            print_option_section(table().data() + common_option_row_count,
                                 "Advanced:", OPT_ADVANCED, OPT_PER_FILE);
            print_option_section(table().data() + common_option_row_count, "Nothing:", OPT_VIDEO,
                                 0);
            return 0;
        },
        nullptr);
    // The "c" row is per stream and shows "[:<stream_spec>]", while "metadata" takes a specifier
    // without being per stream and shows "[:<spec>]". Each section ends with a blank line. No row
    // matches OPT_VIDEO, so the third section loses its title and leaves just the last newline.
    EXPECT_EQ(out, "Per-file options:\n"
                   "-c[:<stream_spec>] <codec>  select codec\n"
                   "-metadata[:<spec>] <key=value>  add metadata\n"
                   "\n"
                   "Advanced:\n"
                   "-an                 disable audio\n"
                   "\n"
                   "\n");
}

TEST(Listings, FormatsAreSortedUniqueAndMarked)
{
    std::vector<std::string> lines = lines_of(run_captured(show_formats, nullptr));
    // Stops the test on a short listing, since the fixed indexes below would run past the end.
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(lines[0], "Formats:");
    EXPECT_EQ(lines[4], " ---");
    std::vector<std::string> names;
    // Rows start after four legend lines and the separator. The name begins at index 5 and runs to
    // the next space: in " DE wav ..." that space is at index 8, and 8 - 5 gives the three letters
    // of "wav".
    for ( size_t i = 5; i < lines.size(); i++ )
        names.push_back(lines[i].substr(5, lines[i].find(' ', 5) - 5));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // A set drops duplicates, so equal sizes mean that no name was listed twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_TRUE(
        std::all_of(names.begin(), names.end(), [](const std::string& n) { return n > "000"; }));
    // Finds the row of one exact name; the added space keeps "mp4" from matching a longer name
    // that starts the same. An absent name gives an empty string, which fails the comparison. It
    // reads lines by reference, so it has to be used before lines is reassigned.
    auto line_of = [&](const std::string& name) {
        for ( const std::string& l : lines )
            if ( l.size() > 5 && l.compare(5, name.size() + 1, name + " ") == 0 )
                return l;
        return std::string();
    };
    EXPECT_EQ(line_of("wav").substr(0, 4), " DE ");
    // The MP4 demuxer is registered under a longer list of names, so the row named just "mp4" has
    // the muxing mark alone.
    EXPECT_EQ(line_of("mp4").substr(0, 4), "  E ");
    EXPECT_EQ(line_of("lavfi").substr(0, 4), " D d");

    lines = lines_of(run_captured(show_devices, nullptr));
    EXPECT_EQ(lines[0], "Devices:");
    EXPECT_EQ(lines[1], " D. = Demuxing supported");
    for ( size_t i = 5; i < lines.size(); i++ )
        EXPECT_EQ(lines[i].find(" mp4 "), std::string::npos);
    std::string muxers = run_captured(show_muxers, nullptr);
    // The space after D matters: a legend line such as " D. = Demuxing supported" does not match,
    // while a row that can only demux does.
    EXPECT_EQ(muxers.find("\n D "), std::string::npos);
    std::string demuxers = run_captured(show_demuxers, nullptr);
    EXPECT_EQ(demuxers.find("\n  E"), std::string::npos);
}

TEST(Listings, CodecsAndImplementations)
{
    std::string out = run_captured(show_codecs, nullptr);
    EXPECT_EQ(out.rfind("Codecs:\n D..... = Decoding supported\n", 0), 0u);
    // The six marks stand for decoding, encoding, media type, intra-only, lossy and lossless;
    // mpeg4 has all but intra-only and lossless.
    EXPECT_NE(out.find("\n DEV.L. mpeg4                MPEG-4 part 2"), std::string::npos)
        << out.substr(0, 2000);
    size_t vp9 = out.find(" vp9 ");
    // substr throws when its start is npos, so a missing row has to stop the test here.
    ASSERT_NE(vp9, std::string::npos);
    std::string vp9_line = out.substr(vp9, out.find('\n', vp9) - vp9);
    EXPECT_NE(vp9_line.find(" (decoders: vp9 "), std::string::npos) << vp9_line;
    EXPECT_NE(vp9_line.find(" libvpx-vp9"), std::string::npos) << vp9_line;
    EXPECT_EQ(out.find("_deprecated"), std::string::npos);
    // A codec whose only decoder carries the codec's name gets no decoders note.
    size_t wav = out.find(" pcm_s16le ");
    ASSERT_NE(wav, std::string::npos);
    EXPECT_EQ(out.substr(wav, out.find('\n', wav) - wav).find("decoders:"), std::string::npos);
    // Video first, then audio.
    EXPECT_LT(out.find(" mpeg4 "), out.find(" pcm_s16le "));

    out = run_captured(show_decoders, nullptr);
    // The newline right after the long name shows that a decoder named like its codec gets no
    // codec note.
    EXPECT_NE(out.find("\n VF..BD mpeg4                MPEG-4 part 2\n"), std::string::npos)
        << out.substr(0, 1500);
    EXPECT_NE(out.find(" (codec vp9)"), std::string::npos);
    out = run_captured(show_encoders, nullptr);
    EXPECT_EQ(out.rfind("Encoders:\n", 0), 0u);
}

TEST(Listings, FiltersPadDescriptions)
{
    std::vector<std::string> lines = lines_of(run_captured(show_filters, nullptr));
    bool amix = false, testsrc = false, nullsink = false;
    for ( const std::string& l : lines )
    {
        // Drops the title, short lines and legend lines shaped like " D. = Demuxing supported",
        // which have the equals sign at index 4. The size check comes before l[4] is read.
        if ( l.rfind(" ", 0) != 0 || l.size() < 5 || l[4] == '=' )
            continue;
        std::istringstream fields(l);
        std::string flags, name, pads;
        fields >> flags >> name >> pads;
        EXPECT_LE(pads.size(), 63u) << l;
        // In the pad column N means a number of pads set by options, and a bar means no pads on
        // that side, as for a source or a sink.
        amix = amix || (name == "amix" && pads == "N->A");
        testsrc = testsrc || (name == "testsrc" && pads == "|->V");
        nullsink = nullsink || (name == "nullsink" && pads == "V->|");
    }
    EXPECT_TRUE(amix);
    EXPECT_TRUE(testsrc);
    EXPECT_TRUE(nullsink);
}

TEST(Listings, SmallRegistries)
{
    std::string out = run_captured(show_bsfs, nullptr);
    EXPECT_EQ(out.rfind("Bitstream filters:\n", 0), 0u);
    EXPECT_NE(out.find("\nh264_mp4toannexb\n"), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");

    out = run_captured(show_protocols, nullptr);
    EXPECT_EQ(out.rfind("Supported file protocols:\nInput:\n", 0), 0u);
    EXPECT_NE(out.find("\nOutput:\n"), std::string::npos);
    EXPECT_NE(out.find("  file\n"), std::string::npos);

    out = run_captured(show_pix_fmts, nullptr);
    // The columns after the name are components, bits per pixel and component depths. For yuv420p,
    // 8 luma bits plus two chroma planes at a quarter of the resolution give 8 + 2 + 2 = 12.
    EXPECT_NE(out.find("\nIO... yuv420p                3             12      8-8-8\n"),
              std::string::npos)
        << out.substr(0, 800);

    out = run_captured(show_layouts, nullptr);
    EXPECT_NE(out.find("\nFL             front left\n"), std::string::npos);
    EXPECT_NE(out.find("\nstereo         FL+FR\n"), std::string::npos);
    EXPECT_NE(out.find("\n5.1            FL+FR+FC+LFE+BL+BR\n"), std::string::npos);
    // The library names a channel without a name of its own "USR" plus its number; such entries
    // must stay out of the listing.
    EXPECT_EQ(out.find("USR"), std::string::npos);

    out = run_captured(show_sample_fmts, nullptr);
    std::vector<std::string> lines = lines_of(out);
    // One heading and twelve sample formats. ASSERT also protects the two index reads that follow.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0].substr(0, 4), "name");
    EXPECT_EQ(lines[1].substr(0, 2), "u8");

    out = run_captured(show_dispositions, nullptr);
    EXPECT_EQ(out.rfind("default\ndub\noriginal\n", 0), 0u) << out;
    EXPECT_NE(out.find("\nattached_pic\n"), std::string::npos);

    out = run_captured(show_colors, nullptr);
    EXPECT_EQ(
        out.rfind(
            "name                             #RRGGBB\nAliceBlue                        #f0f8ff\n",
            0),
        0u)
        << out.substr(0, 200);
}

TEST(Listings, DeviceSourcesAndSinks)
{
    std::string out = run_captured(show_sources, nullptr);
    EXPECT_EQ(out.rfind("\nDevice name is not provided.\nYou can pass "
                        "devicename[,opt1=val1[,opt2=val2...]] as an argument.\n\n",
                        0),
              0u);
    // The device name ends at the first comma and the rest are its options. An unknown device
    // prints nothing and still returns 0.
    out = run_captured(show_sources, "nosuchdevice,foo=1:bar=2");
    EXPECT_EQ(out, "");
    out = run_captured(show_sinks, "nosuchdevice");
    EXPECT_EQ(out, "");
}
