// Transcripts of real transcriptions: the tiny model's text is meaningless, so the tests check
// structure, formats and that every format tells the same segments.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>

extern "C" {
#include <libavformat/avformat.h>
}

#include "program_runner.hpp"
#include "tests/support/program_run.hpp"

namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One segment as the JSON transcript tells it. The text keeps the escapes of Python's json.dumps,
// so comparing it with the plain formats works as long as the speech text has no quotes,
// backslashes, control characters or non-ASCII letters.
struct segment
{
    long long from_ms;
    long long to_ms;
    std::string text;
};

// Reads the JSON transcript with Python's strict parser and lists its segments.
std::vector<segment> json_segments(const fs::path& folder, const std::string& file)
{
    // The script prints one line per segment: start, end and the text as a JSON string. Dumping
    // the text again keeps a line break inside it from splitting the line. The file name reaches
    // the shell unquoted, so it must be a plain word.
    run_result r = run_bash(
        folder,
        "/usr/bin/python3 -c '\n"
        "import json, sys\n"
        "doc = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
        "for s in doc[\"transcription\"]:\n"
        "    print(s[\"offsets\"][\"from\"], s[\"offsets\"][\"to\"], json.dumps(s[\"text\"]))\n"
        "' " +
            file);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<segment> out;
    for ( const std::string& line : split_lines(r.out) )
    {
        std::smatch m;
        // A fatal assertion needs a function returning void, so this one goes on after a mismatch;
        // std::stoll then throws on the empty group, which also ends the test as failed.
        EXPECT_TRUE(std::regex_match(line, m, std::regex(R"((\d+) (\d+) "(.*)\")"))) << line;
        out.push_back({std::stoll(m[1]), std::stoll(m[2]), m[3]});
    }
    return out;
}

// Formats milliseconds as hours, minutes, seconds and a three-digit fraction; 65430 with '.' gives
// 00:01:05.430. SRT needs a comma as separator, VTT and the live lines a point.
std::string stamp(long long ms, char sep)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld%c%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, sep, ms % 1000);
    return buf;
}

// GoogleTest builds a new fixture object for each test, so each one starts in an empty folder of
// its own, and relative output names such as "out" cannot collide between tests.
class VoxscribeTranscripts : public ::testing::Test
{
protected:
    run_result transcribe(std::vector<std::string> extra, const std::string& wav)
    {
        std::vector<std::string> args = base_args();
        // The extra options follow the base settings and the audio file comes last. A test that
        // wants several inputs puts the earlier ones at the end of its extra options.
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(wav);
        return run_voxscribe(dir.path(), args);
    }
    scratch_folder dir;
};

