/*
 * Moves gzip data between memory and devices through zlib, either in one call or behind a
 * QIODevice. Compression turns a complete block into a single gzip member and passes it on chunk
 * by chunk, which is why the stream collects its content and deflates it on close or destruction.
 * Decompression takes compressed input piece by piece, drains zlib's output after each piece and
 * stops at a limit on the inflated size. Every z_stream has to be set up, used and ended in that
 * order.
 */
#include "editor/core/utils/gzip.hpp"

#include <QCoreApplication>

#include <zlib.h>
// zlib.h names its version macro like our function
#undef zlib_version

#include <algorithm>
#include <climits>
#include <cstring>

namespace kelvane::utils::gzip {

namespace {

constexpr int chunk_size = 16384;
// Window bits selecting a 32 KiB window with the gzip header and trailer.
constexpr int gzip_window_bits = 31;
constexpr int memory_level = 8;
// Largest block handed to zlib in one call (its counters are 32-bit).
constexpr qsizetype max_zlib_block = qsizetype(1) << 30;

using StepFunc = int (*)(z_streamp, int);
using EndFunc = int (*)(z_streamp);

// Calling an empty std::function would throw std::bad_function_call, so without a callback the
// text is dropped.
void report(const ErrorFunc& on_error, const QString& text)
{
    if ( on_error )
        on_error(text);
}

bool is_failure(int code)
{
    // Z_BUF_ERROR only says that zlib could not go on with the space or input it had; inflate()
    // returns it under Z_FINISH when the buffer fills, and the loops then call again. Z_OK and
    // Z_STREAM_END are not negative.
    return code < 0 && code != Z_BUF_ERROR;
}

QString zlib_message(const char* name, const char* suffix, int code)
{
    return QCoreApplication::translate("QApplication", "ZLib %1%2 returned %3")
        .arg(QLatin1String(name), QLatin1String(suffix))
        .arg(code);
}

QString limit_message(qint64 limit)
{
    return QCoreApplication::translate("QApplication", "Gzip data inflates to more than %1 bytes")
        .arg(limit);
}

QString write_message(const QIODevice& output)
{
    return QCoreApplication::translate("QApplication", "Could not write the compressed data: %1")
        .arg(output.errorString());
}

/// Hands zlib the next piece of data (at most max_zlib_block bytes) and moves past it.
void feed_piece(z_stream& zs, const char*& data, qsizetype& size)
{
    // The cap keeps the cast to uInt from cutting the count: 2.5 GiB go in as 1, 1 and 0.5 GiB.
    // The bytes are not copied, so data must stay alive until zlib has consumed them.
    qsizetype piece = std::min(size, max_zlib_block);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = uInt(piece);
    data += piece;
    size -= piece;
}

/// Lets zlib write the next chunk of output into buffer.
void reset_output(z_stream& zs, char* buffer)
{
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = chunk_size;
}

/// Deflates a whole block into sink() in chunks; the last call into zlib finishes the member.
template <class Sink>
void deflate_block(z_stream& zs, const char* data, qsizetype size, const ErrorFunc& on_error,
                   Sink&& sink)
{
    char buffer[chunk_size];
    do
    {
        feed_piece(zs, data, size);
        // feed_piece has already lowered size, so zero marks the last piece. Empty input also
        // passes here once with Z_FINISH and yields a valid, empty gzip member.
        int flush = size == 0 ? Z_FINISH : Z_NO_FLUSH;
        do
        {
            reset_output(zs, buffer);
            int ret = deflate(&zs, flush);
            if ( is_failure(ret) )
                report(on_error, zlib_message("deflate", "", ret));
            // A full buffer means deflate may hold more output, so the loop ends only when space
            // is left over; without an error, the piece is then used up. The sink can be handed
            // zero bytes.
            sink(buffer, chunk_size - qsizetype(zs.avail_out));
        } while ( zs.avail_out == 0 );
    } while ( size > 0 );
}

/// Inflates one block of input into output, within the limit on the total size of output.
struct Inflater
{
    z_stream zs{};
    const ErrorFunc& on_error;
    qint64 limit;
    qint64 produced = 0;
    bool broken = false;
    bool over_limit = false;

