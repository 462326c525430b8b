/*
 * Reads a RIFF or RIFX file into a tree of chunks whose data stays on the device until asked for.
 * read_riff picks the byte order from the magic and hands the root to AepRiff; read_chunks then
 * walks a window and calls on_chunk, which either recurses or steps over the data. All windows
 * share one device and its position, so parsing depends on each step leaving the device where the
 * next header starts. The device must outlive the tree, since the chunks keep pointers to it.
 */
#include "editor/core/io/aep/riff.hpp"

#include <cstring>

#include <QObject>

namespace kelvane::io::aep {

static RiffError not_enough_data()
{
    return RiffError(QObject::tr("Not enough data"));
}

// Moves the shared device but leaves this window as it was, so the same data can be read again.
BinaryReader BinaryReader::rewound() const
{
    if ( !file || !file->seek(offset) )
        throw not_enough_data();
    return *this;
}

// Checks and moves the window only; read and skip must then move the device by the same amount.
void BinaryReader::consume(qint64 n)
{
    if ( n < 0 || n > length || !file )
        throw not_enough_data();
    offset += n;
    length -= n;
}

QByteArray BinaryReader::read(qint64 n)
{
    // This also rejects a null file, so the device may be used right after it.
    consume(n);
    // Bounded by what the device still holds before anything is allocated.
    if ( !file->isSequential() && file->size() - file->pos() < n )
        throw not_enough_data();
    QByteArray bytes = file->read(n);
    // A sequential device cannot tell its size beforehand, so a short read shows only here.
    if ( bytes.size() != n )
        throw not_enough_data();
    return bytes;
}

void BinaryReader::skip(qint64 n)
{
    consume(n);
    if ( file->skip(n) != n )
        throw not_enough_data();
}

// The bytes 01 02 give 258 in big endian and 513 in little endian.
quint32 BinaryReader::assemble(const QByteArray& bytes, Endianness endian)
{
    quint32 value = 0;
    int count = int(bytes.size());
    for ( int i = 0; i < count; i++ )
        value = (value << 8) | quint8(bytes[endian == Endianness::Big ? i : count - 1 - i]);
    return value;
}

float BinaryReader::read_float32()
{
    quint32 bits = read_uint<4>();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

double BinaryReader::read_float64()
{
    quint64 high = read_uint<4>();
    quint64 low = read_uint<4>();
    // Each half is already in native order, but a little-endian file stores the low half first, so
    // there the word read first goes to the bottom.
    quint64 bits = endian == Endianness::Big ? (high << 32) | low : (low << 32) | high;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

// The full n bytes are used up even when the text ends earlier, so the reader lands after a
// fixed-size field.
QString BinaryReader::read_utf8_nul(qint64 n)
{
    QByteArray bytes = read(n);
    int nul = bytes.indexOf('\0');
    if ( nul != -1 )
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

// A LIST chunk answers both to "LIST" and to its own type. The name must have at least four
// characters, as memcmp reads that many.
bool RiffChunk::operator==(const char* name) const
{
    return header_is(name) || (header_is("LIST") && std::memcmp(subheader, name, 4) == 0);
}

QString RiffChunk::header_text() const
{
    const char* name = header_is("LIST") ? subheader : header;
    return QString::fromLatin1(name, 4);
}

RiffChunk::iterator RiffChunk::find(const char* name) const
{
    for ( auto it = children.begin(); it != children.end(); ++it )
        if ( **it == name )
            return it;
    return children.end();
}

const RiffChunk* RiffChunk::child(const char* name) const
{
    auto it = find(name);
    return it == children.end() ? nullptr : it->get();
}

// Both vectors run in parallel, and the pointers in out must start as null: a slot already set is
// skipped, which is also how the first match wins.
void RiffChunk::find_multiple(const std::vector<const RiffChunk**>& out,
                              const std::vector<const char*>& names) const
{
    std::size_t left = names.size();
    for ( const auto& chunk : children )
    {
        for ( std::size_t j = 0; j < names.size(); j++ )
        {
            if ( !*out[j] && *chunk == names[j] )
            {
                *out[j] = chunk.get();
                if ( --left == 0 )
                    return;
            }
        }
    }
}

std::vector<const RiffChunk*> RiffChunk::find_all(const char* name) const
{
    std::vector<const RiffChunk*> found;
    for ( const auto& chunk : children )
        if ( *chunk == name )
            found.push_back(chunk.get());
    return found;
}

// Chunks whose children were parsed have an empty window by then and give no bytes.
QByteArray RiffChunk::data() const
{
    BinaryReader copy = data_reader();
    return copy.read(copy.length);
}

void RiffReader::on_root(RiffChunk& root)
{
    root.children = read_chunks(root.reader);
}

RiffChunk::Children RiffReader::read_chunks(BinaryReader& window)
{
    // The count covers nested calls made through on_chunk, and so limits the recursion.
    if ( ++depth_ > max_depth )
        throw RiffError(QObject::tr("Chunks nested too deeply"));
    RiffChunk::Children chunks;
    while ( window.length != 0 )
    {
        auto chunk = std::make_unique<RiffChunk>();
        QByteArray header = window.read(4);
        std::memcpy(chunk->header, header.constData(), 4);
        chunk->length = window.read_uint<4>();
        if ( qint64(chunk->length) > window.length )
            throw not_enough_data();
        chunk->reader = BinaryReader{window.endian, window.file, window.offset, chunk->length};
        // The window steps over the whole chunk here, without touching the device; on_chunk must
        // bring the device to the chunk's end, or the next header is read from the wrong place.
        window.offset += chunk->length;
        window.length -= chunk->length;
        on_chunk(*chunk);
        // Chunks are padded to even length: one of 5 bytes is followed by a pad byte that its
        // length leaves out but the parent's length includes.
        if ( chunk->length % 2 )
            window.skip(1);
        chunks.push_back(std::move(chunk));
    }
    --depth_;
    return chunks;
}

void AepRiff::on_chunk(RiffChunk& chunk)
{
    // These hold chunks directly, with no four-byte type in front as in a LIST.
    if ( chunk.header_is("tdsn") || chunk.header_is("fnam") || chunk.header_is("pdnm") )
    {
        chunk.children = read_chunks(chunk.reader);
    }
    else if ( chunk.header_is("LIST") )
    {
        QByteArray type = chunk.reader.read(4);
        std::memcpy(chunk.subheader, type.constData(), 4);
        // This list is kept as raw data: its window stays just after the type, so data() can fetch
        // the content later.
        if ( std::memcmp(chunk.subheader, "btdk", 4) == 0 )
            chunk.reader.file->skip(chunk.reader.length);
        else
            chunk.children = read_chunks(chunk.reader);
    }
    else
    {
        // Only the device moves; the chunk's own window still covers its data for later reads.
        chunk.reader.file->skip(chunk.reader.length);
    }
}

RiffChunk read_riff(QIODevice& file)
{
    QByteArray magic = file.read(4);
    RiffChunk root;
    // Padding lets a file shorter than four bytes be copied here and then refused as an unknown
    // format.
    std::memcpy(root.header, magic.leftJustified(4, '\0').constData(), 4);
    Endianness endian;
    if ( magic == "RIFF" )
        endian = Endianness::Little;
    else if ( magic == "RIFX" )
        endian = Endianness::Big;
    else
        throw RiffError(QObject::tr("Unknown format %1").arg(QString::fromUtf8(magic)));

    quint32 length = BinaryReader::assemble(file.read(4), endian);
    root.length = length;
    root.reader = BinaryReader{endian, &file, file.pos(), length};
    // The form type counts towards the root's length, so it is read through the window before the
    // chunks.
    QByteArray form = root.reader.read(4);
    std::memcpy(root.subheader, form.constData(), 4);
    AepRiff().on_root(root);
    return root;
}

} // namespace kelvane::io::aep