TEST_F(VoxscribeTranscripts, EveryFormatTellsTheSameSegments)
{
    // Two processors split the audio and yield one segment each, which gives the comparison more
    // than one entry. The -on 10 option shifts the SRT numbering.
    run_result r = transcribe({"-p", "2", "-on", "10", "-otxt", "-ovtt", "-osrt", "-ocsv", "-olrc",
                               "-oj", "-ls", "-of", "out"},
                              mono_speech());
    ASSERT_EQ(r.status, 0) << r.err;
    for ( const char* ext : {".txt", ".vtt", ".srt", ".csv", ".json", ".lrc", ".score.txt"} )
    {
        EXPECT_TRUE(contains(r.err, "saving output to 'out" + std::string(ext) + "'\n")) << ext;
    }
    const std::vector<segment> segs = json_segments(dir.path(), "out.json");
    ASSERT_EQ(segs.size(), 2u); // one per processor

    // The JSON segments are the reference: the expected contents of the other formats are rebuilt
    // from them and compared byte for byte. The starting values are what a format writes before
    // its first segment.
    std::string txt, vtt = "WEBVTT\n\n", srt, csv = "start,end,text\n", lrc = "[by:whisper.cpp]\n",
                     live = "\n";
    for ( std::size_t i = 0; i < segs.size(); ++i )
    {
        const segment& s = segs[i];
        txt += s.text + "\n";
        vtt += stamp(s.from_ms, '.') + " --> " + stamp(s.to_ms, '.') + "\n" + s.text + "\n\n";
        // SRT numbers start at one, and -on 10 adds ten, so the first entry is 11 and the second
        // 12.
        srt += std::to_string(11 + i) + "\n" + stamp(s.from_ms, ',') + " --> " +
               stamp(s.to_ms, ',') + "\n" + s.text + "\n\n";
        csv += std::to_string(s.from_ms) + "," + std::to_string(s.to_ms) + ",\"" + s.text + "\"\n";
        // Lyrics times have no hours field and count hundredths of a second, cut and not rounded:
        // 65439 ms becomes [01:05.43].
        char lrc_time[32];
        std::snprintf(lrc_time, sizeof lrc_time, "[%02lld:%02lld.%02lld]", s.from_ms / 60000,
                      s.from_ms % 60000 / 1000, s.from_ms % 1000 / 10);
        lrc += lrc_time + s.text + "\n";
        live.append("[").append(stamp(s.from_ms, '.')).append(" --> ").append(stamp(s.to_ms, '.'));
        live.append("]  ").append(s.text).append("\n");
    }
    EXPECT_EQ(read_file(dir / "out.txt"), txt);
    EXPECT_EQ(read_file(dir / "out.vtt"), vtt);
    EXPECT_EQ(read_file(dir / "out.srt"), srt);
    EXPECT_EQ(read_file(dir / "out.csv"), csv);
    EXPECT_EQ(read_file(dir / "out.lrc"), lrc);
    // The added newline is the one transcribe_file prints after the library returns, before the
    // writers run.
    EXPECT_EQ(r.out, live + "\n");

    const auto scores = split_lines(read_file(dir / "out.score.txt"));
    ASSERT_FALSE(scores.empty());
    for ( const std::string& line : scores )
    {
        // A line is the token text, a tab and a number, possibly with an exponent. The text part
        // may be empty but must not contain a tab.
        EXPECT_TRUE(std::regex_match(line, std::regex(R"([^\t]*\t-?[0-9.]+(e[-+][0-9]+)?)")))
            << line;
    }
    // Special tokens are listed too.
    EXPECT_TRUE(contains(read_file(dir / "out.score.txt"), "[_"));

    // Names with ".tmp-" belong to files still being written; after a successful run none of them
    // may remain in the folder.
    for ( const auto& entry : fs::directory_iterator(dir.path()) )
    {
        EXPECT_FALSE(contains(entry.path().filename().string(), ".tmp-"))
            << "left behind: " << entry.path();
    }
}

// One subtitle or lyrics entry as the demuxer reports it, converted to milliseconds so that it
// compares directly with a segment.
struct cue
{
    long long start_ms;
    long long duration_ms;
};

