/*
 * Converts XML elements into chunks by recursion: aepx_to_chunk turns one element into either a
 * data chunk or a container, and read_chunk_list fills a container by calling it for each child
 * element. Leaf content, whether text, a number or hex, is first turned into bytes that buffer
 * stores in the converter, then chunk points a big-endian reader at them. The chunks hold raw
 * pointers into that storage.
 */
#include "editor/core/io/aep/aepx_converter.hpp"

#include <cmath>
#include <cstring>

#include <QtEndian>

namespace kelvane::io::aep {

// Scanning forward lets each underscore see its right neighbour before that one is replaced.
// "Pin_" becomes "Pin ", while "a_b_" becomes "a_b " because only trailing underscores count as
// padding. Names under four characters are filled with zero bytes.
static void set_name(char* target, const QString& name)
{
    // XML names cannot hold the spaces that pad short chunk names ("Pin "): the XML form
    // writes an underscore in their place.
    QByteArray latin = name.left(4).toLatin1().leftJustified(4, '\0');
    for ( int i = 1; i < 4; i++ )
        if ( latin[i] == '_' && (i == 3 || latin[i + 1] == '_' || latin[i + 1] == '\0') )
            latin[i] = ' ';
    std::memcpy(target, latin.constData(), 4);
}

AepxConverter::BinaryData* AepxConverter::buffer(QByteArray&& bytes)
{
    // Each record has its own heap allocation because the QBuffer points at its data and readers
    // point at its file; growth of the vector then moves only the owning pointers.
    auto record = std::make_unique<BinaryData>();
    record->data = std::move(bytes);
    record->length = quint32(record->data.size());
    record->file.setBuffer(&record->data);
    record->file.open(QIODevice::ReadOnly);
    buffers.push_back(std::move(record));
    return buffers.back().get();
}

RiffChunk AepxConverter::chunk(const QString& name, BinaryData* data, const QString& subheader)
{
    RiffChunk result;
    set_name(result.header, name);
    if ( !subheader.isEmpty() )
        set_name(result.subheader, subheader);
    result.length = data->length;
    result.reader = BinaryReader{Endianness::Big, &data->file, 0, data->length};
    return result;
}

static QString first_child_text(const QDomElement& element)
{
    return element.firstChildElement().text();
}

RiffChunk AepxConverter::aepx_to_chunk(const QDomElement& element)
{
    QString tag = element.tagName();
    if ( tag == QLatin1String("ProjectXMPMetadata") )
        return chunk(QStringLiteral("XMPM"), buffer(element.text().toUtf8()));
    if ( tag == QLatin1String("string") )
        return chunk(QStringLiteral("Utf8"), buffer(element.text().toUtf8()));
    if ( tag == QLatin1String("numS") )
    {
        // Stored as four big-endian bytes: 258 gives 00 00 01 02. Missing or non-numeric text
        // converts to 0.
        QByteArray bytes(4, '\0');
        qToBigEndian(first_child_text(element).toUInt(), bytes.data());
        return chunk(tag, buffer(std::move(bytes)));
    }
    if ( tag == QLatin1String("ppSn") )
    {
        // For example 3.7 is stored as 3.0 and -1 as 4294967295.0.
        double number = first_child_text(element).toDouble();
        // The integer part, reduced to 32 unsigned bits as the stored form does; values
        // that no integer holds become 0 instead of undefined behaviour.
        double truncated = std::isfinite(number) && std::abs(number) < 9.2e18
                               ? double(quint32(qint64(number)))
                               : 0.0;
        QByteArray bytes(8, '\0');
        quint64 bits;
        // The bit pattern is copied into an integer so that the byte swap never handles a double
        // with reversed bytes.
        std::memcpy(&bits, &truncated, 8);
        qToBigEndian(bits, bytes.data());
        return chunk(tag, buffer(std::move(bytes)));
    }
    if ( element.hasAttribute(QStringLiteral("bdata")) )
        return chunk(tag, buffer(QByteArray::fromHex(
                              element.attribute(QStringLiteral("bdata")).toLatin1())));

    RiffChunk container;
    if ( tag == QLatin1String("AfterEffectsProject") )
    {
        std::memcpy(container.header, "RIFX", 4);
        std::memcpy(container.subheader, "Egg!", 4);
    }
    else if ( tag.startsWith(QLatin1String("tdsn")) || tag.startsWith(QLatin1String("fnam")) ||
              tag.startsWith(QLatin1String("pdnm")) )
    {
        // These tags keep their own name as the header instead of becoming a LIST, yet still hold
        // child chunks.
        set_name(container.header, tag);
    }
    else
    {
        std::memcpy(container.header, "LIST", 4);
        set_name(container.subheader, tag);
    }
    container.children = read_chunk_list(element);
    return container;
}

RiffChunk::Children AepxConverter::read_chunk_list(const QDomElement& parent)
{
    // Counts the container levels currently open, so siblings do not add up; the decrement after
    // the loop restores the parent's level.
    if ( ++depth_ > max_depth )
        throw RiffError(QObject::tr("Chunks nested too deeply"));
    RiffChunk::Children chunks;
    for ( QDomElement child = parent.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
        chunks.push_back(std::make_unique<RiffChunk>(aepx_to_chunk(child)));
    --depth_;
    return chunks;
}

} // namespace kelvane::io::aep
