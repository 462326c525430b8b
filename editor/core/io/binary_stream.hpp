#pragma once

#include <QByteArray>
#include <QIODevice>

namespace kelvane::io {

/**
 * Reads little-endian numbers, LEB128 integers and byte runs from bytes in memory. A read
 * past the end yields zero or empty and raises an error flag that never clears, so a
 * reader can decode a whole structure and test the flag once.
 */
class BinaryInputStream
{
public:
    explicit BinaryInputStream(QByteArray data);
    /// Takes everything that remains on the device now.
    explicit BinaryInputStream(QIODevice* device);

    QByteArray read(qint64 n);
    quint8 next();
    quint32 read_uint32_le();
    float read_float32_le();
    /// Payload bits beyond 64 are dropped; the encoding still has to end.
    quint64 read_uint_leb128();

    bool eof() const { return pos_ >= data_.size(); }
    qint64 pos() const { return pos_; }
    qint64 size() const { return data_.size(); }
    bool has_error() const { return error_; }
    void on_overflow() { error_ = true; }

private:
    qint64 remaining() const { return data_.size() - pos_; }

    QByteArray data_;
    qint64 pos_ = 0;
    bool error_ = false;
};

/**
 * Appends the same encodings to a device it does not own; device failures are the
 * caller's to check.
 */
class BinaryOutputStream
{
public:
    explicit BinaryOutputStream(QIODevice* device) : device_(device) {}

    void write(const QByteArray& data);
    void write_byte(quint8 byte);
    void write_uint32_le(quint32 value);
    void write_float32_le(float value);
    void write_uint_leb128(quint64 value);

private:
    QIODevice* device_;
};

} // namespace kelvane::io
