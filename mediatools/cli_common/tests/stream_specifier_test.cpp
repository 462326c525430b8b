/*
 * Runs stream specifiers through the parser and the matcher, using a six-stream file built in
 * memory, so no media is read. The fixture makes and frees that file for each test that asks which
 * streams a text selects; the pure parse tests check status, message and fields without a file.
 * The last test feeds generated texts to both steps. A successful parse may own strings, so a
 * StreamSpecifier is released with free_stream_spec before it goes out of scope.
 */
#include "mediatools/cli_common/stream_specifier.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

using namespace cli_common;

namespace {

// An in-memory file: 0 video, 1 video cover art, 2 audio eng, 3 audio ger (rate 0),
// 4 subtitle eng forced+default, 5 audio (id 0x101); program 2 holds streams 3, 5, 2.
class SpecifierFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = avformat_alloc_context();
        add(AVMEDIA_TYPE_VIDEO, 1, nullptr, 0);
        add(AVMEDIA_TYPE_VIDEO, 2, nullptr, AV_DISPOSITION_ATTACHED_PIC);
        add(AVMEDIA_TYPE_AUDIO, 3, "eng", AV_DISPOSITION_DEFAULT);
        // The zero sample rate is what makes this stream fail "u": index 3 is missing from the
        // results of both "u" and "a:u".
        add(AVMEDIA_TYPE_AUDIO, 4, "ger", 0)->codecpar->sample_rate = 0;
        add(AVMEDIA_TYPE_SUBTITLE, 5, "eng", AV_DISPOSITION_DEFAULT | AV_DISPOSITION_FORCED);
        add(AVMEDIA_TYPE_AUDIO, 0x101, nullptr, 0);
        AVProgram* program = av_new_program(file, 2);
        // The order 3, 5, 2 differs from the file's own, which lets a test tell which of the two
        // an index counts in.
        for ( unsigned index : {3u, 5u, 2u} )
            av_program_add_stream_index(file, program->id, index);
    }
    void TearDown() override { avformat_free_context(file); }

    // Gives video and audio streams a size or rate and a format, so that "u" accepts them unless
    // the caller takes one away again. The stream belongs to the file and is freed with it.
    AVStream* add(AVMediaType type, int id, const char* language, int disposition)
    {
        AVStream* st = avformat_new_stream(file, nullptr);
        st->id = id;
        st->disposition = disposition;
        st->codecpar->codec_type = type;
        if ( type == AVMEDIA_TYPE_VIDEO )
        {
            st->codecpar->width = 64;
            st->codecpar->height = 48;
            st->codecpar->format = AV_PIX_FMT_YUV420P;
        }
        else if ( type == AVMEDIA_TYPE_AUDIO )
        {
            st->codecpar->sample_rate = 48000;
            av_channel_layout_default(&st->codecpar->ch_layout, 2);
            st->codecpar->format = AV_SAMPLE_FMT_FLTP;
        }
        if ( language )
            av_dict_set(&st->metadata, "language", language, 0);
        return st;
    }

    // Indexes of the streams the specifier matches.
    std::vector<int> matches(const char* text)
    {
        std::vector<int> result;
        for ( unsigned i = 0; i < file->nb_streams; i++ )
        {
            // Negative is an error, 0 no match, above 0 a match. An error fails the test here, so
            // texts passed to this helper have to parse.
            int r = stream_matches_spec_string(file, file->streams[i], text);
            EXPECT_GE(r, 0) << text;
            if ( r > 0 )
                result.push_back(static_cast<int>(i));
        }
        return result;
    }

    AVFormatContext* file = nullptr;
};

using V = std::vector<int>;

} // namespace

// An index counts among the streams the rest of the text selects, in program order if a program is
// named: program 2 lists 3, 5, 2, all audio, so "p:2:a:1" is stream 5, while plain "a:1" counts 2,
// 3, 5 and gives 3.
TEST_F(SpecifierFile, MatchesStreams)
{
    struct Case
    {
        // "i:3" and "#0x101" compare the stream's id and not its index: id 3 belongs to stream 2.
        // Dispositions joined by "+" must all be set, so "disp:default+forced" leaves out stream
        // 2, which is default but not forced.
        const char* spec;
        V streams;
    } cases[] = {
        {"", V{0, 1, 2, 3, 4, 5}},
        {"v", V{0, 1}},
        {"V", V{0}},
        {"a", V{2, 3, 5}},
        {"a:1", V{3}},
        {"1", V{1}},
        {"p:2", V{2, 3, 5}},
        {"p:2:a:1", V{5}},
        {"p:2:a:0", V{3}},
        {"p:2a", V{2, 3, 5}},
        {"m:language", V{2, 3, 4}},
        {"m:language:eng", V{2, 4}},
        {"a:m:language:eng", V{2}},
        {"#0x101", V{5}},
        {"i:3", V{2}},
        {"u", V{0, 1, 2, 4, 5}},
        {"a:u", V{2, 5}},
        {"disp:default", V{2, 4}},
        {"disp:default+forced", V{4}},
        {"s:disp:forced", V{4}},
        {"disp:attached_pic", V{1}},
        {"v:", V{0, 1}},
    };
    for ( const Case& c : cases )
        EXPECT_EQ(matches(c.spec), c.streams) << c.spec;
}