// Reads a subtitle or lyrics file with the media library's own demuxers.
std::vector<cue> demuxed_cues(const fs::path& file)
{
    std::vector<cue> cues;
    // A null context makes avformat_open_input allocate one. On failure it leaves nothing to
    // close, so returning early is correct; the empty result then also fails the caller's size
    // check.
    AVFormatContext* fmt = nullptr;
    if ( avformat_open_input(&fmt, file.c_str(), nullptr, nullptr) < 0 )
    {
        ADD_FAILURE() << "the media library cannot open " << file;
        return cues;
    }
    AVPacket* pkt = av_packet_alloc();
    while ( av_read_frame(fmt, pkt) >= 0 )
    {
        // Packet times count in the time base of their stream, which differs between formats;
        // av_rescale_q turns them into units of 1/1000 second.
        const AVRational tb = fmt->streams[pkt->stream_index]->time_base;
        cues.push_back(
            {av_rescale_q(pkt->pts, tb, {1, 1000}), av_rescale_q(pkt->duration, tb, {1, 1000})});
        // The packet is reused for the next read, so its data has to be released on each round.
        // The packet itself is freed after the loop.
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return cues;
}

TEST_F(VoxscribeTranscripts, SubtitlesReadBackThroughTheMediaLibrary)
{
    // Three processors give three segments, so the readers must also find the borders between
    // neighbouring entries.
    run_result r = transcribe({"-np", "-p", "3", "-osrt", "-ovtt", "-olrc", "-oj", "-of", "sub"},
                              mono_speech());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<segment> segs = json_segments(dir.path(), "sub.json");
    ASSERT_EQ(segs.size(), 3u);
    for ( const char* ext : {".srt", ".vtt", ".lrc"} )
    {
        SCOPED_TRACE(ext);
        const std::vector<cue> cues = demuxed_cues(dir / ("sub" + std::string(ext)));
        ASSERT_EQ(cues.size(), segs.size());
        for ( std::size_t i = 0; i < segs.size(); ++i )
        {
            EXPECT_EQ(cues[i].start_ms, segs[i].from_ms);
            // A lyrics line has a start time but no end, so there is no written duration to
            // compare.
            if ( std::string(ext) != ".lrc" )
            {
                EXPECT_EQ(cues[i].duration_ms, segs[i].to_ms - segs[i].from_ms);
            }
        }
    }
}

TEST_F(VoxscribeTranscripts, NoSegmentsLeaveOnlyTheHeaders)
{
    // An offset past the end of the audio transcribes nothing.
    run_result r = transcribe({"-np", "-ot", "100000", "-otxt", "-ovtt", "-osrt", "-ocsv", "-olrc",
                               "-oj", "-ls", "-of", "none"},
                              mono_speech());
    // Having nothing to transcribe is not an error: the run succeeds and still creates the chosen
    // files. Formats without a header stay empty.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "none.txt"), "");
    EXPECT_EQ(read_file(dir / "none.srt"), "");
    EXPECT_EQ(read_file(dir / "none.score.txt"), "");
    EXPECT_EQ(read_file(dir / "none.vtt"), "WEBVTT\n\n");
    EXPECT_EQ(read_file(dir / "none.csv"), "start,end,text\n");
    EXPECT_EQ(read_file(dir / "none.lrc"), "[by:whisper.cpp]\n");
    // The array is closed without an entry or a stray comma, and the strict parser below must
    // accept the same file.
    EXPECT_TRUE(contains(read_file(dir / "none.json"), "\t\"transcription\": [\n\t]\n}\n"));
    EXPECT_TRUE(json_segments(dir.path(), "none.json").empty());
}

TEST_F(VoxscribeTranscripts, FullJsonListsTokensAndTheModel)
{
    run_result r = transcribe({"-np", "-ojf", "-of", "full"}, mono_speech());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string json = "full.json";
    // Python keeps the keys in the order of the file, so the printed lists check the order of the
    // fields as well as their names.
    run_result check =
        run_bash(dir.path(), "/usr/bin/python3 -c '\n"
                             "import json, sys\n"
                             "doc = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
                             "print(list(doc), list(doc[\"model\"]), doc[\"model\"][\"audio\"])\n"
                             "print(doc[\"params\"], doc[\"result\"])\n"
                             "for s in doc[\"transcription\"]:\n"
                             "    print(list(s))\n"
                             "    for t in s[\"tokens\"]:\n"
                             "        print(list(t), type(t[\"p\"]).__name__)\n"
                             "' '" +
                                 json + "'");
    ASSERT_EQ(check.status, 0) << check.err;
    const auto lines = split_lines(check.out);
    // Two lines for the document, one for a segment and one for a token are the least a filled
    // transcript prints.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(
        lines[0],
        "['systeminfo', 'model', 'params', 'result', 'transcription'] ['type', 'multilingual', "
        "'vocab', 'audio', 'text', 'mels', 'ftype'] {'ctx': 1500, 'state': 64, 'head': 4, 'layer': "
        "1}");
    EXPECT_EQ(lines[1], "{'model': '" + tiny_model() +
                            "', 'language': 'en', 'translate': False} {'language': 'en'}");
    EXPECT_EQ(lines[2], "['timestamps', 'offsets', 'text', 'tokens']");
    // From the fourth line on only token lines are accepted. A second segment would print its key
    // list there and fail, so the recording must come out as one segment.
    for ( std::size_t i = 3; i < lines.size(); ++i )
    {
        // Tokens may lack the time fields, but they still need an id, a probability and t_dtw.
        // Python reads a number without point or exponent as int, so "float" also demands that p
        // is written as a decimal.
        EXPECT_TRUE(lines[i] == "['text', 'timestamps', 'offsets', 'id', 'p', 't_dtw'] float" ||
                    lines[i] == "['text', 'id', 'p', 't_dtw'] float")
            << lines[i];
    }
}

