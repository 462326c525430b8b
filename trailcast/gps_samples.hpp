#pragma once
// GPS records of telemetry payloads, averaged into at most three track points a second.

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "compat/gpmf/gpmf_parser.hpp"
#include "trailcast/mp4_source.hpp"

namespace trailcast {

// Running means of the first five values of the samples since the last written point.
struct PointAccumulator
{
    double mean[5] = {}; // latitude, longitude, altitude, 2D speed, 3D speed
    uint32_t count = 0;
    // Of the last written point; before the first, any time is late enough to be written
    // (also the times of a recording without a creation time, which start at 0).
    double last_time = -std::numeric_limits<double>::infinity();
};

// Value of the next "GPSF" item; -1 when there is none.
int32_t get_GPS_Fix(GPMF_stream* stream);
// Value of the next "GPSP" item (dilution of precision x 100); 4294967295 when none.
uint32_t get_GPS_Precision(GPMF_stream* stream);
// Samples of the next "GPS5" item, or else the next "GPRI" item (five values each);
// empty when there is neither. Ends the run when the item does not hold 5 values a sample.
std::vector<double> get_gps_Locations(GPMF_stream* stream, uint32_t* count);
// Samples of the current "GPS9" item (nine values each); ends the run unless 9 a sample.
std::vector<double> get_gps9_Locations(GPMF_stream* stream, uint32_t* count);
// Samples of the current "GPRI" item in the five-value form. A GPRI whose samples start
// with time values (as drones write it, described by a TYPE) gives the three position
// values after them, speeds 0; any other GPRI must hold 5 values a sample, else the run
// ends.
std::vector<double> get_gpri_Locations(GPMF_stream* stream, uint32_t* count);

double update_average(double value, double mean, uint32_t count);

// Folds one sample (its first five values) into the accumulator and writes a point when
// a third of a second or more has passed since the last one; true when it wrote one.
// Without with_time the point is written without its time.
bool add_sample(PointAccumulator& acc, const double* values, double time, std::FILE* out,
                bool with_time = true);

// Reads every payload of the chapter and writes its track points; returns how many.
// buffer is the payload buffer reused from one payload (and chapter) to the next.
uint64_t process_chapter(Mp4Source* source, std::FILE* out, std::unique_ptr<Payload>& buffer);

} // namespace trailcast
