/*
 * Pins the exact text that the default, compact, csv, flat and ini writers produce. A test builds
 * a body that opens sections and prints entries, hands it to run_writer with a writer name and an
 * option string, and compares the returned text with a literal. Sections are closed in the reverse
 * order of opening, because the writers keep their prefixes and counts per nesting level. The
 * settings and the section selection are global, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "compat/libav/libav_compat.h"
#include "mediatools/sondar/settings.h"
#include "mediatools/sondar/writer.h"
#include "writer_test_support.h"

namespace sondar {
namespace {

using test::print_sample_tree;
using test::run_writer;

class SondarTextWriters : public testing::Test {
 protected:
  void SetUp() override { test::reset_prober_state(); }
  void TearDown() override { test::reset_prober_state(); }
};

TEST_F(SondarTextWriters, DefaultWriterPrintsBracketedBlocks) {
  EXPECT_EQ(run_writer("default", nullptr, print_sample_tree).text,
            "[STREAM]\nindex=0\ncodec_name=h264\nid=N/A\nDISPOSITION:default=1\nDISPOSITION:dub=0\n"
            "TAG:language=eng\nTAG:title=a&b\n[/STREAM]\n"
            "[STREAM]\nindex=1\ncodec_name=mp3\nid=N/A\nDISPOSITION:default=0\nDISPOSITION:dub=0\n"
            "TAG:language=eng\nTAG:title=a&b\n[/STREAM]\n"
            "[FORMAT]\nfilename=x.mp4\nnb_streams=2\nTAG:comment=one, \"two\"\tend\n[/FORMAT]\n");
  // nk=1 drops the DISPOSITION: and TAG: prefixes along with the keys, since default_key prints
  // both in one call.
  EXPECT_EQ(run_writer("default", "nw=1:nk=1", print_sample_tree).text,
            "0\nh264\nN/A\n1\n0\neng\na&b\n1\nmp3\nN/A\n0\n0\neng\na&b\n"
            "x.mp4\n2\none, \"two\"\tend\n");
}

TEST_F(SondarTextWriters, CompactWriterPrintsOneLinePerSection) {
  EXPECT_EQ(run_writer("compact", nullptr, print_sample_tree).text,
            "stream|index=0|codec_name=h264|id=N/A|disposition:default=1|disposition:dub=0|"
            "tag:language=eng|tag:title=a&b\n"
            "stream|index=1|codec_name=mp3|id=N/A|disposition:default=0|disposition:dub=0|"
            "tag:language=eng|tag:title=a&b\n"
            "format|filename=x.mp4|nb_streams=2|tag:comment=one, \"two\"\tend\n");
  // A colon separates the options in the argument string, so this sets three: the separator, no
  // keys and no section name.
  EXPECT_EQ(run_writer("compact", "s=;:nk=1:p=0", print_sample_tree).text,
            "0;h264;N/A;1;0;eng;a&b\n1;mp3;N/A;0;0;eng;a&b\nx.mp4;2;one, \"two\"\tend\n");
}

// A format section holding the given entries.
std::function<int(Writer*)> format_section(std::vector<std::pair<const char*, const char*>> entries) {
  // Captures the vector by copy because the function outlives this call. The char pointers inside
  // must outlive it too, which string literals do.
  return [entries](Writer* w) {
    open_section(w, nullptr, PROBE_SECTION_ROOT);
    open_section(w, nullptr, PROBE_SECTION_FORMAT);
    for (const auto& [key, value] : entries) print_string_entry(w, key, value);
    close_section(w);
    close_section(w);
    return 0;
  };
}

TEST_F(SondarTextWriters, CompactEscapesAndCsvQuotes) {
  // Entry a holds a separator, a backslash, a line end and a tab; c mode escapes the first three
  // and leaves the tab alone.
  auto body = format_section({{"a", "x|y\\z\nw\tt"}, {"b", "1,2"}, {"c", "say \"hi\""}, {"d", "plain"}});
  EXPECT_EQ(run_writer("compact", nullptr, body).text,
            "format|a=x\\|y\\\\z\\nw\tt|b=1,2|c=say \"hi\"|d=plain\n");
  // Without escaping, the line end in entry a goes out raw and splits the section over two lines.
  EXPECT_EQ(run_writer("compact", "e=none", body).text,
            "format|a=x|y\\z\nw\tt|b=1,2|c=say \"hi\"|d=plain\n");
  // The separator is now a comma, so the | in entry a is ordinary text. That field is quoted for
  // its line end, b for its comma and c for its quotes, which are also doubled.
  EXPECT_EQ(run_writer("csv", nullptr, body).text,
            "format,\"x|y\\z\nw\tt\",\"1,2\",\"say \"\"hi\"\"\",plain\n");

  // Keys are escaped like values.
  auto keys = format_section({{"a|b", "1"}, {"c,d", "2"}, {"e\nf", "3"}, {"say \"g\"", "4"}});
  EXPECT_EQ(run_writer("compact", nullptr, keys).text,
            "format|a\\|b=1|c,d=2|e\\nf=3|say \"g\"=4\n");
  // csv leaves keys out by default, so nk=0 is needed to see them.
  EXPECT_EQ(run_writer("csv", "nk=0", keys).text,
            "format,a|b=1,\"c,d\"=2,\"e\nf\"=3,\"say \"\"g\"\"\"=4\n");
}

// A frame with side data and captured log lines: each log stays on its own line.
int print_frame_with_side_data_and_logs(Writer* w) {
  // Only the type is set: the struct goes to open_section so that the header can look up the type
  // name, and no matrix data is attached.
  AVFrameSideData sd = {};
  sd.type = AV_FRAME_DATA_DISPLAYMATRIX;
  open_section(w, nullptr, PROBE_SECTION_ROOT);
  open_section(w, nullptr, PROBE_SECTION_FRAMES);
  open_section(w, nullptr, PROBE_SECTION_FRAME);
  print_int_entry(w, "key_frame", 1);
  open_section(w, nullptr, PROBE_SECTION_FRAME_SIDE_DATA_LIST);
  for (int i = 0; i < 2; ++i) {
    open_section(w, &sd, PROBE_SECTION_FRAME_SIDE_DATA);
    print_string_entry(w, "side_data_type", "Display Matrix");
    print_int_entry(w, "rotation", i * 90);
    close_section(w);
  }
  close_section(w);
  open_section(w, nullptr, PROBE_SECTION_LOGS);
  // Two logs are needed to see both cases: the first follows the side data on the open line, the
  // second starts a line of its own.
  for (int i = 0; i < 2; ++i) {
    open_section(w, nullptr, PROBE_SECTION_LOG);
    print_int_entry(w, "level", 24);
    close_section(w);
  }
  close_section(w);
  // Printed after the logs have ended the line, so the frame's next entry begins with its
  // separator: |tail=7.
  print_int_entry(w, "tail", 7);
  close_section(w);
  close_section(w);
  close_section(w);
  return 0;
}

TEST_F(SondarTextWriters, CompactNormalisesTypesAndKeepsLogsOnTheirOwnLines) {
  EXPECT_EQ(run_writer("compact", nullptr, print_frame_with_side_data_and_logs).text,
            "frame|key_frame=1|side_datum/3x3_displaymatrix:side_data_type=Display Matrix|"
            "side_datum/3x3_displaymatrix:rotation=0|side_datum/3x3_displaymatrix:side_data_type=Display "
            "Matrix|side_datum/3x3_displaymatrix:rotation=90|log|level=24\n"
            "log|level=24\n"
            "|tail=7\n");
}

TEST_F(SondarTextWriters, FlatWriterPrintsQualifiedKeys) {
  EXPECT_EQ(run_writer("flat", nullptr, print_sample_tree).text,
            "streams.stream.0.index=0\nstreams.stream.0.codec_name=\"h264\"\n"
            "streams.stream.0.id=\"N/A\"\n"
            "streams.stream.0.disposition.default=1\nstreams.stream.0.disposition.dub=0\n"
            "streams.stream.0.tags.language=\"eng\"\nstreams.stream.0.tags.title=\"a&b\"\n"
            "streams.stream.1.index=1\nstreams.stream.1.codec_name=\"mp3\"\n"
            "streams.stream.1.id=\"N/A\"\n"
            "streams.stream.1.disposition.default=0\nstreams.stream.1.disposition.dub=0\n"
            "streams.stream.1.tags.language=\"eng\"\nstreams.stream.1.tags.title=\"a&b\"\n"
            "format.filename=\"x.mp4\"\nformat.nb_streams=2\n"
            "format.tags.comment=\"one, \\\"two\\\"\tend\"\n");
  // h=0 drops the name of the streams array but keeps the element index, which gives
  // stream_0_index.
  std::string flat = run_writer("flat", "s=_:h=0", print_sample_tree).text;
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(flat.rfind("stream_0_index=0\n", 0), 0u) << flat;
  EXPECT_NE(flat.find("stream_1_tags_title=\"a&b\"\n"), std::string::npos);
}

TEST_F(SondarTextWriters, FlatWriterKeepsEveryKeyAndValueShellSafe) {
  auto body = [](Writer* w) {
    open_section(w, nullptr, PROBE_SECTION_ROOT);
    open_section(w, nullptr, PROBE_SECTION_FORMAT);
    print_int_entry(w, "application version", 1);
    // In the key, $ and the space both turn into _, while the value keeps its characters behind
    // backslashes. The parentheses stay bare, as they mean nothing inside double quotes once the $
    // is escaped.
    print_string_entry(w, "we$ird key", "$(rm -rf x) `id` \\ \"q\"\nnext\r");
    close_section(w);
    close_section(w);
    return 0;
  };
  EXPECT_EQ(run_writer("flat", "sep_char=_", body).text,
            "format_application_version=1\n"
            "format_we_ird_key=\"\\$(rm -rf x) \\`id\\` \\\\ \\\"q\\\"\\nnext\\r\"\n");
}

TEST_F(SondarTextWriters, IniWriterPrintsGroups) {
  EXPECT_EQ(run_writer("ini", nullptr, print_sample_tree).text,
            "# sondar output\n\n"
            "[streams.stream.0]\nindex=0\ncodec_name=h264\nid=N/A\n\n"
            "[streams.stream.0.disposition]\ndefault=1\ndub=0\n\n"
            "[streams.stream.0.tags]\nlanguage=eng\ntitle=a&b\n\n"
            "[streams.stream.1]\nindex=1\ncodec_name=mp3\nid=N/A\n\n"
            "[streams.stream.1.disposition]\ndefault=0\ndub=0\n\n"
            "[streams.stream.1.tags]\nlanguage=eng\ntitle=a&b\n\n"
            "[format]\nfilename=x.mp4\nnb_streams=2\n\n"
            "[format.tags]\ncomment=one, \"two\"\\tend\n");
  auto body = [](Writer* w) {
    open_section(w, nullptr, PROBE_SECTION_ROOT);
    open_section(w, nullptr, PROBE_SECTION_FORMAT);
    // The byte 01 comes out as \x0001: the prefix \x00 followed by two hex digits.
    print_string_entry(w, "k=#", "a:b\\c\x01");
    close_section(w);
    close_section(w);
    return 0;
  };
  EXPECT_EQ(run_writer("ini", nullptr, body).text,
            "# sondar output\n\n[format]\nk\\=\\#=a\\:b\\\\c\\x0001\n");
}

TEST_F(SondarTextWriters, PacketsAndFramesShareOneIndexSequencePerKind) {
  auto body = [](Writer* w) {
    open_section(w, nullptr, PROBE_SECTION_ROOT);
    open_section(w, nullptr, PROBE_SECTION_PACKETS_AND_FRAMES);
    // Alternating kinds show the separate counts: the indexes run 0, 0, 1, 1 and not 0, 1, 2, 3.
    for (int id : {PROBE_SECTION_PACKET, PROBE_SECTION_FRAME, PROBE_SECTION_PACKET,
                   PROBE_SECTION_FRAME}) {
      open_section(w, nullptr, id);
      print_int_entry(w, "n", 1);
      close_section(w);
    }
    close_section(w);
    close_section(w);
    return 0;
  };
  EXPECT_EQ(run_writer("flat", nullptr, body).text,
            "packets_and_frames.packet.0.n=1\npackets_and_frames.frame.0.n=1\n"
            "packets_and_frames.packet.1.n=1\npackets_and_frames.frame.1.n=1\n");
}

}  // namespace
}  // namespace sondar