TEST_F(VoxscribeTranscripts, StereoDiarizationMarksSpeakers)
{
    run_result r = transcribe(
        {"-di", "-otxt", "-ovtt", "-osrt", "-ocsv", "-olrc", "-oj", "-of", "st"}, stereo_speech());
    ASSERT_EQ(r.status, 0) << r.err;
    // The label is 0, 1 or "?" when neither channel is clearly louder. The test accepts all three,
    // as it checks where the label stands and not who speaks.
    const std::regex speaker(R"(\(speaker [01?]\))");
    EXPECT_TRUE(std::regex_search(r.out, speaker)) << r.out;
    EXPECT_TRUE(std::regex_search(read_file(dir / "st.txt"), std::regex(R"(^\(speaker [01?]\))")))
        << read_file(dir / "st.txt");
    EXPECT_TRUE(std::regex_search(read_file(dir / "st.srt"), speaker));
    EXPECT_TRUE(std::regex_search(read_file(dir / "st.lrc"), std::regex(R"(\]\(speaker [01?]\))")));
    // VTT has a voice tag of its own for the speaker, unlike the "(speaker 0)" prefix used in the
    // text, SRT and lyrics files.
    EXPECT_TRUE(std::regex_search(read_file(dir / "st.vtt"), std::regex(R"(\n<v Speaker[01?]>)")));
    const auto csv = split_lines(read_file(dir / "st.csv"));
    ASSERT_GE(csv.size(), 2u);
    // Diarization adds a column between the times and the text, so the header differs from the
    // plain "start,end,text".
    EXPECT_EQ(csv[0], "start,end,speaker,text");
    EXPECT_TRUE(std::regex_match(csv[1], std::regex(R"(\d+,\d+,[01?],".*")"))) << csv[1];
    run_result check = run_bash(
        dir.path(),
        "/usr/bin/python3 -c 'import json; "
        "print([s[\"speaker\"] for s in json.load(open(\"st.json\"))[\"transcription\"]])'");
    EXPECT_TRUE(std::regex_match(check.out, std::regex(R"(\['[01?]'(, '[01?]')*\]\n)")))
        << check.out << check.err;
}

TEST_F(VoxscribeTranscripts, LiveOutputFollowsThePrintingOptions)
{
    // With -np the error stream must be completely empty. With -nt the segments run on without
    // times, between the leading blank line and the final newline.
    run_result plain = transcribe({"-np", "-nt", "-bs", "1", "-bo", "1"}, mono_speech());
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out.substr(0, 1), "\n");
    EXPECT_FALSE(contains(plain.out, "-->"));
    EXPECT_EQ(plain.out.back(), '\n');

    run_result colours = transcribe({"-np", "-pc", "-ps"}, mono_speech());
    // One of the seven palette numbers must open a coloured token and the reset sequence must
    // close it, with no other escape in between.
    EXPECT_TRUE(std::regex_search(
        colours.out, std::regex("\033\\[38;5;(160|166|208|215|227|114|71)m[^\033]*\033\\[0m")))
        << colours.out;

    run_result progress = transcribe({"-pp"}, mono_speech());
    // The name before the colon comes from __func__ in the callback, so renaming that function
    // changes the output and breaks this check.
    EXPECT_TRUE(contains(progress.err, "whisper_print_progress_callback: progress = "))
        << progress.err;
    EXPECT_TRUE(contains(progress.err, "whisper_print_timings:"));
}

