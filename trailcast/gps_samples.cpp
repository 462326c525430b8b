/*
 * Turns the telemetry payloads of a chapter into GPX track points. process_chapter reads each
 * payload, chooses a GPS5, GPS9 or GPRI record in it and passes the usable samples to add_sample,
 * which averages them and writes a point about every third of a second. The GPMF_stream is a
 * cursor shared by the helpers: searches move it forward, so the order of calls matters. A record
 * with an unexpected number of elements ends the run through exit_with_error, while a payload that
 * cannot be read is only skipped.
 */
#include "trailcast/gps_samples.hpp"

#include <cmath>

#include "trailcast/errors.hpp"
#include "trailcast/gpx_writer.hpp"

namespace trailcast {

namespace {

constexpr double kPointInterval = 0.3333333333333333;
constexpr uint32_t kMaxPrecision = 500;
// Larger than kMaxPrecision, so a payload without a GPSP item fails the precision test.
constexpr uint32_t kNoPrecision = 4294967295u;
// GPS9 fix types below 2 (0: no lock) carry no usable position.
constexpr double kLowestGps9Fix = 2.0;

// First value of the next item with the key, as a 32-bit integer.
bool first_integer(GPMF_stream* stream, const char* key, int32_t* value)
{
    if ( GPMF_FindNext(stream, GPMF_Key(key), GPMF_RECURSE_LEVELS) != GPMF_OK )
        return false;
    const uint32_t samples = GPMF_Repeat(stream);
    const uint32_t elements = GPMF_ElementsInStruct(stream);
    if ( samples == 0 || elements == 0 )
        return false;
    std::vector<int32_t> values(size_t(samples) * elements);
    if ( GPMF_ScaledData(stream, values.data(), uint32_t(values.size() * sizeof(int32_t)), 0,
                         samples, GPMF_TYPE_SIGNED_LONG) != GPMF_OK )
        return false;
    *value = values[0];
    return true;
}

// Samples of the current item as doubles; empty when they cannot be read.
std::vector<double> scaled_samples(GPMF_stream* stream, uint32_t expected_elements,
                                   const char* count_message, uint32_t* count)
{
    *count = 0;
    const uint32_t samples = GPMF_Repeat(stream);
    const uint32_t elements = GPMF_ElementsInStruct(stream);
    if ( elements != expected_elements )
        exit_with_error("%s", count_message);
    std::vector<double> values(size_t(samples) * elements);
    if ( samples == 0 ||
         GPMF_ScaledData(stream, values.data(), uint32_t(values.size() * sizeof(double)), 0,
                         samples, GPMF_TYPE_DOUBLE) != GPMF_OK )
        return {};
    *count = samples;
    return values;
}

// Finite values, with a latitude and longitude inside the ranges a GPX file allows.
bool usable_position(const double* values)
{
    // The last three values have no range to meet, but a single NaN among them would spoil the
    // running mean until the next point is written.
    for ( int i = 0; i < 5; ++i )
        if ( !std::isfinite(values[i]) )
            return false;
    return values[0] >= -90.0 && values[0] <= 90.0 && values[1] >= -180.0 && values[1] <= 180.0;
}

bool has_item(const GPMF_stream* stream, const char* key)
{
    // The copy has its own position, so the caller's place in the stream is kept.
    GPMF_stream probe = *stream;
    GPMF_ResetState(&probe);
    return GPMF_FindNext(&probe, GPMF_Key(key), GPMF_RECURSE_LEVELS) == GPMF_OK;
}

// Time values lead a typed GPRI sample; the position follows them.
size_t leading_time_values(const std::string& types)
{
    size_t n = 0;
    while ( n < types.size() && (types[n] == 'J' || types[n] == 'j') )
        ++n;
    return n;
}

} // namespace

int32_t get_GPS_Fix(GPMF_stream* stream)
{
    // -1 stands for a missing item and differs from 0, so process_chapter does not take it for a
    // lost lock.
    int32_t fix = -1;
    return first_integer(stream, "GPSF", &fix) ? fix : -1;
}

uint32_t get_GPS_Precision(GPMF_stream* stream)
{
    int32_t precision = 0;
    return first_integer(stream, "GPSP", &precision) ? uint32_t(precision) : kNoPrecision;
}

std::vector<double> get_gps_Locations(GPMF_stream* stream, uint32_t* count)
{
    *count = 0;
    if ( GPMF_FindNext(stream, GPMF_Key("GPS5"), GPMF_RECURSE_LEVELS) != GPMF_OK &&
         GPMF_FindNext(stream, GPMF_Key("GPRI"), GPMF_RECURSE_LEVELS) != GPMF_OK )
        return {};
    return scaled_samples(stream, 5, "Unexpected GPS5 or GPRI record element count found", count);
}

std::vector<double> get_gps9_Locations(GPMF_stream* stream, uint32_t* count)
{
    // The stream must already stand on the GPS9 item; there is no search here.
    return scaled_samples(stream, 9, "Unexpected GPS9 record element count found", count);
}

std::vector<double> get_gpri_Locations(GPMF_stream* stream, uint32_t* count)
{
    const char* message = "Unexpected GPS5 or GPRI record element count found";
    const std::string types = GPMF_ElementTypes(stream);
    const size_t first = leading_time_values(types);
    // Without leading time values the record must have five elements, as GPS5 has.
    if ( first == 0 )
        return scaled_samples(stream, 5, message, count);
    const uint32_t elements = uint32_t(types.size());
    if ( elements < first + 3 )
        exit_with_error("%s", message);
    const std::vector<double> values = scaled_samples(stream, elements, message, count);
    // process_chapter steps through five values a sample, so the last two stay 0. With one time
    // value and 10 elements, sample 2 copies values 21 to 23 into places 10 to 12.
    std::vector<double> out(size_t(*count) * 5, 0.0);
    for ( uint32_t k = 0; k < *count; ++k )
        for ( size_t e = 0; e < 3; ++e )
            out[k * 5 + e] = values[k * elements + first + e];
    return out;
}

double update_average(double value, double mean, uint32_t count)
{
    // count is the number of values already in the mean: 16 added to a mean of 10 over 2 values
    // gives (20 + 16) / 3 = 12.
    return (mean * count + value) / (count + 1.0);
}

bool add_sample(PointAccumulator& acc, const double* values, double time, std::FILE* out,
                bool with_time)
{
    for ( int i = 0; i < 5; ++i )
        acc.mean[i] = update_average(values[i], acc.mean[i], acc.count);
    // After a point at 1.0, a sample at 1.2 only joins the mean, and one at 1.4 joins it and
    // writes the point with its own time.
    if ( time - acc.last_time >= kPointInterval )
    {
        const bool written =
            write_gpx_track_point(out, acc.mean[0], acc.mean[1], acc.mean[2],
                                  with_time ? std::optional<double>(time) : std::nullopt);
        // The reset replaces last_time too, so the new time must be set after it.
        acc = PointAccumulator{};
        acc.last_time = time;
        return written;
    }
    acc.count += 1;
    return false;
}

uint64_t process_chapter(Mp4Source* source, std::FILE* out, std::unique_ptr<Payload>& buffer)
{
    // New for each chapter, so no mean runs across two files.
    PointAccumulator acc;
    uint64_t written = 0;
    const uint32_t payloads = GetNumberPayloads(source);
    for ( uint32_t index = 0; index < payloads; ++index )
    {
        buffer = GetPayload(source, std::move(buffer), index);
        if ( !buffer )
            continue;
        double start = 0, end = 0;
        if ( GetPayloadTime(source, index, &start, &end) != 0 )
            continue;
        GPMF_stream stream;
        if ( GPMF_Init(&stream, buffer->data(), uint32_t(buffer->size())) != GPMF_OK )
            continue;

        // Both searches move the stream, and the GPS5 and GPS9 searches below go on from where it
        // then stands, so this order must stay.
        const int32_t fix = get_GPS_Fix(&stream);
        const uint32_t precision = get_GPS_Precision(&stream);
        uint32_t count = 0;
        std::vector<double> samples;
        bool gps9 = false;
        if ( !has_item(&stream, "GPS5") && !has_item(&stream, "GPS9") && has_item(&stream, "GPRI") )
        {
            // Drones write their positions only in a GPRI record, without fix or precision items.
            GPMF_ResetState(&stream);
            GPMF_FindNext(&stream, GPMF_Key("GPRI"), GPMF_RECURSE_LEVELS);
            samples = get_gpri_Locations(&stream, &count);
        }
        else if ( fix != 0 && precision <= kMaxPrecision )
        {
            // Reached with a missing fix (-1) but not with a missing precision. A payload turned
            // away here can still use a GPS9 record, which holds a fix in each sample.
            samples = get_gps_Locations(&stream, &count);
        }
        else if ( GPMF_FindNext(&stream, GPMF_Key("GPS9"), GPMF_RECURSE_LEVELS) == GPMF_OK )
        {
            samples = get_gps9_Locations(&stream, &count);
            gps9 = true;
        }
        const uint32_t elements = gps9 ? 9 : 5;
        for ( uint32_t k = 0; k < count; ++k )
        {
            const double* values = &samples[size_t(k) * elements];
            // The comparison is negated so that a NaN fix is dropped too.
            if ( gps9 && !(values[8] >= kLowestGps9Fix) )
                continue;
            if ( !usable_position(values) )
                continue;
            // Samples are spread evenly and stop short of end: with start 10, end 11 and 18
            // samples, sample 9 gets 10.5. The cast keeps k / count from being an integer
            // division.
            const double time = start + double(k) / count * (end - start);
            if ( add_sample(acc, values, time, out, source->creation_time_known) )
                ++written;
        }
        GPMF_ResetState(&stream);
    }
    return written;
}

} // namespace trailcast
