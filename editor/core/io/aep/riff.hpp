#pragma once

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace kelvane::io::aep {

/// Base of the import's exceptions: the text as UTF-8 for what(), the QString kept as is.
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(QString text)
        : std::runtime_error(text.toStdString()), message(std::move(text))
    {}
    QString message;
};

/// Container, header and short-read errors.
class RiffError : public ImportError
{
    using ImportError::ImportError;
};
/// A container that is not an After Effects project.
class AepError : public ImportError
{
    using ImportError::ImportError;
};
/// Syntax errors of text documents and errors in gradient data.
class CosError : public ImportError
{
    using ImportError::ImportError;
};

enum class Endianness
{
    Big = 0,
    Little = 1,
};

template <int N>
struct IntSize;
template <>
struct IntSize<1>
{
    using uint = quint8;
    using sint = qint8;
};
template <>
struct IntSize<2>
{
    using uint = quint16;
    using sint = qint16;
};
template <>
struct IntSize<4>
{
    using uint = quint32;
    using sint = qint32;
};

/**
 * A window onto a device: every read or skip moves the window and reads at the device's
 * current position; it never seeks by itself. Reads past the window or the device throw
 * "Not enough data", so no size taken from a file can make it read or allocate more than
 * the bytes that are there.
 */
class BinaryReader
{
public:
    Endianness endian = Endianness::Big;
    QIODevice* file = nullptr;
    qint64 offset = 0;
    qint64 length = 0;

    /// A copy of this window with the device positioned at its start.
    BinaryReader rewound() const;

    QByteArray read(qint64 n);
    void skip(qint64 n);

    /// Up to four bytes as an unsigned number in the given byte order.
    static quint32 assemble(const QByteArray& bytes, Endianness endian);

    template <int N>
    typename IntSize<N>::uint read_uint()
    {
        return typename IntSize<N>::uint(assemble(read(N), endian));
    }

    template <int N>
    typename IntSize<N>::sint read_sint()
    {
        return typename IntSize<N>::sint(read_uint<N>());
    }

    float read_float32();
    double read_float64();
    QString read_utf8_nul(qint64 n);

    template <class T>
    std::vector<T> read_array(T (BinaryReader::*reader)(), int count)
    {
        std::vector<T> values;
        for ( int i = 0; i < count; i++ )
            values.push_back((this->*reader)());
        return values;
    }

private:
    void consume(qint64 n);
};

/// One node of a RIFF/RIFX container tree; data chunks keep a window onto their data.
class RiffChunk
{
public:
    using Children = std::vector<std::unique_ptr<RiffChunk>>;
    using iterator = Children::const_iterator;

    char header[4] = {0, 0, 0, 0};
    quint32 length = 0;
    char subheader[4] = {0, 0, 0, 0};
    BinaryReader reader;
    Children children;

    bool operator==(const char* name) const;
    bool operator!=(const char* name) const { return !(*this == name); }
    bool header_is(const char* name) const { return std::memcmp(header, name, 4) == 0; }
    QString header_text() const;

    iterator find(const char* name) const;
    const RiffChunk* child(const char* name) const;
    void find_multiple(const std::vector<const RiffChunk**>& out,
                       const std::vector<const char*>& names) const;

    /// The children equal to name, in order.
    std::vector<const RiffChunk*> find_all(const char* name) const;

    /// The whole data of a data chunk, read from its start.
    QByteArray data() const;
    /// A reader over the data, with the device at its start.
    BinaryReader data_reader() const { return reader.rewound(); }
};

/// Reads a chunk tree; on_chunk decides which chunks hold further chunks.
class RiffReader
{
public:
    /// Containers nested deeper than this are refused, so a small file cannot exhaust the stack.
    static constexpr int max_depth = 64;

    virtual ~RiffReader() = default;
    void on_root(RiffChunk& root);
    RiffChunk::Children read_chunks(BinaryReader& window);

protected:
    virtual void on_chunk(RiffChunk& chunk) = 0;

private:
    int depth_ = 0;
};

class AepRiff : public RiffReader
{
protected:
    void on_chunk(RiffChunk& chunk) override;
};

/// Reads the file header and the tree of a RIFF/RIFX file.
RiffChunk read_riff(QIODevice& file);

} // namespace kelvane::io::aep
