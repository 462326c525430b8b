#pragma once

// The Rive web runtime that the setup fetches, run in headless Chromium over files served
// from 127.0.0.1, and the reading of a file the way a user opens it.
#include <memory>

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include "editor/core/model/document/document.hpp"
#include "local_http_server.hpp"

namespace kelvane::io::rive::test {

using lottie::test::LocalHttpServer;

struct Opened
{
    bool ok = false;
    QStringList errors;
    QStringList warnings;
    std::unique_ptr<model::Document> document = std::make_unique<model::Document>();
};

/// A file opened through the Rive format, its messages sorted by severity.
Opened open_rive(const QString& path);

/// Puts the runtime into the folder a page served from it loads; fails the test without it.
void copy_runtime(const QTemporaryDir& dir);

/// Frame 0 of a file in the server's folder, as the runtime draws it on a white canvas of the
/// given size (not playing, so the canvas holds the artboard as it starts, unless it plays);
/// loads tells whether the runtime took the file.
QImage runtime_frame(LocalHttpServer& server, const QDir& dir, const QString& name, QSize size,
                     bool* loads, bool autoplay = false);

/// What the runtime reads of the first animation of a file in the server's folder: "fps
/// duration workStart workEnd enableWorkArea", or a line that starts with "error".
QString runtime_timeline(LocalHttpServer& server, const QDir& dir, const QString& name);

} // namespace kelvane::io::rive::test