TEST_F(VoxscribeTranscripts, LiveOutputWithDtwTellsEverySegmentOnce)
{
    // The dtw test model replaces the base one because the "tiny" preset needs at least 4 text
    // layers of 6 heads; dtw_preset_fits refuses a smaller model.
    std::vector<std::string> args = base_args(test_data("tiny-model-dtw.bin"));
    args.insert(args.end(),
                {"-np", "-dtw", "tiny", "-oj", "-of", "dtw", test_data("speech-30s.wav")});
    run_result r = run_voxscribe(dir.path(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<segment> segs = json_segments(dir.path(), "dtw.json");
    // With a single segment, a repeated or skipped one would be harder to tell from a correct run,
    // so the recording has to yield several.
    ASSERT_GT(segs.size(), 1u);
    std::string live = "\n";
    for ( const segment& s : segs )
    {
        live.append("[").append(stamp(s.from_ms, '.')).append(" --> ").append(stamp(s.to_ms, '.'));
        live.append("]  ").append(s.text).append("\n");
    }
    EXPECT_EQ(r.out, live + "\n");
}

// The library ends a recording's last segment at the end of its 30-second window; no writer
// and no live line tells a time after the end of a 3.5-second recording.
TEST_F(VoxscribeTranscripts, NoTimeLiesAfterTheEndOfTheAudio)
{
    // The cut leaves 3.5 seconds, or 56000 samples at 16 kHz, far less than the library's window
    // of 30 seconds.
    ASSERT_EQ(run_bash(dir.path(), "sox '" + mono_speech() + "' short.wav trim 0 3.5").status, 0);
    run_result r =
        transcribe({"-p", "2", "-ovtt", "-osrt", "-ocsv", "-olrc", "-oj", "-owts", "-of", "short"},
                   "short.wav");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<segment> segs = json_segments(dir.path(), "short.json");
    ASSERT_FALSE(segs.empty());
    // The last end is cut back to exactly the length of the audio. The cut must not move an end
    // before its start, which the loop checks.
    EXPECT_EQ(segs.back().to_ms, 3500);
    for ( const segment& s : segs )
        EXPECT_LE(s.from_ms, s.to_ms);

    // Pairs the text of one output with a pattern for its times. The lyrics pattern starts with an
    // empty group in place of the hours, so it has four groups like the clock patterns.
    struct timed_text
    {
        std::string text;
        const char* time; // one time, its fields as groups 1-4 or its seconds as group 1
    } texts[] = {
        {r.out, R"((\d\d):(\d\d):(\d\d)\.(\d\d\d))"},
        {read_file(dir / "short.vtt"), R"((\d\d):(\d\d):(\d\d)\.(\d\d\d))"},
        {read_file(dir / "short.srt"), R"((\d\d):(\d\d):(\d\d),(\d\d\d))"},
        {read_file(dir / "short.lrc"), R"(\[()(\d\d):(\d\d)\.(\d\d)\])"},
        {read_file(dir / "short.csv"), R"((?:^|\n)(\d+),(\d+),)"},
        {read_file(dir / "short.wts"), R"(between\(t,([0-9.]+),([0-9.]+)\))"},
    };
    for ( const timed_text& t : texts )
    {
        SCOPED_TRACE(t.text);
        int found = 0;
        const std::regex time(t.time);
        for ( std::sregex_iterator m(t.text.begin(), t.text.end(), time), end; m != end; ++m )
        {
            double seconds = 0;
            // The size counts the whole match too: four groups make 5, while the CSV and script
            // patterns with two groups make 3.
            if ( (*m).size() == 5 ) // hours, minutes, seconds, a fraction
                seconds = ((*m)[1].length() ? std::stod((*m)[1]) * 3600 : 0) +
                          std::stod((*m)[2]) * 60 + std::stod((*m)[3]) +
                          std::stod("0." + (*m)[4].str());
            else // two times in milliseconds (CSV) or in seconds (the script)
                seconds = std::max(std::stod((*m)[1]), std::stod((*m)[2])) /
                          ((*m)[0].str().find("between") == std::string::npos ? 1000 : 1);
            // 00:00:03.500 gives 3 + 0.5 = 3.5 and just passes. A CSV row "1200,3500" takes the
            // larger value and divides it by 1000, while the script's values are seconds already.
            EXPECT_LE(seconds, 3.5) << (*m)[0];
            ++found;
        }
        // A pattern that matches nothing would pass the loop unchecked, so at least one time must
        // be found in each output.
        EXPECT_GT(found, 0);
    }
}

TEST_F(VoxscribeTranscripts, ClosedOutputPipeStillWritesEveryTranscript)
{
    // Standard output is a pipe whose reading end is already closed.
    std::string script = "/usr/bin/python3 -c '\n"
                         "import os, subprocess, sys\n"
                         "r, w = os.pipe()\n"
                         "os.close(r)\n"
                         "print(subprocess.run(sys.argv[1:], stdout=w).returncode)\n"
                         "' " VOXSCRIBE_PROGRAM;
    // The arguments go in single quotes through the shell to Python, which hands them on unchanged
    // as the command to run.
    for ( const std::string& arg : base_args() )
        script += " '" + arg + "'";
    script += " -otxt -of one -of two '" + mono_speech() + "' '" + mono_speech() + "'";
    run_result r = run_bash(dir.path(), script);
    // Python prints the program's return code. It would be negative had SIGPIPE ended the program,
    // so 0 shows that the run survived the closed pipe and finished normally.
    EXPECT_EQ(r.out, "0\n") << r.err;
    EXPECT_TRUE(contains(r.err, "saving output to 'two.txt'")) << r.err;
    // The segment callback stops printing once standard output has failed, but the writers go to
    // files of their own. The second input shows that the run also goes on to the next file.
    EXPECT_FALSE(read_file(dir / "one.txt").empty());
    EXPECT_FALSE(read_file(dir / "two.txt").empty());
}

TEST_F(VoxscribeTranscripts, EnglishOnlyModelWarnsOnceAndFallsBackToEnglish)
{
    std::vector<std::string> args = base_args();
    // Two inputs with one -of each: the names are matched to the inputs in order.
    args.insert(args.end(), {"-np", "-l", "de", "-tr", "-oj", "-of", "one", "-of", "two",
                             mono_speech(), mono_speech()});
    run_result r = run_voxscribe(dir.path(), args);
    ASSERT_EQ(r.status, 0);
    const std::string warning =
        "main: WARNING: model is not multilingual, ignoring language and translation options\n";
    // The whole error stream is compared, so a second warning would fail. It stays single because
    // transcribe_file changes the shared language and translate settings on the first input.
    EXPECT_EQ(
        r.err,
        warning +
            "output_json: saving output to 'one.json'\noutput_json: saving output to 'two.json'\n");
    EXPECT_TRUE(
        contains(read_file(dir / "two.json"), "\"language\": \"en\",\n\t\t\"translate\": false\n"));
}

TEST_F(VoxscribeTranscripts, MultilingualModelsDetectTheLanguage)
{
    const std::string model = test_data("tiny-model-multilingual.bin");
    run_result r = run_voxscribe(dir.path(), {"-m", model, "-nf", "-t", "2", "-l", "auto", "-tdrz",
                                              "-oj", "-of", "ml", mono_speech()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "WARNING: model is not multilingual"));
    EXPECT_TRUE(contains(r.err, "auto-detected language: ")) << r.err;
    run_result check =
        run_bash(dir.path(), "/usr/bin/python3 -c 'import json; d = json.load(open(\"ml.json\")); "
                             "print(d[\"model\"][\"multilingual\"], d[\"params\"][\"language\"], "
                             "len(d[\"result\"][\"language\"]), "
                             "[list(s)[-1] for s in d[\"transcription\"]])'");
    // The parameters keep the requested "auto", while the result has the two-letter code that was
    // detected. With -tdrz the speaker turn is the last field of the one segment.
    EXPECT_EQ(check.out, "True auto 2 ['speaker_turn_next']\n") << check.err;

    // Detection alone ends the file without transcribing it.
    r = run_voxscribe(dir.path(), {"-m", model, "-nf", "-t", "2", "-dl", mono_speech()});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.err, "lang = auto")) << r.err;
    // No segment is printed; what remains is the newline written after the library call.
    EXPECT_EQ(r.out, "\n");
}

