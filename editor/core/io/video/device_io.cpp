/*
 * Adapts a QIODevice to the callbacks libav uses for custom I/O, turning Qt's results into a byte
 * count or position on success and a negative AVERROR code on failure. The calls share no state
 * but the device's own position.
 */
#include "editor/core/io/video/device_io.hpp"

#include <cerrno>

#include <QIODevice>

#include "compat/libav/libav_compat.h"

namespace kelvane::av {

int DeviceIo::read_packet(void* opaque, uint8_t* buffer, int size)
{
    qint64 read = static_cast<QIODevice*>(opaque)->read(reinterpret_cast<char*>(buffer), size);
    if ( read < 0 )
        return AVERROR(EIO);
    // libav is told of the end of input by AVERROR_EOF, not by a count of 0.
    if ( read == 0 )
        return AVERROR_EOF;
    return int(read);
}

int DeviceIo::write_packet(void* opaque, const uint8_t* buffer, int size)
{
    auto device = static_cast<QIODevice*>(opaque);
    qint64 done = 0;
    // A device may take part of the bytes, so the rest is offered again until a write takes
    // nothing.
    while ( done < size )
    {
        qint64 written = device->write(reinterpret_cast<const char*>(buffer) + done, size - done);
        if ( written <= 0 )
            return AVERROR(EIO);
        done += written;
    }
    return size;
}

int64_t DeviceIo::seek(void* opaque, int64_t offset, int whence)
{
    auto device = static_cast<QIODevice*>(opaque);
    if ( device->isSequential() )
        return AVERROR(ESPIPE);

    // AVSEEK_FORCE is a flag combined with whence; left in, no case would match.
    whence &= ~AVSEEK_FORCE;
    qint64 target = 0;
    switch ( whence )
    {
        case AVSEEK_SIZE:
            return device->size();
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = device->pos() + offset;
            break;
        case SEEK_END:
            target = device->size() + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if ( target < 0 || !device->seek(target) )
        return AVERROR(EIO);
    return device->pos();
}

} // namespace kelvane::av
