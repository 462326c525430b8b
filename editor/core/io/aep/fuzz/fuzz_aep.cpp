// libFuzzer target: hostile bytes through the binary and XML project readers (container,
// parser and loader) and the text-document parser. Every input must open or fail with a
// message, never crash or hang.
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>

#include "editor/core/io/aep/aep_format.hpp"
#include "editor/core/io/aep/cos.hpp"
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
        kelvane::io::aep::AepFormat::autoreg.registered->load(&document, bytes, {}, QStringLiteral("fuzz.aep"));
    }
    if ( bytes.startsWith('<') )
    {
        kelvane::model::Document document;
        kelvane::io::aep::AepxFormat::autoreg.registered->load(&document, bytes, {}, QStringLiteral("fuzz.aepx"));
    }
    try
    {
        kelvane::io::aep::CosParser(bytes).parse();
    }
    catch ( const kelvane::io::aep::CosError& )
    {
    }
    return 0;
}
