#pragma once

#include <QtGlobal>

/**
 * The one place that says how much a single input may make the editor allocate.
 *
 * Files come from outside: a few kilobytes of gzip, nesting or references can ask for
 * gigabytes. Every reader and renderer checks these before it allocates, and refuses with a
 * clear message instead of running out of memory.
 */
namespace kelvane::utils::limits {

/// Largest image a render may allocate, in pixels (16k x 16k, 1 GiB at 4 bytes a pixel).
inline constexpr qint64 max_render_pixels = qint64(16384) * 16384;

/// Largest amount of data a compressed input (SVGZ, TGS, gzip inside an archive) may inflate
/// to. A Telegram sticker is at most 64 KiB compressed; an SVGZ drawing of this size already
/// holds far more elements than max_elements.
inline constexpr qint64 max_inflated_bytes = qint64(64) * 1024 * 1024;

/// Largest amount a Telegram sticker may inflate to. The format allows 64 KiB compressed;
/// even very repetitive Lottie stays far below this, while a gzip bomb reaches it at once.
inline constexpr qint64 max_sticker_inflated_bytes = qint64(8) * 1024 * 1024;

/// Largest file or download a document may pull in by reference (an image, a font, a style
/// sheet): far above any real picture or font, far below what would exhaust memory.
inline constexpr qint64 max_resource_bytes = qint64(64) * 1024 * 1024;

/// Most decoded pixels the images of one document may hold, in bytes at 4 a pixel (RGBA):
/// 1 GiB, as much as the largest render (max_render_pixels). A few hundred kilobytes of
/// compressed pictures can decode to gigabytes; images past this are left out of the document
/// with a warning, and are never decoded.
inline constexpr qint64 max_document_image_bytes = qint64(1024) * 1024 * 1024;

/// Largest number of elements a structured document (SVG, drawable, Lottie layers and shapes)
/// may hold, counting every element that references expand to.
inline constexpr qint64 max_elements = 2'000'000;

/// Deepest nesting of elements a reader follows.
inline constexpr int max_depth = 256;

/// Most steps a walk up a node's ancestors takes, tree parents and parent layers together:
/// far more than any drawing nests, and a bound on a loop that a later move could make.
inline constexpr int max_ancestor_steps = 16 * max_depth;

/// Most frames one export may paint or write (a video, a sprite sheet, a sequence of frame
/// files): an hour at 60 frames a second. A frame range from a file may reach far beyond it
/// (or have no end at all), and each frame is a file or an encoded picture.
inline constexpr qint64 max_export_frames = qint64(3600) * 60;

/// Longest animation an imported timing may make, in seconds: one hour, as long as an export
/// may be at 60 frames a second. Chains of animations that wait on each other can run forever.
inline constexpr double max_animation_seconds = 3600;

/// True when a width x height image stays within max_render_pixels (and both are positive).
inline constexpr bool render_size_allowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= max_render_pixels / height;
}

} // namespace kelvane::utils::limits
