/*
 * Checks that the MP4 reader finds the telemetry track, expands its sample tables into payload
 * offsets and sizes, and refuses or survives damaged files. The fixture writer returns the layout
 * it wrote, which serves as the expected answer for intact recordings. Damaged files are made by
 * patching bytes of an intact one, at places found by searching for atom tags. Files that could
 * make the reader allocate far too much are read in a child process with bounded memory, whose
 * exit status is the result.
 */
#include "trailcast/mp4_source.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "fixture/camera_fixture.hpp"
#include "test_support.hpp"

namespace {

using namespace trailcast;
using testing_support::TempDir;

constexpr double kStart = 1714557600.0; // the fixtures' default creation time

// Drops the reason for a refusal; tests that check the reason call OpenMP4Source themselves.
std::unique_ptr<Mp4Source> open(const std::string& path)
{
    return OpenMP4Source(path, "meta", "gpmd");
}

// Offset of the occurrence-th (0-based) atom tag in the file's bytes.
size_t find_tag(const std::string& file, const char* tag, int occurrence)
{
    size_t pos = 0;
    for ( int i = 0; i <= occurrence; ++i )
    {
        // Later searches start one byte after the last match. Occurrence 1 of a table's tag
        // belongs to the telemetry track in these fixtures, occurrence 0 to a track before it.
        pos = file.find(tag, i == 0 ? 0 : pos + 1);
        if ( pos == std::string::npos )
            throw std::runtime_error(std::string("no tag ") + tag);
    }
    return pos;
}

// MP4 stores numbers with the highest byte first, so i = 0 writes bits 24 to 31. The four bytes at
// the position must already exist, as the string is not grown.
void put_be32(std::string& file, size_t at, uint32_t v)
{
    for ( int i = 0; i < 4; ++i )
        file[at + i] = char(uint8_t(v >> (24 - 8 * i)));
}

// The address and thread sanitizers reserve terabytes of address space for their shadow
// memory, so under them a limit on the address space would stop the child before it reads
// anything; their allocator's own bounds hold the child instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool shadow_memory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// GCC announces a sanitizer by a macro, Clang through __has_feature. That query needs its own
// nested condition, because a compiler without it could not parse it in the same line as the
// defined() test.
constexpr bool shadow_memory = true;
#else
constexpr bool shadow_memory = false;
#endif
#else
constexpr bool shadow_memory = false;
#endif

constexpr int kLittleMemoryMiB = 1024;

// Opens the file and reads its payloads with little memory allowed; ends the process
// with status 0, or 1 when a file that must be refused opens.
[[noreturn]] void read_within_little_memory(const std::string& path, bool refused)
{
    if ( !shadow_memory )
    {
        // The soft and the hard limit are both 1024 * 2^20 bytes, that is 1 GiB.
        const rlimit limit = {rlim_t(kLittleMemoryMiB) << 20, rlim_t(kLittleMemoryMiB) << 20};
        // The limit is set in the child and before the open, so it covers the building of the
        // tables as well as the payload reads, and the test process keeps its own memory.
        setrlimit(RLIMIT_AS, &limit);
    }
    std::unique_ptr<Mp4Source> source = open(path);
    if ( source )
    {
        std::unique_ptr<Payload> buffer;
        // Reading each payload matters as much as opening, since a size table can promise payloads
        // that are huge. The buffer goes back in with each call and may be null after a failed
        // read.
        for ( uint32_t i = 0; i < GetNumberPayloads(source.get()); ++i )
            buffer = GetPayload(source.get(), std::move(buffer), i);
    }
    std::exit(refused && source ? 1 : 0);
}

// A sanitizer reads its options when the process starts: the child is started anew (the
// death test's thread-safe style) with an allocation bound and a resident-memory bound
// added, past either of which the sanitizer ends it with an error.
void bound_sanitizer_allocator()
{
    // exchange returns the old value, so only the first call goes on; otherwise each file checked
    // would append the bounds to the environment again.
    static bool bounded = false;
    if ( std::exchange(bounded, true) )
        return;
    const std::string bounds =
        "max_allocation_size_mb=" + std::to_string(kLittleMemoryMiB) +
        ":allocator_may_return_null=0:hard_rss_limit_mb=" + std::to_string(4 * kLittleMemoryMiB);
    // Both variables are set, whichever sanitizer is built in.
    for ( const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"} )
    {
        const char* options = std::getenv(name);
        // The value is copied first, because setenv may invalidate the pointer that getenv
        // returned. Options already present are kept in front of the bounds.
        const std::string old = options ? options : "";
        setenv(name, (old.empty() ? bounds : old + ":" + bounds).c_str(), 1);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

// The child running out of memory dies instead of exiting with 0.
void expect_read_within_little_memory(const std::string& path, bool refused)
{
    // Must come before EXPECT_EXIT, which starts the child with the environment and the death test
    // style in force at that moment.
    if ( shadow_memory )
        bound_sanitizer_allocator();
    // In the thread-safe style the child runs the test again from its beginning up to this
    // statement, so what a test does before it must be repeatable.
    EXPECT_EXIT(read_within_little_memory(path, refused), testing::ExitedWithCode(0), "");
}

void expect_payloads_match(Mp4Source* source, const fixture::Mp4Spec& spec,
                           const fixture::Mp4Layout& layout)
{
    // Both counts are checked first because the loop indexes source and layout by the spec's
    // payload number. A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(GetNumberPayloads(source), spec.payloads.size());
    ASSERT_EQ(source->payload_offsets.size(), layout.offsets.size());
    std::unique_ptr<Payload> buffer;
    for ( uint32_t i = 0; i < spec.payloads.size(); ++i )
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(source->payload_offsets[i], layout.offsets[i]);
        EXPECT_EQ(GetPayloadSize(source, i), layout.sizes[i]);
        buffer = GetPayload(source, std::move(buffer), i);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(*buffer, spec.payloads[i]);
    }
}

TEST(Mp4Source, ReadsPayloadsAndTimesOfTheTelemetryTrack)
{
    TempDir dir;
    const fixture::Mp4Spec spec = fixture::gps5_recording(5, 10);
    const fixture::Mp4Layout layout = fixture::write_mp4(dir.file("GH010001.MP4"), spec);
    std::unique_ptr<Mp4Source> source = open(dir.file("GH010001.MP4"));
    ASSERT_TRUE(source);
    expect_payloads_match(source.get(), spec, layout);
    // Each payload lasts 1.001 s, so five last 5.005 s, and payload 3 runs from 3.003 to 4.004 s
    // after the creation time.
    EXPECT_FLOAT_EQ(GetDuration(source.get()), 5.005f);
    // The creation time is given in Unix seconds, not in the 1904 epoch of the file format.
    EXPECT_EQ(source->creation_time, uint32_t(kStart));
    EXPECT_TRUE(source->creation_time_known);
    EXPECT_EQ(source->payloads_past_end, 0u);
    double start = 0, end = 0;
    ASSERT_EQ(GetPayloadTime(source.get(), 3, &start, &end), 0);
    EXPECT_DOUBLE_EQ(start, kStart + 3.003);
    EXPECT_DOUBLE_EQ(end, kStart + 4.004);
    // A null source or a null output pointer is answered with 1, and an index past the last
    // payload with size 0 or no payload.
    EXPECT_EQ(GetPayloadTime(source.get(), 3, &start, nullptr), 1);
    EXPECT_EQ(GetPayloadTime(nullptr, 3, &start, &end), 1);
    EXPECT_EQ(GetPayloadSize(source.get(), 5), 0u);
    EXPECT_FALSE(GetPayload(source.get(), nullptr, 5));
    // Closing takes over ownership, so the source cannot be used afterwards.
    CloseSource(std::move(source));
}

TEST(Mp4Source, ChunkLayoutsExpandToEveryPayload)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> chunk_samples;
        bool co64;
        bool media_first;
        bool mdhd_version_1;
    };
    // The chunks 2, 2, 3, 1, 1, 4 hold just the 13 payloads. Four chunks of three name only 12 of
    // them, yet the comparison below still asks for all 13.
    const std::vector<Case> cases = {
        {"one per chunk", {}, false, true, false},
        {"three per chunk", {3, 3, 3, 3}, false, true, false},
        {"mixed chunk sizes", {2, 2, 3, 1, 1, 4}, false, true, false},
        {"co64 one per chunk", {}, true, true, false},
        {"co64 three per chunk", {3, 3, 3, 3}, true, true, false},
        {"co64 mixed", {2, 2, 3, 1, 1, 4}, true, true, false},
        {"movie before media", {2, 2}, false, false, false},
        {"64-bit media header", {}, false, true, true},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fixture::Mp4Spec spec = fixture::gps5_recording(13, 4);
        spec.chunk_samples = c.chunk_samples;
        spec.co64 = c.co64;
        spec.media_first = c.media_first;
        spec.mdhd_version_1 = c.mdhd_version_1;
        if ( !c.media_first )
            spec.trailer = 16; // else the last payload would end the file
        const fixture::Mp4Layout layout = fixture::write_mp4(dir.file("a.mp4"), spec);
        std::unique_ptr<Mp4Source> source = open(dir.file("a.mp4"));
        ASSERT_TRUE(source);
        expect_payloads_match(source.get(), spec, layout);
        EXPECT_EQ(source->creation_time, uint32_t(kStart));
    }
}

TEST(Mp4Source, SparseFileBeyondFourGigabytes)
{
    TempDir dir;
    fixture::Mp4Spec spec = fixture::gps5_recording(6, 2);
    spec.co64 = true;
    // Chunks of unequal size make the reader add sample sizes to a 64-bit chunk offset.
    spec.chunk_samples = {2, 1};
    spec.hole_before_data = 5ull << 30;
    const fixture::Mp4Layout layout = fixture::write_mp4(dir.file("big.mp4"), spec);
    // Makes sure that the file really needs offsets above 32 bits; without this the test could
    // pass on a small one.
    ASSERT_GT(layout.offsets[0], 1ull << 32);
    std::unique_ptr<Mp4Source> source = open(dir.file("big.mp4"));
    ASSERT_TRUE(source);
    expect_payloads_match(source.get(), spec, layout);
}

// 0 is the creation time of a remuxed copy: unknown, not a day in 1904 (or 2040 once wrapped).
TEST(Mp4Source, CreationTimeZeroIsUnknown)
{
    for ( const bool version_1 : {false, true} )
    {
        SCOPED_TRACE(version_1 ? "64-bit media header" : "32-bit media header");
        TempDir dir;
        fixture::Mp4Spec spec = fixture::gps5_recording(2, 1);
        spec.creation_time = 0;
        spec.mdhd_version_1 = version_1;
        fixture::write_mp4(dir.file("a.mp4"), spec);
        std::unique_ptr<Mp4Source> source = open(dir.file("a.mp4"));
        ASSERT_TRUE(source);
        EXPECT_FALSE(source->creation_time_known);
        EXPECT_EQ(source->creation_time, 0u);
        // Neither -1 is a possible result, so times left unwritten would show. With no known
        // creation time they count from the start of the recording.
        double start = -1, end = -1;
        ASSERT_EQ(GetPayloadTime(source.get(), 1, &start, &end), 0);
        EXPECT_DOUBLE_EQ(start, 1.001);
        EXPECT_DOUBLE_EQ(end, 2.002);
    }
}

// Samples sharing bytes would have the same bytes read once per sample: a file of a few
// kilobytes would cost its sample count times its payload size.
TEST(Mp4Source, OverlappingSamplesAreRefused)
{
    TempDir dir;
    fixture::Mp4Spec shared = fixture::gps5_recording(1, 10);
    // One stored payload is listed as 1000 samples, all at the same offset.
    shared.shared_payload_samples = 1000;
    const fixture::Mp4Layout layout = fixture::write_mp4(dir.file("shared.mp4"), shared);
    ASSERT_EQ(layout.offsets.size(), 1000u);
    // Set to the opposite of the expected outcome before each open, so a reader that leaves it
    // untouched fails; the packed file below therefore starts from overlapping_samples.
    OpenFailure failure = OpenFailure::none;
    EXPECT_FALSE(OpenMP4Source(dir.file("shared.mp4"), "meta", "gpmd", &failure));
    EXPECT_EQ(failure, OpenFailure::overlapping_samples);

    // The second payload starting four bytes into the first.
    fixture::write_mp4(dir.file("good.mp4"), fixture::gps5_recording(3, 2));
    std::string partly = testing_support::read_file(dir.file("good.mp4"));
    // After the tag come four bytes of version and flags and four of entry count, so the chunk
    // offsets begin 12 bytes after the start of the tag.
    const size_t entries = find_tag(partly, "stco", 1) + 12;
    // Writes the first offset plus 4 as the second entry. The bytes pass through uint8_t because a
    // signed char of 0x80 or more would spread its sign bit over the higher bytes.
    put_be32(partly, entries + 4,
             uint32_t(uint8_t(partly[entries]) << 24 | uint8_t(partly[entries + 1]) << 16 |
                      uint8_t(partly[entries + 2]) << 8 | uint8_t(partly[entries + 3])) +
                 4);
    testing_support::write_file(dir.file("partly.mp4"), partly);
    failure = OpenFailure::none;
    EXPECT_FALSE(OpenMP4Source(dir.file("partly.mp4"), "meta", "gpmd", &failure));
    EXPECT_EQ(failure, OpenFailure::overlapping_samples);

    // Payloads back to back, without a gap, share no byte.
    fixture::Mp4Spec packed = fixture::gps5_recording(6, 2);
    packed.chunk_samples = {3, 3};
    fixture::write_mp4(dir.file("packed.mp4"), packed);
    failure = OpenFailure::overlapping_samples;
    EXPECT_TRUE(OpenMP4Source(dir.file("packed.mp4"), "meta", "gpmd", &failure));
    EXPECT_EQ(failure, OpenFailure::none);
}

TEST(Mp4Source, PayloadsPastTheEndOfACutFileAreCounted)
{
    TempDir dir;
    fixture::Mp4Spec spec = fixture::gps5_recording(4, 10);
    // With the movie in front the tables survive the cut, so the reader still learns of all four
    // payloads.
    spec.media_first = false;
    const fixture::Mp4Layout layout = fixture::write_mp4(dir.file("whole.mp4"), spec);
    const std::string whole = testing_support::read_file(dir.file("whole.mp4"));
    // The file ends five bytes into payload 2: payloads 0 and 1 are whole, 2 is partial and 3 is
    // gone, which makes two past the end.
    testing_support::write_file(dir.file("cut.mp4"), whole.substr(0, layout.offsets[2] + 5));
    std::unique_ptr<Mp4Source> source = open(dir.file("cut.mp4"));
    ASSERT_TRUE(source);
    EXPECT_EQ(GetNumberPayloads(source.get()), 4u);
    EXPECT_EQ(source->payloads_past_end, 2u);
    EXPECT_TRUE(GetPayload(source.get(), nullptr, 1));
    EXPECT_FALSE(GetPayload(source.get(), nullptr, 2));
}

// A payload must end before the end of the file; one whose last byte is also the file's last byte
// is not returned. Tests that put the media last therefore add a trailer if they need each
// payload.
TEST(Mp4Source, PayloadEndingTheFileIsRefused)
{
    TempDir dir;
    fixture::Mp4Spec spec = fixture::gps5_recording(3, 1);
    spec.media_first = false;
    const fixture::Mp4Layout layout = fixture::write_mp4(dir.file("a.mp4"), spec);
    // Guards the setup: if the fixture added bytes after the media, the refusal below would no
    // longer be tested.
    ASSERT_EQ(layout.offsets[2] + layout.sizes[2], layout.file_size);
    std::unique_ptr<Mp4Source> source = open(dir.file("a.mp4"));
    ASSERT_TRUE(source);
    // A buffer of the caller's own size goes in, so the reader has to fit it to the payload.
    auto buffer = std::make_unique<Payload>(10, 0);
    buffer = GetPayload(source.get(), std::move(buffer), 1);
    ASSERT_TRUE(buffer);
    EXPECT_FALSE(GetPayload(source.get(), std::move(buffer), 2));
}

TEST(Mp4Source, RefusesFilesWithoutATelemetryTrack)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string handler;
        std::string format;
    };
    // Handler and sample format must both match; each row breaks just one of them.
    for ( const Case& c : std::vector<Case>{{"other sample format", "meta", "fdsc"},
                                            {"other handler", "vide", "gpmd"}} )
    {
        SCOPED_TRACE(c.name);
        fixture::Mp4Spec spec = fixture::gps5_recording(2, 1);
        spec.handler = c.handler;
        spec.sample_format = c.format;
        fixture::write_mp4(dir.file("a.mp4"), spec);
        OpenFailure failure = OpenFailure::none;
        EXPECT_FALSE(OpenMP4Source(dir.file("a.mp4"), "meta", "gpmd", &failure));
        EXPECT_EQ(failure, OpenFailure::no_telemetry);
    }
    // A camera file (media first) cut before its movie atom.
    fixture::write_mp4(dir.file("whole.mp4"), fixture::gps5_recording(2, 1));
    const std::string whole = testing_support::read_file(dir.file("whole.mp4"));
    // The cut falls at the tag itself, so the four size bytes of the movie atom remain as the last
    // bytes of the file.
    testing_support::write_file(dir.file("cut.mp4"), whole.substr(0, find_tag(whole, "moov", 0)));
    testing_support::write_file(dir.file("tiny.mp4"), std::string(63, 'x'));
    testing_support::write_file(dir.file("text.mp4"), std::string(4000, 'x'));
    testing_support::write_file(dir.file("bad-tag.mp4"), std::string(4000, '!'));
    for ( const auto& [name, expected] :
          std::vector<std::pair<std::string, OpenFailure>>{{"cut.mp4", OpenFailure::cut_short},
                                                           {"tiny.mp4", OpenFailure::not_mp4},
                                                           {"text.mp4", OpenFailure::not_mp4},
                                                           {"bad-tag.mp4", OpenFailure::not_mp4},
                                                           {"missing.mp4", OpenFailure::not_mp4},
                                                           {"", OpenFailure::folder}} )
    {
        SCOPED_TRACE(name);
        OpenFailure failure = OpenFailure::none;
        EXPECT_FALSE(OpenMP4Source(dir.file(name), "meta", "gpmd", &failure));
        EXPECT_EQ(failure, expected);
    }
}

