/*
 * Turns generated recordings into GPX text and checks the track points that come out, then tests
 * the GPX text functions on their own. Most sample tests describe payloads, pass them through
 * one_payload and points_of, and compare the parsed points with means computed from the same
 * straight line of positions. points_of does the whole trip: write the file, open it, run
 * process_chapter into a memory stream, parse the text. Errors thrown by process_chapter pass
 * through it to the test.
 */
#include "trailcast/gps_samples.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "fixture/camera_fixture.hpp"
#include "test_support.hpp"
#include "trailcast/errors.hpp"
#include "trailcast/gpx_writer.hpp"

namespace {

using namespace trailcast;
using testing_support::TempDir;

// 2024-05-01 10:00:00 UTC in Unix seconds, the time at which the recordings start.
constexpr double kStart = 1714557600.0;

struct TrackPoint {
  double lat, lon, ele;
  // Kept as text, so that comparisons cover the rounding to milliseconds and the format too.
  std::string time;
};

std::vector<TrackPoint> parse_points(const std::string& gpx) {
  std::vector<TrackPoint> points;
  size_t pos = 0;
  while ((pos = gpx.find("<trkpt", pos)) != std::string::npos) {
    TrackPoint p{};
    char time[64] = {};
    // White space in the format matches a run of any length, so the indentation need not agree. A
    // result of 4 means that each field was read; an incomplete point is left out, which shows up
    // in the tests as a wrong count. The width 63 leaves room for the terminator.
    if (std::sscanf(gpx.c_str() + pos, "<trkpt lat=\"%lf\" lon=\"%lf\">\n <ele>%lf</ele>\n <time>%63[^<]",
                    &p.lat, &p.lon, &p.ele, time) == 4) {
      p.time = time;
      points.push_back(p);
    }
    // Moves off the current match; otherwise find would return the same point forever.
    ++pos;
  }
  return points;
}

// Writes a one-chapter recording and returns the track points it gives.
std::vector<TrackPoint> points_of(const fixture::Mp4Spec& spec) {
  TempDir dir;
  fixture::write_mp4(dir.file("a.mp4"), spec);
  std::unique_ptr<Mp4Source> source = OpenMP4Source(dir.file("a.mp4"), "meta", "gpmd");
  // An exception fails the calling test with a message, where a null source would go on into
  // process_chapter.
  if (!source) throw std::runtime_error("fixture does not open");
  char* text = nullptr;
  size_t length = 0;
  // The stream allocates the text itself: pointer and length are valid once the stream is flushed
  // or closed, and the caller must free the text afterwards.
  std::FILE* out = open_memstream(&text, &length);
  std::unique_ptr<Payload> buffer;
  // process_chapter reports a wrong record by throwing, so the stream is closed and its text freed
  // before the exception moves on.
  try {
    process_chapter(source.get(), out, buffer);
  } catch (...) {
    std::fclose(out);
    std::free(text);
    throw;
  }
  std::fclose(out);
  const std::string gpx(text, length);
  std::free(text);
  return parse_points(gpx);
}

fixture::Mp4Spec one_payload(const fixture::PayloadSpec& payload) {
  fixture::Mp4Spec spec;
  spec.sample_delta = 1000;  // one second per payload
  spec.payloads.push_back(fixture::make_payload(payload));
  return spec;
}

fixture::PayloadSpec ten_samples() {
  fixture::PayloadSpec payload;
  payload.points = fixture::line_points(0, 10);
  return payload;
}

// Mean over samples first to last, both included, on the fixture's line of 0.00001 degrees per
// sample: samples 1 to 4 give 47.500025.
double mean_latitude(size_t first, size_t last) {
  double sum = 0;
  for (size_t i = first; i <= last; ++i) sum += 47.5 + 0.00001 * double(i);
  return sum / double(last - first + 1);
}

// Samples lie 0.1 s apart. Sample 0 makes a point alone, samples 1 to 4 make the one at 0.4 s and
// 5 to 8 the one at 0.8 s; sample 9 is left without a point.
TEST(GpsSamples, TenSamplesAverageIntoThreePoints) {
  const std::vector<TrackPoint> points = points_of(one_payload(ten_samples()));
  ASSERT_EQ(points.size(), 3u);
  EXPECT_NEAR(points[0].lat, 47.5, 1e-6);
  EXPECT_NEAR(points[0].ele, 500.0, 1e-6);
  EXPECT_EQ(points[0].time, "2024-05-01T10:00:00.000Z");
  EXPECT_NEAR(points[1].lat, mean_latitude(1, 4), 1e-6);
  // 2.5 is the mean index of samples 1 to 4.
  EXPECT_NEAR(points[1].lon, 8.5 + 0.00002 * 2.5, 1e-6);
  EXPECT_EQ(points[1].time, "2024-05-01T10:00:00.400Z");
  EXPECT_NEAR(points[2].lat, mean_latitude(5, 8), 1e-6);
  EXPECT_EQ(points[2].time, "2024-05-01T10:00:00.800Z");
}

TEST(GpsSamples, LeftoverSampleEntersTheNextPayloadsPoint) {
  fixture::Mp4Spec spec = one_payload(ten_samples());
  fixture::PayloadSpec second;
  second.points = fixture::line_points(10, 10);
  spec.payloads.push_back(fixture::make_payload(second));
  const std::vector<TrackPoint> points = points_of(spec);
  // Twenty samples give sample 0 alone and four groups of four up to sample 16; samples 17 to 19
  // make no point.
  ASSERT_EQ(points.size(), 5u);
  // Points at 0, 0.4, 0.8, 1.2 and 1.6 s: sample 9 of the first payload joins samples 10
  // to 12 of the second in the point at 1.2 s.
  EXPECT_NEAR(points[3].lat, mean_latitude(9, 12), 1e-6);
  EXPECT_EQ(points[3].time, "2024-05-01T10:00:01.200Z");
}

TEST(GpsSamples, RecordChoiceFollowsFixAndPrecision) {
  // The GPS9 position lies far from the GPS5 line at 47.5, so the latitude of the point tells
  // which record was read.
  const std::vector<fixture::GpsPoint> other = {{10.0, 20.0, 30.0, 0, 0}};
  struct Case {
    const char* name;
    std::optional<uint32_t> fix;
    std::optional<uint16_t> precision;
    bool with_gps9;
    uint16_t gps9_fix;
    double expected_lat;  // 0: no point
  };
  // A precision of 500 still reads GPS5 and 501 does not. Without a fix value the precision alone
  // is enough for GPS5, but without both the choice falls on GPS9, whose own fix value must then
  // be at least 2.
  const std::vector<Case> cases = {
      {"good fix reads GPS5", 3, 500, true, 3, 47.5},
      {"precision 501 reads GPS9", 3, 501, true, 3, 10.0},
      {"precision 501 without GPS9", 3, 501, false, 3, 0},
      {"fix 0 reads GPS9", 0, 100, true, 3, 10.0},
      {"no GPSF and no GPSP reads GPS9", std::nullopt, std::nullopt, true, 3, 10.0},
      {"no GPSF with precision reads GPS5", std::nullopt, 100, true, 3, 47.5},
      {"GPS9 without lock", 0, 100, true, 0, 0},
      {"GPS9 fix value 1", 0, 100, true, 1, 0},
      {"GPS9 2D lock", 0, 100, true, 2, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::PayloadSpec payload;
    // One sample gives one point equal to itself, so no averaging blurs the comparison.
    payload.points = fixture::line_points(0, 1);
    payload.fix = c.fix;
    payload.precision = c.precision;
    payload.gps9_fix = c.gps9_fix;
    if (c.with_gps9) payload.gps9_points = other;
    const std::vector<TrackPoint> points = points_of(one_payload(payload));
    if (c.expected_lat == 0) {
      EXPECT_TRUE(points.empty());
    } else {
      ASSERT_EQ(points.size(), 1u);
      EXPECT_NEAR(points[0].lat, c.expected_lat, 1e-6);
    }
  }
}

// The three record kinds carry the same positions as the GPS5 tests and must give the same means.
TEST(GpsSamples, Gps9AndGpriRecords) {
  for (fixture::GpsRecord record : {fixture::GpsRecord::GPS9, fixture::GpsRecord::GPRI,
                                    fixture::GpsRecord::GPRI_TYPED}) {
    SCOPED_TRACE(int(record));
    fixture::PayloadSpec payload = ten_samples();
    payload.record = record;
    const std::vector<TrackPoint> points = points_of(one_payload(payload));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[1].lat, mean_latitude(1, 4), 1e-6);
    // The elevation rises 0.1 per sample, and samples 5 to 8 have the mean index 6.5.
    EXPECT_NEAR(points[2].ele, 500.65, 1e-6);
  }
}

// Samples 0, 3, 4 and 5 are out of range. Sample 1 then makes the first point at 0.1 s, samples 2
// and 6 make the second at 0.6 s, and samples 7 to 9 come too soon after it for a third.
TEST(GpsSamples, PositionsOutsideTheGpxRangesAreDropped) {
  fixture::PayloadSpec payload = ten_samples();
  payload.points[0].latitude = 91.0;
  payload.points[3].latitude = -90.001;
  payload.points[4].longitude = 180.5;
  payload.points[5].longitude = -181.0;
  const std::vector<TrackPoint> points = points_of(one_payload(payload));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].lat, mean_latitude(1, 1), 1e-6);  // sample 0 left out
  EXPECT_NEAR(points[1].lat, (mean_latitude(2, 2) + mean_latitude(6, 6)) / 2, 1e-6);
  for (const TrackPoint& p : points) EXPECT_LE(std::fabs(p.lon), 180.0);
}

