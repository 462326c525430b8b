#pragma once

#include <QStringList>

struct AVOutputFormat;

namespace kelvane::av {

/// Whether the muxer writes files of its own (segments, numbered images) instead of one
/// stream through the caller's device.
bool writes_own_files(const AVOutputFormat* format);

/**
 * The extensions of the files a video export writes, "mp4" first: those of every muxer that
 * writes one stream with a video codec through the caller's device. Still images and icons
 * belong to the raster formats.
 */
QStringList video_muxer_extensions();

} // namespace kelvane::av
