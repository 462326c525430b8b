#pragma once

#include <cmath>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include "editor/core/utils/resource_limits.hpp"

/**
 * The checks an export makes before the loop that a document's frame range and canvas size
 * drive. Ranges are counted in 64 bits from the floating-point values a document holds, so
 * that no range from a file wraps an int or runs a float counter that stops growing.
 */
namespace kelvane::utils::limits {

/// How many of first, first + step, first + 2 step ... are below last. A range without an
/// end counts as more frames than any export may have.
inline qint64 frames_below(double first, double last, double step = 1)
{
    if ( !(step > 0) || std::isnan(first) || !(last > first) )
        return 0;
    constexpr double endless = 1e18;
    const double count = std::ceil((last - first) / step);
    return count < endless ? qint64(count) : qint64(endless);
}

inline bool export_frames_allowed(qint64 frames)
{
    return frames <= max_export_frames;
}

/// Why an export of that many frames is refused.
inline QString export_frames_refusal(qint64 frames)
{
    return QCoreApplication::translate("ExportLimits",
                                       "An export of %1 frames is too long: the most is %2 frames")
        .arg(frames)
        .arg(max_export_frames);
}

/// Why an image of that size is refused.
inline QString render_size_refusal(qint64 width, qint64 height)
{
    return QCoreApplication::translate(
               "ExportLimits",
               "An image of %1 x %2 pixels is too large to render: the most is %3 pixels")
        .arg(width)
        .arg(height)
        .arg(max_render_pixels);
}

/// The longest side an image file of format (a suffix or writer format name, in any case)
/// holds, where the format sets a limit below the images a render makes; 0 where it does not.
inline qint64 format_side_limit(const QByteArray& format)
{
    // A WebP file stores each side in 14 bits.
    return format.compare("webp", Qt::CaseInsensitive) == 0 ? 16383 : 0;
}

/// Why an image of that size cannot be written as format, before anything is painted for it;
/// empty when it can.
inline QString format_size_refusal(const QByteArray& format, qint64 width, qint64 height)
{
    const qint64 limit = format_side_limit(format);
    if ( limit == 0 || (width <= limit && height <= limit) )
        return {};
    return QCoreApplication::translate(
               "ExportLimits",
               "An image of %1 x %2 pixels is too large for %3: the longest side is %4 pixels")
        .arg(width)
        .arg(height)
        .arg(QString::fromLatin1(format.toUpper()))
        .arg(limit);
}

} // namespace kelvane::utils::limits