TEST_F(SpecifierFile, ImpossibleScopesWarnAndNeverMatch)
{
    LogCapture log;
    // A scope the file does not have is no error: the helper would fail on a negative result, so
    // the empty list is a plain "no match" that comes with a warning.
    EXPECT_EQ(matches("p:7"), V{});
    EXPECT_TRUE(log.contains("No program with ID 7 exists, stream specifier can never match"));
    log.clear();
    EXPECT_EQ(matches("g:0"), V{});
    EXPECT_TRUE(log.contains(
        "No stream group with group index 0 exists, stream specifier can never match"));
    // "#" after "g:" looks the group up by its id, where the bare 0 above is an index.
    EXPECT_EQ(matches("g:#3:a"), V{});
    EXPECT_TRUE(log.contains("No stream group with group ID 3 exists"));
}

TEST(StreamSpecifierParse, ErrorsAndRemainders)
{
    struct Case
    {
        const char* spec;
        // When set, text after the specifier is handed back without its leading colon, so "1:v"
        // leaves "v"; otherwise the same text is refused as trailing garbage.
        bool remainder_allowed;
        int status;
        const char* message;
        const char* remainder;
    } cases[] = {
        {"1:v", false, AVERROR(EINVAL), "Trailing garbage at the end of a stream specifier: :v",
         nullptr},
        {"1:v", true, 0, nullptr, "v"},
        {"vfoo", false, AVERROR(EINVAL), "Trailing garbage at the end of a stream specifier: vfoo",
         nullptr},
        {"a:rest:of", true, 0, nullptr, "rest:of"},
        {"va", false, AVERROR(EINVAL), "Trailing garbage", nullptr},
        {"v:a", false, AVERROR(EINVAL), "Stream type specified multiple times", nullptr},
        {"disp:default:disp:forced", false, AVERROR(EINVAL), "Multiple disposition specifiers",
         nullptr},
        {"disp:nonsense", false, AVERROR(EINVAL), "Invalid disposition specifier", nullptr},
        {"p:1:g:2", false, AVERROR(EINVAL),
         "Cannot combine multiple program/group designators in a single stream specifier", nullptr},
        {"p:1:#3", false, AVERROR(EINVAL), "Cannot combine multiple program/group designators",
         nullptr},
        {"p:x", false, AVERROR(EINVAL), "Expected program ID, got: x", nullptr},
        {"#", false, AVERROR(EINVAL), "Expected stream ID, got: ", nullptr},
        {"g:#z", false, AVERROR(EINVAL), "Expected stream group idx/ID, got: z", nullptr},
        {"m:title:a\\:b", false, 0, nullptr, nullptr},
        {"u:x", false, AVERROR(EINVAL), "Trailing garbage", nullptr},
    };
    for ( const Case& c : cases )
    {
        LogCapture log;
        StreamSpecifier ss;
        EXPECT_EQ(parse_stream_spec(&ss, c.spec, c.remainder_allowed, nullptr), c.status) << c.spec;
        if ( c.message )
        {
            EXPECT_TRUE(log.contains(c.message)) << c.spec << ": " << log.str();
        }
        if ( c.remainder )
        {
            EXPECT_STREQ(ss.remainder, c.remainder) << c.spec;
        }
        if ( c.status < 0 )
        {
            // A failed parse must leave no string behind, so a caller that returns early on the
            // error has nothing to free.
            EXPECT_EQ(ss.meta_key, nullptr);
        }
        free_stream_spec(&ss);
    }
}

TEST(StreamSpecifierParse, Fields)
{
    StreamSpecifier ss;
    // "0x10" is read as hexadecimal, 16, and the quotes keep the colon inside the value.
    ASSERT_EQ(parse_stream_spec(&ss, "p:0x10:a:m:title:'x:y'", false, nullptr), 0);
    EXPECT_EQ(ss.scope, SCOPE_PROGRAM);
    EXPECT_EQ(ss.scope_id, 16);
    EXPECT_EQ(ss.media_type, AVMEDIA_TYPE_AUDIO);
    EXPECT_STREQ(ss.meta_key, "title");
    EXPECT_STREQ(ss.meta_val, "x:y");
    free_stream_spec(&ss);
    // Too large for an int, and clamped to the largest one instead of failing or wrapping.
    ASSERT_EQ(parse_stream_spec(&ss, "99999999999", false, nullptr), 0);
    EXPECT_EQ(ss.idx, 2147483647);
    // "g:i:" selects a group by id just as "g:#" does, and a negative id is accepted.
    ASSERT_EQ(parse_stream_spec(&ss, "g:i:-5", false, nullptr), 0);
    EXPECT_EQ(ss.scope, SCOPE_GROUP_BY_ID);
    EXPECT_EQ(ss.scope_id, -5);
    free_stream_spec(&ss);
}

