#pragma once
// GPX 1.1 track output.

#include <cstdio>
#include <optional>
#include <string>

namespace trailcast {

void write_gpx_header(std::FILE* file);
void write_gpx_footer(std::FILE* file);
// Writes one track point; a time that has no calendar date writes nothing (false). Without a
// time (the recording's date is unknown) the point has no time element.
bool write_gpx_track_point(std::FILE* file, double latitude, double longitude, double elevation,
                           std::optional<double> time);
// "YYYY-MM-DDTHH:MM:SS.mmmZ" for seconds since 1970 (UTC), rounded to the millisecond.
std::optional<std::string> gpx_time_text(double time);
// The path with its extension (compared ignoring case) replaced; none when it differs.
std::optional<std::string> filename_from_filename(const std::string& path,
                                                  const std::string& old_extension,
                                                  const std::string& new_extension);

} // namespace trailcast
