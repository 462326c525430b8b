/*
 * Checks the gzip code mainly against the installed gzip program: what one side compresses the
 * other must inflate to the same bytes, for the one-call functions and for GzipStream alike. The
 * helpers run the program, collect error texts and read a device in requests of a set size. The
 * later tests pin what happens on broken, oversized or misused input, down to the exact error text
 * and how often it is told. The tests need the gzip program on the machine, since nearly all
 * reference data comes from it.
 */
#include "editor/core/utils/gzip.hpp"
#include "process.hpp"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kelvane::utils;
using kelvane::utils::test::run_program;

namespace {

// Collects the texts an ErrorFunc is called with, so that a test can check both their wording and
// their number.
struct Errors
{
    QStringList texts;
    // The returned function holds a pointer to this object, so an Errors must outlive every stream
    // that was given its function, the stream's destructor included.
    gzip::ErrorFunc func()
    {
        return [this](const QString& t) { texts.push_back(t); };
    }
};

/// Mixed data: compressible text followed by random bytes, several zlib chunks long.
QByteArray sample_data(int text_lines = 4000, int random_bytes = 50000)
{
    // With the defaults the text part is 142890 bytes (32 fixed characters a line plus the digits
    // of its number) and the whole 192890 bytes.
    QByteArray data;
    for ( int i = 0; i < text_lines; i++ )
        data += "line " + QByteArray::number(i) + " of some compressible text\n";
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator rng(42);
    for ( int i = 0; i < random_bytes; i++ )
        data += char(rng.bounded(256));
    return data;
}

QByteArray gzip_cli(const QByteArray& data)
{
    // The -n option leaves the file name and time out of the header, so the output depends on the
    // data alone.
    auto result = run_program("gzip", {"-c", "-n"}, data);
    EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
    return result.out;
}

QByteArray gunzip_cli(const QByteArray& data)
{
    auto result = run_program("gzip", {"-d", "-c"}, data);
    EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
    return result.out;
}

// Compresses in memory and fails the calling test if an error text arrives even though the call
// reports success.
QByteArray compress_bytes(const QByteArray& data, quint32* size = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Errors errors;
    EXPECT_TRUE(gzip::compress(data, buffer, errors.func(), 9, size));
    EXPECT_TRUE(errors.texts.isEmpty()) << errors.texts.join("; ").toStdString();
    return buffer.data();
}

QByteArray read_in_requests(QIODevice& device, int request)
{
    // Reads until the device gives nothing more. Zero and -1 both end the loop, so a read error
    // shows up only as a result that is too short.
    QByteArray result;
    QByteArray block(request, 0);
    for ( ;; )
    {
        qint64 got = device.read(block.data(), request);
        if ( got <= 0 )
            break;
        // Only the bytes received are taken, because after a short read the rest of the block
        // still holds older bytes.
        result.append(block.constData(), got);
    }
    return result;
}

} // namespace

TEST(Gzip, CompressedDataIsReadByGzipProgram)
{
    QByteArray data = sample_data();
    quint32 size = 0;
    QByteArray compressed = compress_bytes(data, &size);
    EXPECT_EQ(size, quint32(compressed.size()));
    EXPECT_TRUE(gzip::is_compressed(compressed));
    EXPECT_EQ(gunzip_cli(compressed), data);
}

TEST(Gzip, EmptyInputGivesCompleteEmptyMember)
{
    quint32 size = 0;
    // An empty final deflate block needs 10 bits, which fill 2 bytes, so the member is 10 + 2 + 8
    // = 20 bytes long.
    QByteArray compressed = compress_bytes({}, &size);
    // 10-byte header, an empty final block, 8-byte trailer
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(compressed.size(), 20);
    EXPECT_TRUE(gunzip_cli(compressed).isEmpty());
}

TEST(Gzip, DecompressesGzipProgramOutputBothWays)
{
    QByteArray data = sample_data();
    QByteArray compressed = gzip_cli(data);

    Errors errors;
    // Decompressing appends to the output and keeps what is there, which is why tests that reuse
    // one array clear it between calls.
    QByteArray from_bytes = "kept ";
    EXPECT_TRUE(gzip::decompress(compressed, from_bytes, errors.func()));
    EXPECT_EQ(from_bytes, "kept " + data);

    QBuffer device(&compressed);
    device.open(QIODevice::ReadOnly);
    QByteArray from_device;
    EXPECT_TRUE(gzip::decompress(device, from_device, errors.func()));
    EXPECT_EQ(from_device, data);
    EXPECT_TRUE(errors.texts.isEmpty());
}

