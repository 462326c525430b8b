#pragma once

#include <QImage>
#include <QString>

#include "editor/app/cli_parser.hpp"

class QIODevice;

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::utils {
class TransparencyNotice;
} // namespace kelvane::utils

namespace kelvane::gui {

class KelvaneAppCore;

/**
 * The window-less side of the program: lists formats, exports or renders as the command line
 * asks and stores the exit code in `args`; stores nothing when the window should start.
 */
void cli_main(KelvaneAppCore& app, app::cli::ParsedArguments& args);

/// How many digits frame numbers get when rendering every frame up to `last_frame`.
int frame_digits(float last_frame);

/// The path of one frame file when rendering every frame to `output`.
QString frame_file_name(const QString& output, qint64 frame, int digits);

/// Paints the composition at time into an image the size of its bounds; false, with a
/// message (printed, or stored in error when given), for a canvas too large to allocate. An
/// image given of that size and format, not shared, is painted over rather than allocated
/// again, and cleared first unless the caller says it is cleared already.
bool paint_frame_image(model::Composition* composition, float time, QImage& image,
                       bool cleared = false, QString* error = nullptr);

/// Paints the composition at time into an image and writes it with format; false on failure.
/// notice, when given, sees the image before it is written.
bool render_frame_img(model::Composition* composition, float time, QIODevice& file,
                      const QByteArray& format, utils::TransparencyNotice* notice = nullptr);

} // namespace kelvane::gui
