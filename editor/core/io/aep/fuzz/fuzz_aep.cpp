// libFuzzer target: hostile bytes through the RIFF/RIFX container reader (the tree and
// every chunk's data), the XML form's converter and the text-document parser. Every input
// must be read or refused with an error, never crash or hang.
#include <cstdint>

#include <QBuffer>
#include <QDomDocument>

#include "editor/core/io/aep/aepx_converter.hpp"
#include "editor/core/io/aep/cos.hpp"
#include "editor/core/io/aep/riff.hpp"

using namespace kelvane::io::aep;

namespace {

void read_all(const RiffChunk& chunk)
{
    if ( chunk.children.empty() && chunk.reader.file )
        chunk.data();
    for ( const auto& child : chunk.children )
        read_all(*child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        RiffChunk root = read_riff(buffer);
        read_all(root);
    }
    catch ( const RiffError& )
    {}
    if ( bytes.startsWith('<') )
    {
        try
        {
            QDomDocument dom;
            dom.setContent(bytes, false);
            AepxConverter converter;
            read_all(converter.aepx_to_chunk(dom.documentElement()));
        }
        catch ( const RiffError& )
        {}
    }
    try
    {
        CosParser(bytes).parse();
    }
    catch ( const CosError& )
    {}
    return 0;
}