TEST(Gzip, InstalledGzipFilesMatchGzipProgram)
{
    // Real-world members compressed by other people's tools
    QStringList files;
    QDirIterator it("/usr/share/doc", {"*.gz"}, QDir::Files, QDirIterator::Subdirectories);
    // Five files are enough and keep the test short where many are installed.
    while ( it.hasNext() && files.size() < 5 )
        files.push_back(it.next());
    if ( files.isEmpty() )
        GTEST_SKIP() << "no gzip files installed";

    for ( const QString& name : files )
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray compressed = file.readAll();
        QByteArray expected = gunzip_cli(compressed);

        // Reading the whole file left it at its end, so it must be rewound before the stream reads
        // from it.
        file.seek(0);
        gzip::GzipStream stream(&file, {});
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        EXPECT_EQ(stream.readAll(), expected) << name.toStdString();
        EXPECT_TRUE(stream.atEnd());
    }
}

TEST(Gzip, StreamReadsSameBytesInAnyRequestSize)
{
    QByteArray data = sample_data(20000, 100000);
    QByteArray compressed = gzip_cli(data);

    // The data is 828890 bytes, so these sizes run from tiny reads up to one request (1048576)
    // larger than everything there is.
    for ( int request : {10, 4096, 16384, 1 << 20} )
    {
        QBuffer target(&compressed);
        target.open(QIODevice::ReadOnly);
        gzip::GzipStream stream(&target, {});
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        EXPECT_EQ(read_in_requests(stream, request), data) << request;
        // When reading, this counts the inflated bytes; when writing, as in the next test, it
        // counts the compressed ones.
        EXPECT_EQ(stream.ouput_size(), data.size());
        EXPECT_TRUE(stream.atEnd());
    }
}

TEST(Gzip, StreamWrittenInPiecesKeepsEveryPiece)
{
    QByteArray data = sample_data();
    QByteArray compressed;
    {
        QBuffer target(&compressed);
        target.open(QIODevice::WriteOnly);
        gzip::GzipStream stream(&target, {});
        ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
        // The 192890 bytes go in as 193 pieces, the last of 890 bytes, and each write has to
        // accept its whole piece.
        for ( qsizetype pos = 0; pos < data.size(); pos += 1000 )
            ASSERT_EQ(stream.write(data.mid(pos, 1000)), qMin<qsizetype>(1000, data.size() - pos));
        // Closing writes out what is still pending and the trailer, so the sizes agree only after
        // it.
        stream.close();
        EXPECT_EQ(stream.ouput_size(), compressed.size());
    }
    EXPECT_EQ(gunzip_cli(compressed), data);

    // Destroying an open stream finishes the data as well
    QByteArray second;
    {
        QBuffer target(&second);
        target.open(QIODevice::WriteOnly);
        // The stream is declared after its target and so is destroyed first, while the buffer it
        // still has to write to is alive and open.
        gzip::GzipStream stream(&target, {});
        ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
        stream.write("first ");
        stream.write("second");
    }
    EXPECT_EQ(gunzip_cli(second), "first second");
}

TEST(Gzip, BrokenInputs)
{
    QByteArray data = sample_data(2000, 0);
    QByteArray compressed = gzip_cli(data);

    // Not gzip at all: zlib's data error is reported, the call itself succeeds
    Errors not_gzip;
    QByteArray out;
    EXPECT_TRUE(gzip::decompress(QByteArray("plain text, not compressed"), out, not_gzip.func()));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(not_gzip.texts, QStringList{"ZLib inflate returned -3"});

    // Truncated: what could be inflated, silently
    Errors truncated;
    out.clear();
    EXPECT_TRUE(gzip::decompress(compressed.left(compressed.size() / 2), out, truncated.func()));
    EXPECT_TRUE(truncated.texts.isEmpty());
    EXPECT_FALSE(out.isEmpty());
    // How far inflating gets depends on where the cut falls, so only the content is checked: the
    // output must be an unaltered beginning of the data.
    EXPECT_TRUE(data.startsWith(out));

    // Two members back to back: only the first one is read, the rest is ignored
    Errors concatenated;
    out.clear();
    // The gzip program itself would inflate both members one after the other, so results differ
    // from it for such files.
    EXPECT_TRUE(gzip::decompress(compressed + gzip_cli("second member"), out, concatenated.func()));
    EXPECT_EQ(out, data);
    EXPECT_TRUE(concatenated.texts.isEmpty());

    // The stream reports a data error once and then ends
    QByteArray garbage(100000, 'x');
    QBuffer target(&garbage);
    target.open(QIODevice::ReadOnly);
    Errors stream_errors;
    gzip::GzipStream stream(&target, stream_errors.func());
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stream.readAll().isEmpty());
    EXPECT_EQ(stream_errors.texts, QStringList{"ZLib inflate returned -3"});
    EXPECT_TRUE(stream.atEnd());
}

