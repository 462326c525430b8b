/*
 * Pins the exact text that the "json" and "xml" writers produce, along with their handling of
 * option strings. Each test hands run_writer a writer name, an option string or null, and a
 * callback that emits sections and entries; it then checks the captured text, and in the XSD test
 * also the open status and log. Callbacks nest sections like a stack: close_section takes no name,
 * so every open needs its own close in reverse order. Comparisons are mostly byte for byte, so a
 * change in indentation, blank lines or separators fails them.
 */
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <libavcodec/packet.h>
}

#include "compat/libav/libav_compat.h"
#include "mediatools/sondar/settings.h"
#include "mediatools/sondar/writer.h"
#include "writer_test_support.h"

namespace sondar {
namespace {

using test::print_sample_tree;
using test::run_writer;

// State is reset on both sides of each test because settings such as g_settings are global: the
// XSD test changes them and also relies on their starting values.
class SondarStructuredWriters : public testing::Test
{
protected:
    void SetUp() override { test::reset_prober_state(); }
    void TearDown() override { test::reset_prober_state(); }
};

// In a raw string the backslashes are literal, so \" and \t near the end are the two-character
// escapes the writer must print, not a quote and a tab. The newline before the closing delimiter
// is part of the expected text.
const char kSampleJson[] = R"({
    "streams": [
        {
            "index": 0,
            "codec_name": "h264",
            "disposition": {
                "default": 1,
                "dub": 0
            },
            "tags": {
                "language": "eng",
                "title": "a&b"
            }
        },
        {
            "index": 1,
            "codec_name": "mp3",
            "disposition": {
                "default": 0,
                "dub": 0
            },
            "tags": {
                "language": "eng",
                "title": "a&b"
            }
        }
    ],
    "format": {
        "filename": "x.mp4",
        "nb_streams": 2,
        "tags": {
            "comment": "one, \"two\"\tend"
        }
    }
}
)";

TEST_F(SondarStructuredWriters, JsonWriterPrintsOneObject)
{
    EXPECT_EQ(run_writer("json", nullptr, print_sample_tree).text, kSampleJson);
}

TEST_F(SondarStructuredWriters, CompactJsonPutsEachElementOnOneLine)
{
    auto body = [](Writer* w) {
        open_section(w, nullptr, PROBE_SECTION_ROOT);
        open_section(w, nullptr, PROBE_SECTION_STREAMS);
        for ( int i = 0; i < 2; ++i )
        {
            open_section(w, nullptr, PROBE_SECTION_STREAM);
            print_int_entry(w, "index", i);
            print_string_entry(w, "codec_type", "video");
            close_section(w);
        }
        close_section(w);
        // Opened and closed with no elements, to pin the empty array: its key and brackets are
        // still printed, with a blank line between them.
        open_section(w, nullptr, PROBE_SECTION_CHAPTERS);
        close_section(w);
        close_section(w);
        return 0;
    };
    // Compact mode folds only the elements; the root object and the arrays keep their own lines
    // and indentation.
    EXPECT_EQ(run_writer("json", "compact=1", body).text,
              "{\n    \"streams\": [\n"
              "        { \"index\": 0, \"codec_type\": \"video\" },\n"
              "        { \"index\": 1, \"codec_type\": \"video\" }\n"
              "    ],\n"
              "    \"chapters\": [\n\n    ]\n}\n");
}

TEST_F(SondarStructuredWriters, JsonPacketsAndFramesCarryTheirType)
{
    auto body = [](Writer* w) {
        open_section(w, nullptr, PROBE_SECTION_ROOT);
        open_section(w, nullptr, PROBE_SECTION_PACKETS_AND_FRAMES);
        open_section(w, nullptr, PROBE_SECTION_PACKET);
        print_int_entry(w, "stream_index", 0);
        close_section(w);
        // Left without entries so that "type" is the only member, which shows that no comma
        // follows it. In the packet above, "type" comes first and a comma separates it from
        // stream_index.
        open_section(w, nullptr, PROBE_SECTION_FRAME);
        close_section(w);
        close_section(w);
        close_section(w);
        return 0;
    };
    EXPECT_EQ(run_writer("json", nullptr, body).text,
              "{\n    \"packets_and_frames\": [\n"
              "        {\n            \"type\": \"packet\",\n            \"stream_index\": 0\n     "
              "   },\n"
              "        {\n            \"type\": \"frame\"\n        }\n"
              "    ]\n}\n");
}

TEST_F(SondarStructuredWriters, JsonEscapesControlsAndRepairsBrokenUtf8)
{
    struct Case
    {
        const char* name;
        const char* key;
        const char* value;
        const char* member; // as printed
    };
    const Case cases[] = {
        {"quotes, controls and broken UTF-8", "k\"ey", "q\" b\\ \b\f\n\r\t \x01 \xc3\xa9 \xff",
         "\"k\\\"ey\": \"q\\\" b\\\\ \\b\\f\\n\\r\\t \\u0001 \xc3\xa9 \xEF\xBF\xBD\""},
        // Nothing else to escape: the backslash alone must keep the text off the fast path.
        {"a lone backslash in plain text", "title", "C:\\clips", "\"title\": \"C:\\\\clips\""},
        {"plain text", "title", "clips", "\"title\": \"clips\""},
    };
    for ( const Case& c : cases )
    {
        // Names the failing case in the output, since all cases share one expectation.
        SCOPED_TRACE(c.name);
        auto body = [&c](Writer* w) {
            open_section(w, nullptr, PROBE_SECTION_ROOT);
            open_section(w, nullptr, PROBE_SECTION_FORMAT);
            print_string_entry(w, c.key, c.value);
            close_section(w);
            close_section(w);
            return 0;
        };
        // "c=1" gives the same one-line layout as "compact=1". Here it applies to an object
        // directly under the root, so its key shares the line.
        EXPECT_EQ(run_writer("json", "c=1", body).text,
                  std::string("{\n    \"format\": { ") + c.member + " }\n}\n");
    }
}

