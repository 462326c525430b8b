// libFuzzer target: hostile bytes through the SVG reader, plain or compressed, and a small
// rendering of what it made. Every input must open or fail with messages, never crash or hang.
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>

#include "editor/core/io/svg/svg_format.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kelvane::model::Document document;
    kelvane::io::svg::SvgFormat format;
    if ( format.load(&document, bytes, {}, QStringLiteral("/nonexistent/fuzz.svg")) )
        if ( auto comp = kelvane::io::first_composition(&document) )
            (void)comp->render_image(comp->animation->last_frame.get() / 2, QSize(32, 32));
    return 0;
}