    Inflater(const ErrorFunc& on_error, qint64 limit) : on_error(on_error), limit(limit) {}

    bool stopped() const { return broken || over_limit; }

    void feed(const char* data, qsizetype size, QByteArray& output)
    {
        char buffer[chunk_size];
        while ( size > 0 && !stopped() )
        {
            feed_piece(zs, data, size);
            do
            {
                reset_output(zs, buffer);
                int ret = inflate(&zs, Z_FINISH);
                if ( is_failure(ret) )
                {
                    report(on_error, zlib_message("inflate", "", ret));
                    // zlib keeps failing once its state is broken: nothing more can come out
                    broken = true;
                }
                qint64 got = chunk_size - qint64(zs.avail_out);
                // Landing exactly on the limit is allowed, one byte more is not. With a limit of
                // 20000, the first 16384 bytes are appended whole, then a second full chunk is cut
                // to 3616 and over_limit is set.
                if ( produced + got > limit )
                {
                    output.append(buffer, limit - produced);
                    produced = limit;
                    over_limit = true;
                    report(on_error, limit_message(limit));
                    return;
                }
                output.append(buffer, got);
                produced += got;
            } while ( zs.avail_out == 0 && !broken );
        }
    }
};

} // namespace

class GzipStream::Private
{
public:
    z_stream zs{};
    ErrorFunc on_error;
    char buffer[chunk_size];
    StepFunc step = nullptr;
    EndFunc end = nullptr;
    const char* name = "";
    QIODevice* target = nullptr;
    // 0 before open(), 1 for reading, 2 for writing. It keeps its value after close(), so a stream
    // can be opened once and the destructor knows that zlib's state has to be ended.
    int mode = 0;
    qint64 output_size = 0;
    QByteArray pending;

    // Write mode: the content collected until the stream is closed.
    QByteArray to_compress;
    bool finished = false;
    // Read mode: zlib's state is broken, or the size limit was reached.
    bool broken = false;
    bool over_limit = false;
    qint64 limit = default_size_limit;

    void report(const QString& text) const { gzip::report(on_error, text); }

    void finish_writing(GzipStream* stream)
    {
        // Set first: it keeps the destructor from compressing again after close() and makes
        // writeData() refuse further content.
        finished = true;
        bool write_failed = false;
        deflate_block(zs, to_compress.constData(), to_compress.size(), on_error,
                      [this, &write_failed](const char* data, qsizetype size) {
                          if ( size == 0 )
                              return;
                          // A short write is remembered, not acted on, so deflate still runs to
                          // its end and the error is told once below.
                          if ( target->write(data, size) != size )
                              write_failed = true;
                          output_size += size;
                      });
        to_compress = QByteArray();
        if ( write_failed )
        {
            QString text = write_message(*target);
            stream->setErrorString(text);
            report(text);
        }
    }