TEST_F(VoxscribeTranscripts, AFailedWriteLeavesTheEarlierFileInPlace)
{
    // A folder cannot be replaced by a file, so the new transcript cannot take its place although
    // a file can be created beside it.
    fs::create_directories(dir / "taken.txt"); // a folder where the transcript would go
    write_file(dir / "keep.srt", "good\n");
    // transcribe adds the recording a third time at the end, which gives three inputs for the
    // three -of names: a blocked one, one in a folder that does not exist, and a good one.
    run_result r = transcribe({"-np", "-otxt", "-of", "taken", "-of", "missing/folder/x", "-of",
                               "fine", mono_speech(), mono_speech()},
                              mono_speech());
    // Every file is still transcribed and written where it can be; the run then fails.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.err, "output_txt: failed to write 'taken.txt'\n")) << r.err;
    EXPECT_TRUE(contains(r.err, "output_txt: failed to open 'missing/folder/x.txt' for writing\n"))
        << r.err;
    EXPECT_TRUE(fs::is_directory(dir / "taken.txt"));
    for ( const auto& entry : fs::directory_iterator(dir.path()) )
    {
        EXPECT_FALSE(contains(entry.path().filename().string(), ".tmp-")) << entry.path();
    }
    // The last input comes after both failures, so its transcript shows that a failed write does
    // not stop the run.
    EXPECT_TRUE(fs::exists(dir / "fine.txt"));
}