// Unlike an unreadable payload, which is skipped, a record with the wrong number of values stops
// processing with a FatalError.
TEST(GpsSamples, WrongValueCountEndsTheRun) {
  struct Case {
    fixture::GpsRecord record;
    std::optional<uint32_t> fix;
    uint32_t values;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{
           {fixture::GpsRecord::GPS5, 3, 4, "Unexpected GPS5 or GPRI record element count found"},
           {fixture::GpsRecord::GPRI, 3, 6, "Unexpected GPS5 or GPRI record element count found"},
           {fixture::GpsRecord::GPS9, std::nullopt, 8, "Unexpected GPS9 record element count found"}}) {
    fixture::PayloadSpec payload = ten_samples();
    payload.record = c.record;
    payload.fix = c.fix;
    payload.values_per_sample = c.values;
    try {
      points_of(one_payload(payload));
      // Reached only if nothing was thrown.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const FatalError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(GpsSamples, UnreadablePayloadsAreSkipped) {
  fixture::Mp4Spec spec = one_payload(ten_samples());
  // The unreadable payload still takes up its second of the timeline, so the first point comes at
  // 10:00:01.
  spec.payloads.insert(spec.payloads.begin(), fixture::Bytes(64, 0xee));  // not GPMF
  fixture::PayloadSpec second = ten_samples();
  spec.payloads.push_back(fixture::make_payload(second));
  const std::vector<TrackPoint> points = points_of(spec);
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[0].time, "2024-05-01T10:00:01.000Z");
}

// The arguments are the new value, the mean so far and the number of values in it: 4 joining two
// values of mean 1 gives (2 * 1 + 4) / 3 = 2. With a count of 0 the old mean has no weight.
TEST(GpsSamples, UpdateAverage) {
  EXPECT_DOUBLE_EQ(update_average(4.0, 0.0, 0), 4.0);
  EXPECT_DOUBLE_EQ(update_average(4.0, 1.0, 2), 2.0);
}

TEST(GpxWriter, TimeText) {
  // Times round to the nearest millisecond before they are split into fields, so .9996 carries
  // into the second and 59.9996 into the minute. The last row lies beyond the range of signed
  // 32-bit seconds.
  const std::vector<std::pair<double, const char*>> cases = {
      {0.0, "1970-01-01T00:00:00.000Z"},
      {kStart + 0.25, "2024-05-01T10:00:00.250Z"},
      {kStart + 0.0004, "2024-05-01T10:00:00.000Z"},
      {kStart + 0.9996, "2024-05-01T10:00:01.000Z"},
      {59.9996, "1970-01-01T00:01:00.000Z"},
      {2212122496.0, "2040-02-06T06:28:16.000Z"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(gpx_time_text(time).value_or("none"), text) << time;
  // A time too large for a calendar date gives no text rather than a wrong one.
  EXPECT_FALSE(gpx_time_text(1e300));
}

TEST(GpxWriter, WholeDocument) {
  char* text = nullptr;
  size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  write_gpx_header(out);
  // 47.5, -8.25 and 512.0625 are exact in binary, so the six printed decimals involve no rounding.
  write_gpx_track_point(out, 47.5, -8.25, 512.0625, kStart + 0.5);
  write_gpx_footer(out);
  // Closing flushes the stream; before that, text and length need not be up to date.
  std::fclose(out);
  const std::string gpx(text, length);
  std::free(text);
  EXPECT_EQ(gpx,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<gpx creator=\"trailcast\" version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
            "  <trk>\n"
            "    <name>Untitled</name>\n"
            "    <trkseg>\n"
            "      <trkpt lat=\"47.500000\" lon=\"-8.250000\">\n"
            "        <ele>512.062500</ele>\n"
            "        <time>2024-05-01T10:00:00.500Z</time>\n"
            "      </trkpt>\n"
            "    </trkseg>\n"
            "  </trk>\n"
            "</gpx>");
}

TEST(GpxWriter, OutputName) {
  // The extension compares without regard to case and must match as a whole. Only the part after
  // the last dot is replaced, so a dot in the folder name stays.
  EXPECT_EQ(filename_from_filename("dir/GH010123.MP4", "mp4", "gpx").value_or(""), "dir/GH010123.gpx");
  EXPECT_EQ(filename_from_filename("a.b/clip.Mp4", "mp4", "gpx").value_or(""), "a.b/clip.gpx");
  EXPECT_FALSE(filename_from_filename("clip.mov", "mp4", "gpx"));
  EXPECT_FALSE(filename_from_filename("clip", "mp4", "gpx"));
  EXPECT_FALSE(filename_from_filename("clip.mp4x", "mp4", "gpx"));
}

}  // namespace
