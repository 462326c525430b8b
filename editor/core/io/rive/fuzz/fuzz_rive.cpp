// libFuzzer target: hostile bytes through the Rive reader and the JSON dump, then the
// document read back saved again and rendered once. Every input must open or fail with
// messages, never crash or hang.
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QGuiApplication>

#include "editor/core/io/rive/rive_format.hpp"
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
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kelvane::io::rive::RiveFormat format;
    format.to_json(bytes);

    kelvane::model::Document document;
    QBuffer in(&bytes);
    if ( format.open(in, QStringLiteral("fuzz.riv"), &document, {}) )
    {
        if ( kelvane::model::Composition* comp = kelvane::io::first_composition(&document) )
        {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            format.on_save(out, {}, comp, {});
            comp->render_image(0, QSize(32, 32));
        }
    }
    return 0;
}