    /// Copies inflated data into the caller's buffer; the surplus becomes pending.
    qint64 inflate_into(char* data, qint64 max_size, qint64 copied)
    {
        while ( copied < max_size && !broken )
        {
            QByteArray chunk = target->read(chunk_size);
            if ( chunk.isEmpty() )
                break;
            // zlib reads straight from chunk, which dies with this pass, so the inner loop has to
            // drain it even once the caller's buffer is full.
            zs.next_in = reinterpret_cast<Bytef*>(chunk.data());
            zs.avail_in = uInt(chunk.size());
            bool complete = false;
            do
            {
                reset_output(zs, buffer);
                int ret = step(&zs, Z_FINISH);
                if ( is_failure(ret) )
                {
                    report(zlib_message(name, "", ret));
                    broken = true;
                }
                qint64 got = chunk_size - qint64(zs.avail_out);
                if ( complete )
                {
                    // In a do-while, continue jumps to the condition, so the loop still ends when
                    // zlib leaves space in buffer.
                    pending.append(buffer, got);
                    continue;
                }
                // With 10000 bytes still wanted and 16384 inflated, 10000 go to the caller and
                // 6384 to pending.
                qint64 fits = std::min(got, max_size - copied);
                std::memcpy(data + copied, buffer, fits);
                copied += fits;
                if ( copied == max_size )
                {
                    complete = true;
                    pending.append(buffer + fits, got - fits);
                }
            } while ( zs.avail_out == 0 && !broken );
            if ( complete )
                break;
        }
        return copied;
    }
};

GzipStream::GzipStream(QIODevice* target, const ErrorFunc& on_error)
    : d(std::make_unique<Private>())
{
    d->target = target;
    d->on_error = on_error;
}

GzipStream::~GzipStream()
{
    // Has to come before zlib's state is freed below, as compressing needs it; this covers a
    // stream that was never closed.
    if ( d->mode == 2 && !d->finished )
        d->finish_writing(this);
    if ( d->mode != 0 )
    {
        int ret = d->end(&d->zs);
        if ( is_failure(ret) )
            d->report(zlib_message(d->name, "End", ret));
    }
}

bool GzipStream::open(QIODeviceBase::OpenMode mode)
{
    if ( d->mode != 0 )
    {
        setErrorString(QStringLiteral("Gzip stream already open"));
        return false;
    }

    // The comparison is exact, so ReadWrite, or a mode with an extra flag such as Text, is refused
    // below.
    if ( mode == QIODeviceBase::ReadOnly )
    {
        d->mode = 1;
        d->step = &inflate;
        d->end = &inflateEnd;
        d->name = "inflate";
        int ret = inflateInit2(&d->zs, gzip_window_bits);
        if ( ret != Z_OK )
            d->report(zlib_message("inflateInit2", "", ret));
    }
    else if ( mode == QIODeviceBase::WriteOnly )
    {
        d->mode = 2;
        d->step = &deflate;
        d->end = &deflateEnd;
        d->name = "deflate";
        int ret =
            deflateInit2(&d->zs, 9, Z_DEFLATED, gzip_window_bits, memory_level, Z_DEFAULT_STRATEGY);
        if ( ret != Z_OK )
            d->report(zlib_message("deflateInit2", "", ret));
    }
    else
    {
        setErrorString(QStringLiteral("Unsupported open mode for Gzip stream"));
        return false;
    }

    QIODevice::open(mode);
    return true;
}

void GzipStream::close()
{
    if ( d->mode == 2 && !d->finished )
        d->finish_writing(this);
    QIODevice::close();
}

bool GzipStream::isSequential() const
{
    return true;
}

bool GzipStream::atEnd() const
{
    if ( d->mode != 1 )
        return QIODevice::atEnd();
    if ( QIODevice::bytesAvailable() > 0 || !d->pending.isEmpty() )
        return false;
    return d->broken || d->target->atEnd();
}

qint64 GzipStream::ouput_size() const
{
    return d->output_size;
}

void GzipStream::set_size_limit(qint64 limit)
{
    d->limit = limit;
}

qint64 GzipStream::size_limit() const
{
    return d->limit;
}

qint64 GzipStream::readData(char* data, qint64 max_size)
{
    if ( d->mode != 1 )
    {
        setErrorString(QStringLiteral("Gzip stream not open for reading"));
        return -1;
    }
    // The call that met the limit still returned the bytes up to it; the calls after it fail here.
    if ( d->over_limit )
        return -1;
    if ( max_size <= 0 )
        return 0;

    qint64 copied = 0;
    if ( d->pending.size() >= max_size )
    {
        std::memcpy(data, d->pending.constData(), max_size);
        d->pending.remove(0, max_size);
        copied = max_size;
    }
    else
    {
        copied = d->pending.size();
        std::memcpy(data, d->pending.constData(), copied);
        d->pending.clear();
        copied = d->inflate_into(data, max_size, copied);
    }

    // With a limit of 100, 90 bytes delivered and 30 more ready, 10 are returned and the rest is
    // dropped. The lower bound of 0 covers a limit set below what was already delivered.
    if ( d->output_size + copied > d->limit )
    {
        copied = std::max<qint64>(0, d->limit - d->output_size);
        d->pending.clear();
        d->broken = true;
        d->over_limit = true;
        QString text = limit_message(d->limit);
        setErrorString(text);
        d->report(text);
    }
    d->output_size += copied;
    return copied;
}

qint64 GzipStream::writeData(const char* data, qint64 size)
{
    if ( d->mode != 2 || d->finished )
    {
        setErrorString(QStringLiteral("Gzip stream not open for writing"));
        return -1;
    }
    // Nothing is compressed yet, so failures of zlib's deflate or of the target only show when the
    // stream is closed or destroyed.
    d->to_compress.append(data, size);
    return size;
}

bool compress(const QByteArray& data, QIODevice& output, const ErrorFunc& on_error, int level,
              quint32* compressed_size)
{
    z_stream zs{};
    int ret =
        deflateInit2(&zs, level, Z_DEFLATED, gzip_window_bits, memory_level, Z_DEFAULT_STRATEGY);
    if ( ret != Z_OK )
    {
        report(on_error, zlib_message("deflateInit2", "", ret));
        return false;
    }

    quint64 total = 0;
    bool write_failed = false;
    deflate_block(zs, data.constData(), data.size(), on_error,
                  [&](const char* bytes, qsizetype size) {
                      if ( size > 0 && output.write(bytes, size) != size )
                          write_failed = true;
                      total += size;
                  });
    // Filled in even if a device write failed, since it counts what deflate produced; larger
    // totals are held at UINT32_MAX rather than wrapping.
    if ( compressed_size )
        *compressed_size = quint32(std::min<quint64>(total, UINT32_MAX));

    ret = deflateEnd(&zs);
    if ( is_failure(ret) )
    {
        report(on_error, zlib_message("deflate", "End", ret));
        return false;
    }
    if ( write_failed )
    {
        report(on_error, write_message(output));
        return false;
    }
    return true;
}

namespace {

// Common frame of both decompress() overloads: feed is called once, between setup and teardown,
// and may push input in any number of pieces. It must not keep the reference, as the Inflater is
// local.
template <class Feed>
bool decompress_with(const ErrorFunc& on_error, qint64 size_limit, Feed&& feed)
{
    Inflater inflater(on_error, size_limit);
    int ret = inflateInit2(&inflater.zs, gzip_window_bits);
    if ( ret != Z_OK )
    {
        report(on_error, zlib_message("inflateInit2", "", ret));
        return false;
    }

    feed(inflater);

    ret = inflateEnd(&inflater.zs);
    if ( is_failure(ret) )
    {
        report(on_error, zlib_message("inflate", "End", ret));
        return false;
    }
    return !inflater.over_limit;
}

} // namespace

bool decompress(const QByteArray& input, QByteArray& output, const ErrorFunc& on_error,
                qint64 size_limit)
{
    return decompress_with(on_error, size_limit, [&](Inflater& inflater) {
        inflater.feed(input.constData(), input.size(), output);
    });
}

bool decompress(QIODevice& input, QByteArray& output, const ErrorFunc& on_error, qint64 size_limit)
{
    return decompress_with(on_error, size_limit, [&](Inflater& inflater) {
        // The Inflater keeps zlib's state between chunks, so their borders may fall anywhere in
        // the gzip data. Stopping early leaves the rest of the device unread.
        while ( !inflater.stopped() )
        {
            QByteArray chunk = input.read(chunk_size);
            if ( chunk.isEmpty() )
                break;
            inflater.feed(chunk.constData(), chunk.size(), output);
        }
    });
}

bool is_compressed(QIODevice& input)
{
    return is_compressed(input.peek(2));
}

bool is_compressed(const QByteArray& data)
{
    // Where char is signed, 0x8b would compare as -117; the casts to quint8 prevent that. The size
    // is tested first so that both indexes exist.
    return data.size() >= 2 && quint8(data[0]) == 0x1f && quint8(data[1]) == 0x8b;
}

QString zlib_version()
{
    // Asks the linked library at run time; the macro in zlib.h would tell the version of the
    // headers instead.
    const char* version = zlibVersion();
    return version ? QString::fromLatin1(version) : QString();
}

} // namespace kelvane::utils::gzip