// Plain entries become attributes, while tags become child elements with key and value. The gap
// before "end" in the comment tag is a real tab character, so an editor that turns tabs into
// spaces would break the comparison.
const char kSampleXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<sondar>
    <streams>
        <stream index="0" codec_name="h264">
            <disposition default="1" dub="0"/>
            <tags>
                <tag key="language" value="eng"/>
                <tag key="title" value="a&amp;b"/>
            </tags>
        </stream>
        <stream index="1" codec_name="mp3">
            <disposition default="0" dub="0"/>
            <tags>
                <tag key="language" value="eng"/>
                <tag key="title" value="a&amp;b"/>
            </tags>
        </stream>
    </streams>

    <format filename="x.mp4" nb_streams="2">
        <tags>
            <tag key="comment" value="one, &quot;two&quot;	end"/>
        </tags>
    </format>
</sondar>
)";

TEST_F(SondarStructuredWriters, XmlWriterPrintsElementsWithAttributes)
{
    EXPECT_EQ(run_writer("xml", nullptr, print_sample_tree).text, kSampleXml);
}

TEST_F(SondarStructuredWriters, XmlSideDataCarriesItsTypeAndVariableKeysAreEscaped)
{
    // Passed as the data pointer of the side data section below; its type field is the source of
    // the type="Display Matrix" attribute, which no print call emits.
    AVPacketSideData sd = {};
    sd.type = AV_PKT_DATA_DISPLAYMATRIX;
    test::WriterRun run = run_writer("xml", nullptr, [&](Writer* w) {
        open_section(w, nullptr, PROBE_SECTION_ROOT);
        open_section(w, nullptr, PROBE_SECTION_PACKETS);
        open_section(w, nullptr, PROBE_SECTION_PACKET);
        print_string_entry(w, "fl&gs", "K__");
        open_section(w, nullptr, PROBE_SECTION_PACKET_SIDE_DATA_LIST);
        open_section(w, &sd, PROBE_SECTION_PACKET_SIDE_DATA);
        // In this section an entry becomes a side_datum element whose key is an attribute value,
        // so the key needs escaping too: a<b is printed as a&lt;b.
        print_int_entry(w, "a<b", 1);
        // XML 1.0 cannot represent 0x01 even as a character reference, so U+FFFD is expected in
        // its place.
        print_string_entry(w, "ctl", "x\x01y");
        close_section(w);
        close_section(w);
        close_section(w);
        close_section(w);
        close_section(w);
        return 0;
    });
    EXPECT_EQ(run.text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sondar>\n    <packets>\n"
                        "        <packet fl&gs=\"K__\">\n"
                        "            <side_data_list>\n"
                        "                <side_data type=\"Display Matrix\">\n"
                        "                    <side_datum key=\"a&lt;b\" value=\"1\"/>\n"
                        "                    <side_datum key=\"ctl\" value=\"x\xEF\xBF\xBDy\"/>\n"
                        "                </side_data>\n"
                        "            </side_data_list>\n"
                        "        </packet>\n    </packets>\n</sondar>\n");
}

TEST_F(SondarStructuredWriters, XsdStrictNeedsNoPrivateData)
{
    // Relies on show_private_data being on after the reset. That conflicts with strict mode, so
    // opening must fail with EINVAL.
    test::WriterRun run = run_writer("xml", "xsd_strict=1", print_sample_tree);
    EXPECT_EQ(run.open_status, AVERROR(EINVAL));
    EXPECT_NE(run.log.find("XSD-compliant output selected but option 'private' was selected, XML "
                           "output may be non-compliant.\nYou need to disable such option with "
                           "'-noprivate'"),
              std::string::npos);
    // Settings carry over between runs, so each step removes one conflict. With private data off,
    // the unit option is the one reported.
    g_settings.show_private_data = 0;
    g_settings.show_value_unit = 1;
    run = run_writer("xml", "x=1", print_sample_tree);
    EXPECT_NE(run.log.find("'-nounit'"), std::string::npos);
    g_settings.show_value_unit = 0;
    run = run_writer("xml", "x=1", print_sample_tree);
    // Stops here on failure, as the text checks below only make sense once the writer has opened.
    ASSERT_EQ(run.open_status, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: 0 on a match, npos otherwise.
    EXPECT_EQ(
        run.text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sondar:sondar xmlns:xsi=", 0),
        0u);
    EXPECT_NE(run.text.find("xsi:schemaLocation=\"urn:kelvane:sondar sondar.xsd\">\n"),
              std::string::npos);
    // The closing tag must carry the same namespace prefix as the opening one.
    EXPECT_NE(run.text.find("\n</sondar:sondar>\n"), std::string::npos);
}

} // namespace
} // namespace sondar
