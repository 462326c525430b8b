/*
 * Adds an image's text entries to a finished PNG by splicing tEXt chunks in front of its first
 * IDAT chunk, leaving the other bytes as they are. can_add_texts() has to approve the image first,
 * because with_texts() converts to Latin-1 without checking again.
 */
#include "editor/core/utils/png_texts.hpp"

#include <array>

#include <QtEndian>

#include <zlib.h>

namespace kelvane::utils::png {

namespace {

/// Latin-1 that a tEXt chunk holds as it is: print and line breaks, as the platform writer tells.
bool plain_text(const QString& text)
{
    for ( QChar c : text )
    {
        const ushort code = c.unicode();
        if ( code > 0xff || (code < 0x20 && code != '\n') || (code > 0x7e && code < 0xa0) )
            return false;
    }
    return true;
}

void append_chunk(QByteArray& out, const char type[4], const QByteArray& data)
{
    std::array<char, 4> word{};
    qToBigEndian(quint32(data.size()), word.data());
    out.append(word.data(), 4);
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    // The checksum covers type and data but not the length, so start lies after the length word.
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(out.size() - start));
    qToBigEndian(quint32(crc), word.data());
    out.append(word.data(), 4);
}

} // namespace

bool can_add_texts(const QImage& image)
{
    for ( const QString& key : image.textKeys() )
    {
        const QString value = image.text(key);
        if ( key.isEmpty() || key.size() > 79 || !plain_text(key) || key.contains('\n') ||
             value.size() >= 40 || !plain_text(value) )
            return false;
    }
    return true;
}

QByteArray with_texts(const QByteArray& png, const QImage& image)
{
    // Chunks follow the 8-byte signature: length, type, data and checksum.
    qsizetype at = 8;
    while ( at + 8 <= png.size() )
    {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if ( png.mid(at + 4, 4) == "IDAT" )
        {
            QByteArray out = png.left(at);
            // The zero byte separates key from value; plain_text() bars it from both.
            for ( const QString& key : image.textKeys() )
                append_chunk(out, "tEXt", key.toLatin1() + '\0' + image.text(key).toLatin1());
            out.append(png.mid(at));
            return out;
        }
        // Length, type and checksum take 12 bytes around the data: an IHDR chunk at 8 with 13
        // bytes of data leads to 33.
        at += 12 + length;
    }
    return {};
}

} // namespace kelvane::utils::png