TEST(Mp4Source, CorruptFilesFailCleanly)
{
    TempDir dir;
    const fixture::Mp4Spec spec = fixture::gps5_recording(4, 2);
    fixture::write_mp4(dir.file("good.mp4"), spec);
    const std::string good = testing_support::read_file(dir.file("good.mp4"));
    const size_t moov = find_tag(good, "moov", 0);

    // Writes the bytes, checks whether they open, and then reads every payload and two indices
    // beyond the last. Those results are not compared, as the reads only have to return; the
    // source is handed back for closer checks.
    auto check = [&](const char* name, std::string bytes, bool opens) {
        SCOPED_TRACE(name);
        testing_support::write_file(dir.file("bad.mp4"), bytes);
        std::unique_ptr<Mp4Source> source = open(dir.file("bad.mp4"));
        EXPECT_EQ(bool(source), opens);
        std::unique_ptr<Payload> buffer;
        double start, end;
        for ( uint32_t i = 0; source && i < GetNumberPayloads(source.get()) + 2; ++i )
        {
            buffer = GetPayload(source.get(), std::move(buffer), i);
            GetPayloadTime(source.get(), i, &start, &end);
        }
        return source;
    };
    // The movie tag is intact here and the file ends within the atom's content, whereas the next
    // case loses the movie altogether.
    check("truncated in the movie", good.substr(0, moov + 200), false);
    check("truncated in the media", good.substr(0, moov / 2), false);
    std::string bad_tag = good;
    bad_tag[find_tag(good, "FIRM", 0) + 3] = '!';
    check("punctuation ending a tag", bad_tag, false);
    std::string high_tag = good;
    high_tag[find_tag(good, "FIRM", 0)] = char(0xc8);
    high_tag[find_tag(good, "FIRM", 0) + 1] = 'i';
    check("lower-case and high bytes start a tag", high_tag, true);
    std::string huge_count = good;
    // In the size table the constant size comes 8 bytes after the tag and the sample count 12
    // bytes after it. The count claims over two billion entries that the atom does not hold.
    put_be32(huge_count, find_tag(good, "stsz", 1) + 12, 0x7fffffff);
    check("size table longer than its atom", huge_count, false);
    std::string zero_count = good;
    put_be32(zero_count, find_tag(good, "stco", 1) + 8, 0);
    check("empty chunk table", zero_count, false);
    std::string huge_atom = good;
    // An atom's size stands in the four bytes before its tag. A size beyond the end of the file is
    // tolerated for the movie, whose content is still read.
    put_be32(huge_atom, moov - 4, 0xfffffff0);
    check("movie atom larger than the file", huge_atom, true);
    std::string zero_scale = good;
    // In the 32-bit media header the time scale follows version, creation time and modification
    // time, 16 bytes after the start of the tag. A scale of 0 must give a duration of 0 instead of
    // a division by zero.
    put_be32(zero_scale, find_tag(good, "mdhd", 1) + 16, 0);
    std::unique_ptr<Mp4Source> no_scale = check("media time scale 0", zero_scale, true);
    ASSERT_TRUE(no_scale);
    EXPECT_EQ(GetDuration(no_scale.get()), 0.0f);

    std::string past_end = good;
    // Each payload has its own chunk here, so moving the second offset loses payload 1 alone and
    // payload 0 stays readable.
    put_be32(past_end, find_tag(good, "stco", 1) + 12 + 4, 0xffffff00);
    std::unique_ptr<Mp4Source> source = check("chunk offset past the end", past_end, true);
    ASSERT_TRUE(source);
    EXPECT_FALSE(GetPayload(source.get(), nullptr, 1));
    EXPECT_TRUE(GetPayload(source.get(), nullptr, 0));

    // Without a sample-to-chunk table the chunk table gives the payload count, which here
    // exceeds the size table by one: that payload cannot be read.
    std::string short_sizes = good;
    // Overwriting the tag hides the table from the reader while all atom sizes and offsets stay as
    // they were.
    std::memcpy(&short_sizes[find_tag(good, "stsc", 1)], "skip", 4);
    put_be32(short_sizes, find_tag(good, "stsz", 1) + 12, 3);
    source = check("more chunks than sizes", short_sizes, true);
    ASSERT_TRUE(source);
    EXPECT_EQ(GetNumberPayloads(source.get()), 4u);
    EXPECT_TRUE(GetPayload(source.get(), nullptr, 2));
    EXPECT_FALSE(GetPayload(source.get(), nullptr, 3));
}