// Output stops at exactly the limit, here 1048576 of 67108864 bytes. What was inflated up to there
// stays in the output, and the false result is what tells it from complete data.
TEST(Gzip, InflatedSizeIsBounded)
{
    // 64 MiB of zeros compress to about 64 KiB
    QByteArray bomb = compress_bytes(QByteArray(64 << 20, '\0'));
    const qint64 limit = 1 << 20;

    Errors errors;
    QByteArray out;
    EXPECT_FALSE(gzip::decompress(bomb, out, errors.func(), limit));
    EXPECT_EQ(out.size(), limit);
    EXPECT_EQ(errors.texts, QStringList{"Gzip data inflates to more than 1048576 bytes"});

    QBuffer device(&bomb);
    device.open(QIODevice::ReadOnly);
    out.clear();
    // An empty error function is accepted even when there is an error to tell.
    EXPECT_FALSE(gzip::decompress(device, out, {}, limit));
    EXPECT_EQ(out.size(), limit);

    // The call before has consumed input from the device, so it goes back to the start.
    device.seek(0);
    Errors stream_errors;
    gzip::GzipStream stream(&device, stream_errors.func());
    stream.set_size_limit(limit);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_EQ(stream.readAll().size(), limit);
    // Once the limit is reached further reads give nothing, and they do not repeat the message:
    // the count below is still one.
    EXPECT_EQ(stream.read(10).size(), 0);
    EXPECT_EQ(stream_errors.texts.size(), 1);
    EXPECT_EQ(stream.errorString(), "Gzip data inflates to more than 1048576 bytes");
}

TEST(Gzip, WrongUse)
{
    QByteArray bytes;
    QBuffer target(&bytes);
    target.open(QIODevice::ReadWrite);

    // The list type is spelled out because a lone enumerator and a combination of flags have
    // different types, from which no common one would be deduced.
    for ( QIODevice::OpenMode mode : std::initializer_list<QIODevice::OpenMode>{
              QIODevice::ReadWrite, QIODevice::ReadOnly | QIODevice::Text,
              QIODevice::WriteOnly | QIODevice::Append} )
    {
        gzip::GzipStream stream(&target, {});
        EXPECT_FALSE(stream.open(mode));
        EXPECT_EQ(stream.errorString(), "Unsupported open mode for Gzip stream");
    }

    gzip::GzipStream stream(&target, {});
    ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
    // The refused second open leaves the stream's state alone: it is still write-only, so the read
    // below fails too.
    EXPECT_FALSE(stream.open(QIODevice::WriteOnly));
    EXPECT_EQ(stream.errorString(), "Gzip stream already open");
    char c;
    EXPECT_EQ(stream.read(&c, 1), -1);
    stream.close();
    // The target is still open here; it is the closed stream that refuses the data.
    EXPECT_EQ(stream.write("late"), -1);
    // Closing does not allow reopening
    EXPECT_FALSE(stream.open(QIODevice::ReadOnly));
}

TEST(Gzip, IsCompressed)
{
    // Both bytes 1f 8b are needed: an empty array, the first byte alone or a wrong second byte are
    // all turned down.
    EXPECT_FALSE(gzip::is_compressed(QByteArray()));
    EXPECT_FALSE(gzip::is_compressed(QByteArray("\x1f")));
    EXPECT_FALSE(gzip::is_compressed(QByteArray("\x1f\x8a")));
    EXPECT_TRUE(gzip::is_compressed(QByteArray("\x1f\x8b")));

    // A hex escape takes in every hex digit that follows, so the space after 8b is what ends it.
    QByteArray data = "ab\x1f\x8b rest";
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    EXPECT_FALSE(gzip::is_compressed(device));
    // The check looks at the device's current position, not its start, and leaves the position
    // where it was, so the same bytes can be read afterwards.
    device.seek(2);
    EXPECT_TRUE(gzip::is_compressed(device));
    EXPECT_EQ(device.pos(), 2);

    EXPECT_FALSE(gzip::zlib_version().isEmpty());
}

TEST(Gzip, FailedWritesAreReported)
{
    // A device that is not open for writing accepts nothing
    QBuffer closed;
    Errors errors;
    EXPECT_FALSE(gzip::compress("some data", closed, errors.func(), 9, nullptr));
    ASSERT_EQ(errors.texts.size(), 1);
    EXPECT_TRUE(errors.texts[0].startsWith("Could not write the compressed data"));

    // Declared outside the block because the stream's destructor may still report a problem, and
    // counted after it so that such a report is included.
    Errors stream_errors;
    {
        gzip::GzipStream stream(&closed, stream_errors.func());
        // Opening succeeds although the target is closed; the problem surfaces only once data has
        // to be written.
        ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
        stream.write("some data");
    }
    EXPECT_EQ(stream_errors.texts.size(), 1);
}