// A signal while the transcripts are written ends the run as it would have, taking the new
// file with it: the transcript there before stays as it was, and nothing is left beside it.
TEST_F(VoxscribeTranscripts, ASignalWhileATranscriptIsWrittenLeavesTheOldOne)
{
    std::vector<std::string> words = {VOXSCRIBE_PROGRAM};
    for ( const std::string& word : base_args() )
        words.push_back(word);
    words.insert(words.end(), {"-otxt", "-of", "out", mono_speech()});
    std::string command;
    // Quoting each word lets paths with spaces or quotes pass through bash as one argument.
    for ( const std::string& word : words )
        command.append(kelvane::test::quote(word)).append(" ");
    for ( int signal : {SIGINT, SIGTERM} )
    {
        SCOPED_TRACE(signal);
        // Written anew for each signal, so that the second round does not depend on the outcome of
        // the first.
        write_file(dir / "out.txt", "the old transcript\n");
        std::string script = kelvane::test::signal_on_opening_new_file(signal);
        script.append(command).append("; echo status=$?");
        run_result r = run_bash(dir.path(), script);
        // Bash reports a command ended by signal n as 128 + n: 130 for SIGINT and 143 for SIGTERM.
        // A run that finished in spite of the signal would show 0.
        EXPECT_TRUE(contains(r.out, std::string("\nstatus=").append(std::to_string(128 + signal))))
            << r.out << r.err;
        EXPECT_EQ(read_file(dir / "out.txt"), "the old transcript\n");
        std::vector<std::string> names;
        for ( const auto& entry : fs::directory_iterator(dir.path()) )
            names.push_back(entry.path().filename().string());
        // The comparison covers the whole folder, so a leftover under whatever name fails it.
        EXPECT_EQ(names, std::vector<std::string>{"out.txt"});
    }
}

