/*
 * Moves a read position through a byte buffer, checking what is left before it advances, and
 * writes the matching encodings to a device. A fixed-size read that fails leaves the position
 * where it was. Floats travel as the bits of a 32-bit integer, LEB128 numbers byte by byte through
 * next and write_byte.
 */
#include "editor/core/io/binary_stream.hpp"

#include <cstring>

#include <QtEndian>

namespace kelvane::io {

BinaryInputStream::BinaryInputStream(QByteArray data) : data_(std::move(data))
{
    // Forces a private copy, as the array may merely wrap a buffer that its caller frees or
    // changes later.
    data_.detach();
}

BinaryInputStream::BinaryInputStream(QIODevice* device)
    : BinaryInputStream(device ? device->readAll() : QByteArray())
{}

QByteArray BinaryInputStream::read(qint64 n)
{
    if ( n < 0 || n > remaining() )
    {
        on_overflow();
        return {};
    }
    QByteArray out = data_.mid(pos_, n);
    pos_ += n;
    return out;
}

quint8 BinaryInputStream::next()
{
    if ( remaining() < 1 )
    {
        on_overflow();
        return 0;
    }
    return quint8(data_[pos_++]);
}

quint32 BinaryInputStream::read_uint32_le()
{
    if ( remaining() < 4 )
    {
        on_overflow();
        return 0;
    }
    quint32 value = qFromLittleEndian<quint32>(data_.constData() + pos_);
    pos_ += 4;
    return value;
}

float BinaryInputStream::read_float32_le()
{
    if ( remaining() < 4 )
    {
        on_overflow();
        return 0;
    }
    quint32 bits = read_uint32_le();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

quint64 BinaryInputStream::read_uint_leb128()
{
    quint64 result = 0;
    unsigned shift = 0;
    while ( true )
    {
        quint8 byte = next();
        // next returns 0 on failure, which would pass for a final byte and give back a partial
        // number.
        if ( error_ )
            return 0;
        // Shifting by 64 or more is undefined; at shift 63 only the lowest payload bit still fits.
        if ( shift < 64 )
            result |= quint64(byte & 0x7f) << shift;
        if ( !(byte & 0x80) )
            return result;
        shift += 7;
    }
}

void BinaryOutputStream::write(const QByteArray& data)
{
    device_->write(data);
}

void BinaryOutputStream::write_byte(quint8 byte)
{
    device_->write(reinterpret_cast<const char*>(&byte), 1);
}

void BinaryOutputStream::write_uint32_le(quint32 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    device_->write(bytes, 4);
}

void BinaryOutputStream::write_float32_le(float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    write_uint32_le(bits);
}

void BinaryOutputStream::write_uint_leb128(quint64 value)
{
    // 300 goes out as 0xAC 0x02: its low 7 bits, 44, with the continuation bit set, then 300 >> 7
    // = 2.
    while ( value >= 128 )
    {
        write_byte(quint8((value & 0x7f) | 0x80));
        value >>= 7;
    }
    write_byte(quint8(value));
}

} // namespace kelvane::io
