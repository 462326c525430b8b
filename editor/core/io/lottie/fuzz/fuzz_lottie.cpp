// libFuzzer target: hostile bytes through the Lottie reader, parsed whole and a layer at a
// time as large files are, then the file read back saved again as Lottie and rendered once.
// Every input must open or fail with messages, never crash or hang.
#include <cstdint>
#include <cstdlib>

#include <QBuffer>
#include <QGuiApplication>

#include "editor/core/io/lottie/lottie_format.hpp"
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
    for ( bool in_pieces : {false, true} )
    {
        kelvane::model::Document document;
        kelvane::io::lottie::LottieFormat format;
        if ( in_pieces )
            format.set_pieces_from(0);
        if ( !format.load_json(bytes, &document) )
            continue;
        if ( kelvane::model::Composition* comp = kelvane::io::first_composition(&document) )
        {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            format.on_save(out, {}, comp, {});
            comp->render_image(comp->animation->first_frame.get(), QSize(32, 32));
        }
    }
    return 0;
}
