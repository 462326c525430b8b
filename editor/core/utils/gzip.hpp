#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

namespace kelvane::utils::gzip {

/// Receives the text of every zlib problem; may be empty.
using ErrorFunc = std::function<void(const QString&)>;

/// Largest amount of inflated data accepted by default from one input (256 MiB).
/// Compressed files come from outside, and a few kilobytes of gzip can inflate to gigabytes.
inline constexpr qint64 default_size_limit = qint64(256) * 1024 * 1024;

/**
 * QIODevice that inflates gzip data read from a target device (read-only mode) or deflates
 * data written to it into the target (write-only mode).
 *
 * In write mode everything written is kept until the stream is closed or destroyed, and is
 * then compressed as one gzip member; so the content may be written in any number of pieces.
 * The target is neither opened nor closed by the stream and must outlive it.
 */
class GzipStream : public QIODevice
{
public:
    GzipStream(QIODevice* target, const ErrorFunc& on_error);
    ~GzipStream() override;

    bool open(QIODeviceBase::OpenMode mode) override;
    /// In write mode, compresses what was written into the target before closing.
    void close() override;
    bool isSequential() const override;
    bool atEnd() const override;

    /// Compressed bytes written to the target (write mode) or inflated bytes read (read mode).
    qint64 ouput_size() const;

    /// Limit on the inflated bytes a reading stream produces; reading past it fails.
    void set_size_limit(qint64 limit);
    qint64 size_limit() const;

protected:
    qint64 readData(char* data, qint64 max_size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

/// Deflates data as one gzip member into output at the given zlib level.
bool compress(const QByteArray& data, QIODevice& output, const ErrorFunc& on_error, int level = 9,
              quint32* compressed_size = nullptr);

/// Inflates gzip data, appending it to output. False when zlib cannot be set up or ended,
/// or when the inflated data would pass size_limit (output then holds the first size_limit
/// bytes). Corrupt data is reported through on_error only.
bool decompress(const QByteArray& input, QByteArray& output, const ErrorFunc& on_error,
                qint64 size_limit = default_size_limit);
bool decompress(QIODevice& input, QByteArray& output, const ErrorFunc& on_error,
                qint64 size_limit = default_size_limit);

/// Whether the next two bytes of the device are the gzip magic (nothing is consumed).
bool is_compressed(QIODevice& input);
bool is_compressed(const QByteArray& data);

/// Version text of the zlib library in use.
QString zlib_version();

} // namespace kelvane::utils::gzip
