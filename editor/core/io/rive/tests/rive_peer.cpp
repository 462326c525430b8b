/*
 * Reads Rive files in two ways, through the editor's own format and through the web runtime, so
 * that tests can compare them. The runtime functions write an HTML page into the served folder,
 * let headless Chromium load it, and take the answer from pixels or from the page's text.
 * copy_runtime has to fill that folder first, since the pages fetch rive.js and rive.wasm from the
 * server.
 */
#include "rive_peer.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "editor/core/io/rive/rive_format.hpp"
#include "lottie_fixture.hpp"

namespace kelvane::io::rive::test {

using lottie::test::chromium_dom;
using lottie::test::chromium_screenshot;

Opened open_rive(const QString& path)
{
    Opened opened;
    RiveFormat format;
    // Whatever is not an Error counts as a warning. The connection ends with the local format, so
    // the captured reference is not used after the return.
    QObject::connect(&format, &ImportExport::message, &format,
                     [&](const QString& text, app::log::Severity severity) {
                         (severity == app::log::Error ? opened.errors : opened.warnings) << text;
                     });
    QFile file(path);
    opened.ok = format.open(file, path, opened.document.get(), {});
    return opened;
}

void copy_runtime(const QTemporaryDir& dir)
{
    const QString peer = QStringLiteral(KV_BINARY_DIR "/_deps/rive-peer");
    // A failed ASSERT leaves only this function. The caller has to check HasFatalFailure before it
    // relies on the runtime.
    ASSERT_TRUE(QFile::exists(peer + "/rive.js")) << "run tools/setup to fetch the Rive runtime";
    QFile::copy(peer + "/rive.js", dir.filePath("rive.js"));
    QFile::copy(peer + "/rive.wasm", dir.filePath("rive.wasm"));
}

namespace {

bool write_page(const QDir& dir, const QString& name, const QString& page)
{
    QFile file(dir.filePath(name));
    if ( !file.open(QIODevice::WriteOnly) )
        return false;
    file.write(page.toUtf8());
    return true;
}

} // namespace

// loads is written only once a screenshot was taken; on an early return with a null image it keeps
// the caller's value.
QImage runtime_frame(LocalHttpServer& server, const QDir& dir, const QString& name, QSize size,
                     bool* loads, bool autoplay)
{
    // The page says how the load went by a mark beside the canvas, so one run of the
    // browser gives both the outcome and the picture.
    const QString page =
        QStringLiteral(
            "<html><head><script "
            "src='%1'></script><script>rive.RuntimeLoader.setWasmUrl('%2');</script>\n"
            "<style>body { margin: 0; } canvas { position: absolute; left: 0; top: 0; background: "
            "#fff; }\n"
            "#mark { position: absolute; left: %3px; top: 4px; width: 12px; height: 12px; "
            "}</style></head>\n"
            "<body><canvas id='c' width='%3' height='%4'></canvas><div id='mark'></div><script>\n"
            "function mark(colour) { document.getElementById('mark').style.background = colour; }\n"
            "var anim = new rive.Rive({src: '%5', canvas: document.getElementById('c'), autoplay: "
            "%6,\n"
            "    onLoad: function() { mark('#00ff00'); }, onLoadError: function() { "
            "mark('#ff0000'); }});\n"
            "</script></body></html>\n")
            .arg(server.url("rive.js"), server.url("rive.wasm"))
            .arg(size.width())
            .arg(size.height())
            .arg(server.url(name))
            .arg(autoplay ? "true" : "false");
    const QString page_name = name + ".html";
    if ( !write_page(dir, page_name, page) )
        return {};

    QImage shot;
    QColor outcome;
    // A loaded machine can run out of the browser's time before the runtime answers; a
    // file the runtime refuses gives no answer at all (it fails inside the runtime).
    for ( int attempt = 0; attempt < 2 && outcome != Qt::green && outcome != Qt::red; attempt++ )
    {
        // The extra 20 pixels make room for the mark, which sits to the right of the canvas and so
        // never covers the drawing.
        shot = chromium_screenshot(server.url(page_name), size + QSize(20, 20));
        if ( shot.isNull() )
            return {};
        // This is the middle of the mark. For a width of 100 the mark spans x 100 to 112 and y 4
        // to 16, and the pixel read is (106, 10).
        outcome = QColor(shot.pixel(size.width() + 6, 10));
    }
    *loads = outcome == Qt::green;
    // Cuts the margin and the mark off again.
    return shot.copy(0, 0, size.width(), size.height());
}

// The page starts with an error text that the script replaces, so a runtime that never answers
// still yields a line starting with "error".
QString runtime_timeline(LocalHttpServer& server, const QDir& dir, const QString& name)
{
    const QString page =
        QStringLiteral(
            "<html><head><script src='%1'></script></head><body><pre id='out'>error: no "
            "answer</pre><script>\n"
            "function say(text) { document.getElementById('out').textContent = text; }\n"
            "rive.RuntimeLoader.setWasmUrl('%2');\n"
            "rive.RuntimeLoader.awaitInstance().then(function(runtime) {\n"
            "  return fetch('%3').then(function(r) { return r.arrayBuffer(); })\n"
            "    .then(function(bytes) { return runtime.load(new Uint8Array(bytes)); })\n"
            "    .then(function(file) {\n"
            "      var a = file.artboardByIndex(0).animationByIndex(0);\n"
            "      say([a.fps, a.duration, a.workStart, a.workEnd, a.enableWorkArea].join(' '));\n"
            "    });\n"
            "}).catch(function(e) { say('error: ' + e); });\n"
            "</script></body></html>\n")
            .arg(server.url("rive.js"), server.url("rive.wasm"), server.url(name));
    // The longer suffix keeps this page apart from the one runtime_frame writes for the same file.
    const QString page_name = name + ".timeline.html";
    if ( !write_page(dir, page_name, page) )
        return QStringLiteral("error: the page cannot be written");
    // The pattern has double quotes although the page is written with single ones, because the
    // browser writes its DOM out with double quotes.
    const QRegularExpression out(QStringLiteral("<pre id=\"out\">([^<]*)</pre>"));
    const QRegularExpressionMatch found = out.match(chromium_dom(server.url(page_name)));
    return found.hasMatch() ? found.captured(1) : QStringLiteral("error: no page");
}

} // namespace kelvane::io::rive::test