TEST(Mp4Source, TablesAreBoundByTheirParentAndByTheFile)
{
    TempDir dir;
    fixture::write_mp4(dir.file("good.mp4"), fixture::gps5_recording(4, 2));
    const std::string good = testing_support::read_file(dir.file("good.mp4"));

    // A constant-size table of a billion entries in a sample-size atom that claims more
    // than its parent holds.
    std::string nested = good;
    const size_t stsz = find_tag(good, "stsz", 1);
    put_be32(nested, stsz - 4, 0xfffffff0);
    // A constant size other than 0 means that no list of sizes follows, so the entry count is not
    // backed by bytes in the table. At four bytes an entry, 0x3ffffff0 entries would take almost 4
    // GiB, well above the child's limit.
    put_be32(nested, stsz + 8, 1);
    put_be32(nested, stsz + 12, 0x3ffffff0);

    // The same at the top level, in a 64-bit sized atom claiming a terabyte.
    std::string top(16, '\0');
    put_be32(top, 0, 16);
    top.replace(4, 4, "free");
    std::string handler(32, '\0');
    put_be32(handler, 0, 32);
    handler.replace(4, 4, "hdlr");
    // The handler type meta follows the 12 bytes of size, tag and version, so the size table after
    // it comes under the handler that the test asks for.
    handler.replace(12, 8, "mhlrmeta");
    std::string sizes(28, '\0');
    // A size of 1 means that the real size is the 64-bit number after the tag. Its upper half is
    // 0x100, which makes 2^40 bytes, though the atom has only 28.
    put_be32(sizes, 0, 1);
    sizes.replace(4, 4, "stsz");
    put_be32(sizes, 8, 0x100); // 2^40 bytes
    // The longer header moves the fields by eight bytes: constant size at 20, sample count at 24.
    put_be32(sizes, 20, 1);
    put_be32(sizes, 24, 0xffffffff);
    top += handler + sizes;

    for ( const auto& [name, bytes] :
          {std::pair<const char*, std::string>{"nested", nested}, {"top level", top}} )
    {
        SCOPED_TRACE(name);
        testing_support::write_file(dir.file("crafted.mp4"), bytes);
        expect_read_within_little_memory(dir.file("crafted.mp4"), true);
    }
}

// Inputs the fuzzer once found harmful: each must now be read within little memory.
TEST(Mp4Source, FuzzerFindingsStayHarmless)
{
    const std::filesystem::path folder = std::filesystem::path(TRAILCAST_FUZZ_DATA);
    // Ends the test with a plain failure if the folder is absent, where the directory iterator
    // would throw.
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    for ( const auto& entry : std::filesystem::directory_iterator(folder) )
    {
        SCOPED_TRACE(entry.path().filename().string());
        // These files may open or be refused; what counts is that the child comes to its normal
        // end.
        expect_read_within_little_memory(entry.path().string(), false);
    }
}

} // namespace