TEST_F(SpecifierFile, SelectsCodecOptionsPerStream)
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "b:v", "1M", 0);
    av_dict_set(&options, "aflags", "+bitexact", 0);
    av_dict_set(&options, "threads", "2", 0);
    av_dict_set(&options, "nosuch", "1", 0);
    // Output side: encoding options, with an encoder whose private class lacks "vb".
    const AVOutputFormat* mkv = av_guess_format("matroska", nullptr, nullptr);
    AVFormatContext* out = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&out, mkv, nullptr, nullptr), 0);
    AVStream* video = avformat_new_stream(out, nullptr);
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    AVStream* audio = avformat_new_stream(out, nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    AVDictionary *v = nullptr, *a = nullptr, *used = nullptr;
    // The filled dictionaries belong to the test, which frees them; used gathers keys over both
    // calls.
    ASSERT_EQ(select_codec_options(options, AV_CODEC_ID_MPEG4, out, video, mpeg4, &v, &used), 0);
    ASSERT_EQ(select_codec_options(options, AV_CODEC_ID_PCM_S16LE, out, audio, pcm, &a, &used), 0);
    EXPECT_STREQ(av_dict_get(v, "b", nullptr, 0)->value, "1M");
    EXPECT_EQ(av_dict_get(v, "flags", nullptr, 0), nullptr);
    EXPECT_EQ(av_dict_get(v, "aflags", nullptr, 0), nullptr);
    EXPECT_STREQ(av_dict_get(v, "threads", nullptr, 0)->value, "2");
    // "aflags" is no codec option: for audio streams the prefix letter is dropped.
    ASSERT_TRUE(av_dict_get(a, "flags", nullptr, 0));
    EXPECT_STREQ(av_dict_get(a, "flags", nullptr, 0)->value, "+bitexact");
    EXPECT_EQ(av_dict_get(a, "b", nullptr, 0), nullptr);
    // With an encoder given, an option that nothing recognizes is left out of the result.
    EXPECT_EQ(av_dict_get(a, "nosuch", nullptr, 0), nullptr);
    // Recorded under the key as given, specifier included, so a caller can tell which of its own
    // entries took effect.
    EXPECT_TRUE(av_dict_get(used, "b:v", nullptr, 0));
    av_dict_free(&v);
    av_dict_free(&a);
    av_dict_free(&used);
    avformat_free_context(out);

    // Input side without a codec: every option that applies to the stream is kept.
    AVDictionary** per_stream = nullptr;
    ASSERT_EQ(decoder_options_per_stream(file, options, &per_stream), 0);
    ASSERT_TRUE(av_dict_get(per_stream[0], "b", nullptr, 0));
    EXPECT_STREQ(av_dict_get(per_stream[0], "b", nullptr, 0)->value, "1M");
    EXPECT_EQ(av_dict_get(per_stream[2], "b", nullptr, 0), nullptr);
    EXPECT_TRUE(av_dict_get(per_stream[2], "nosuch", nullptr, 0));
    for ( unsigned i = 0; i < file->nb_streams; i++ )
        av_dict_free(&per_stream[i]);
    av_free(per_stream);

    av_dict_set(&options, "c:bad:spec", "x", 0);
    // One malformed specifier fails the whole call, and the pointer, which still holds the address
    // of the freed array, must come back null.
    EXPECT_EQ(decoder_options_per_stream(file, options, &per_stream), AVERROR(EINVAL));
    EXPECT_EQ(per_stream, nullptr);
    av_dict_free(&options);
}

TEST_F(SpecifierFile, ArbitraryTextNeverBreaksParserOrMatcher)
{
    // Texts built from the specifier alphabet, so most reach deep into the grammar.
    const std::string alphabet =
        "vVadstgpimu#:0123456789x-+_disp:m:'\\ ,default forced eng language";
    uint32_t seed = 12345;
    // Linear congruential generator that wraps at 32 bits. The low 8 bits are dropped because with
    // a power-of-two modulus they repeat after few steps. The fixed seed gives the same texts in
    // each run, so a failure can be repeated.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // The level is process-wide; without this, refused texts would flood the output with errors.
    av_log_set_level(AV_LOG_QUIET);
    for ( int i = 0; i < 20000; i++ )
    {
        std::string text;
        size_t len = next() % 24;
        for ( size_t k = 0; k < len; k++ )
            text += alphabet[next() % alphabet.size()];
        StreamSpecifier ss;
        bool allow = next() % 2;
        if ( parse_stream_spec(&ss, text.c_str(), allow, nullptr) == 0 )
        {
            if ( ss.scope == SCOPE_STREAM_ID )
                ss.idx = -1; // the parser never combines the two
            for ( unsigned s = 0; s < file->nb_streams; s++ )
            {
                int r = match_stream_spec(&ss, file, file->streams[s], nullptr);
                ASSERT_TRUE(r == 0 || r == 1) << text;
            }
        }
        else
        {
            ASSERT_EQ(ss.meta_key, nullptr) << text;
            ASSERT_EQ(ss.remainder, nullptr) << text;
        }
        free_stream_spec(&ss);
    }
    av_log_set_level(AV_LOG_INFO);
}