TEST_F(VoxscribeTranscripts, GrammarsAreCheckedBeforeTheLibrarySeesThem)
{
    // A grammar text or file name, the start rule, and the exact status and error output expected
    // for them.
    struct grammar_case
    {
        std::string grammar;
        std::string rule;
        int status;
        std::string message;
    };
    // An argument that names an existing file is read from it; otherwise the argument itself is
    // the grammar.
    write_file(dir / "file.gbnf", "root ::= \"yes\" | \"no\"\n");
    const std::vector<grammar_case> cases = {
        {"root ::= \"a\" | ", "", 0, "main: grammar:\nroot ::= [a] | \n\n"},
        {"file.gbnf", "missing", 0,
         "main: grammar:\nroot ::= [y] [e] [s] | [n] [o] \n\nmain: warning: grammar rule 'missing' "
         "not found - "
         "skipping grammar sampling\n"},
        {"root ::= \"a", "root", 4,
         "parse: error parsing grammar: unexpected end of input\nerror: failed to parse grammar "
         "\"root ::= \"a\"\n"},
        {"root ::= (", "root", 4,
         "parse: error parsing grammar: expecting ')' at \nerror: failed to parse grammar \"root "
         "::= (\"\n"},
        {"root ::= other", "root", 4,
         "main: grammar:\nroot ::= other \n\nerror: grammar \"root ::= other\" cannot be used: "
         "undefined rule "
         "'other'\n"},
        {"root ::= root \"a\"", "root", 4,
         "main: grammar:\nroot ::= root [a] \n\nerror: grammar \"root ::= root \"a\"\" cannot be "
         "used: "
         "left-recursive rule 'root'\n"},
    };
    for ( const grammar_case& c : cases )
    {
        SCOPED_TRACE(c.grammar);
        std::vector<std::string> extra = {"-np", "--grammar", c.grammar};
        // An empty rule leaves --grammar-rule off the command line instead of passing an empty
        // value.
        if ( !c.rule.empty() )
            extra.insert(extra.end(), {"--grammar-rule", c.rule});
        run_result r = transcribe(extra, mono_speech());
        EXPECT_EQ(r.status, c.status);
        // A grammar that fails to parse is never echoed. One that parses but cannot be used is
        // printed first and then refused, hence the "main: grammar:" part in those messages.
        EXPECT_EQ(r.err, c.message);
    }
}

} // namespace

namespace {

// At 16000 samples a second, 100000 ms is sample 1600000000, which fits an int but lies past the
// audio; 200000 ms would be 3200000000, above the int limit of 2147483647. Both must lead to one
// processor and a normal end.
TEST(VoxscribeProcessors, AnOffsetOutsideTheAudioFallsBackToOneProcessor)
{
    scratch_folder dir;
    // 200000 ms is past what the library's int sample offset can hold.
    for ( const char* offset : {"100000", "200000"} )
    {
        std::vector<std::string> args = base_args();
        args.insert(args.end(), {"-p", "2", "-ot", offset, "-otxt", "-of", "late", mono_speech()});
        run_result r = run_voxscribe(dir.path(), args);
        EXPECT_EQ(r.status, 0) << offset;
        EXPECT_NE(
            r.err.find(
                "main: the time offset lies outside the audio; processing with one processor\n"),
            std::string::npos)
            << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir / "late.txt"));
    }
}

} // namespace
