/*
 * Prints a GPX document piece by piece to the caller's open stream, and derives an output path
 * from an input path. The header leaves the track and its segment open, points go inside them and
 * the footer closes both, so the calls must come in that order. No state is kept between calls; a
 * failed write shows only in the stream's own error flag.
 */
#include "trailcast/gpx_writer.hpp"

#include <strings.h>

#include <cmath>
#include <ctime>

namespace trailcast {

void write_gpx_header(std::FILE* file)
{
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n", file);
    std::fputs(
        "<gpx creator=\"trailcast\" version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
        "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n",
        file);
    std::fputs("  <trk>\n", file);
    std::fputs("    <name>Untitled</name>\n", file);
    std::fputs("    <trkseg>\n", file);
}

void write_gpx_footer(std::FILE* file)
{
    std::fputs("    </trkseg>\n", file);
    std::fputs("  </trk>\n", file);
    std::fputs("</gpx>", file);
}

std::optional<std::string> gpx_time_text(double time)
{
    // Rounding the whole time (not only its fraction) keeps 59.9996 s from printing as
    // "59.1000": it becomes the next second with ".000".
    const double milliseconds = std::round(time * 1000.0);
    // Catches NaN and infinity too; the bound keeps the cast well inside long long, which ends
    // near 9.2e18.
    if ( !std::isfinite(milliseconds) || std::fabs(milliseconds) > 1e17 )
        return std::nullopt;
    const long long total = static_cast<long long>(milliseconds);
    long long seconds = total / 1000;
    long long fraction = total % 1000;
    // Division truncates toward zero, so times before 1970 borrow a second: -0.25 s gives total
    // -250, then fraction 750 and seconds -1.
    if ( fraction < 0 )
    {
        fraction += 1000;
        seconds -= 1;
    }
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm calendar;
    if ( !gmtime_r(&whole, &calendar) )
        return std::nullopt;
    char text[256];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &calendar);
    if ( length == 0 )
        return std::nullopt;
    std::snprintf(text + length, sizeof text - length, ".%03lldZ", fraction);
    return std::string(text);
}

bool write_gpx_track_point(std::FILE* file, double latitude, double longitude, double elevation,
                           std::optional<double> time)
{
    // Converted before anything is printed, so a refused time leaves no half-written point.
    const std::optional<std::string> when = time ? gpx_time_text(*time) : std::nullopt;
    if ( time && !when )
        return false;
    std::fprintf(file, "      <trkpt lat=\"%f\" lon=\"%f\">\n", latitude, longitude);
    std::fprintf(file, "        <ele>%f</ele>\n", elevation);
    if ( when )
        std::fprintf(file, "        <time>%s</time>\n", when->c_str());
    std::fputs("      </trkpt>\n", file);
    return true;
}

std::optional<std::string> filename_from_filename(const std::string& path,
                                                  const std::string& old_extension,
                                                  const std::string& new_extension)
{
    const size_t dot = path.rfind('.');
    if ( dot == std::string::npos )
        return std::nullopt;
    // Extensions come without the dot: with "mp4" and "gpx", "a.b/clip.MP4" becomes
    // "a.b/clip.gpx", while "a.b/clip" compares "b/clip" and is refused.
    if ( strcasecmp(path.c_str() + dot + 1, old_extension.c_str()) != 0 )
        return std::nullopt;
    return path.substr(0, dot + 1) + new_extension;
}

} // namespace trailcast
