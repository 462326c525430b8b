// libFuzzer target: hostile bytes through the native file reader and the native clipboard
// reader. Every input must open or fail with messages, never crash or hang.
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>

#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/io/native/kelvane_mime.hpp"
#include "editor/core/model/document/document.hpp"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        kelvane::model::Document document;
        kelvane::io::kelvane::KelvaneFormat format;
        format.load(&document, bytes);
        format.save(kelvane::io::first_composition(&document));
    }
    {
        kelvane::io::kelvane::KelvaneMime mime;
        auto pasted = mime.deserialize(bytes);
        (void)pasted.empty();
    }
    return 0;
}
