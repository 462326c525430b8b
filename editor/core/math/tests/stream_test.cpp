/*
 * Pins down the binary format of paths and points in a QDataStream, and their behaviour inside
 * QVariant. The helpers write() and read() wrap one stream each, and sample_path() supplies paths
 * whose values survive a round trip exactly. The tests go from exact bytes through sizes and round
 * trips to damaged input, where the reader must return an empty open path and a failed status. The
 * last two cover variants, which depend on the registered type names and converters.
 */
#include <limits>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QVariant>

#include "editor/core/math/bezier/bezier.hpp"
#include "test_helpers.hpp"

using namespace kelvane::math::bezier;

namespace {

// The precision is a setting of the stream and is not recorded in the bytes, so a reader has to
// use the same one. read() keeps the default, double, and the single precision output is only
// measured, not read back.
QByteArray write(const Bezier& bezier,
                 QDataStream::FloatingPointPrecision precision = QDataStream::DoublePrecision)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setFloatingPointPrecision(precision);
    stream << bezier;
    return bytes;
}

Bezier read(const QByteArray& bytes, QDataStream::Status& status)
{
    QDataStream stream(bytes);
    Bezier bezier;
    bezier.add_point({99, 99}); // must be discarded by the reader
    // Closing it as well lets the tests notice a reader that leaves the old flag in place.
    bezier.close();
    stream >> bezier;
    status = stream.status();
    return bezier;
}

// Types cycle through the values 0, 1 and 2. The coordinates are multiples of 0.25, which binary
// floating point holds exactly, so paths can be compared with plain equality after a round trip.
Bezier sample_path(int points, bool closed)
{
    Bezier b;
    for ( int i = 0; i < points; i++ )
        b.points().push_back(
            Point({i * 1.5, -i * 0.25}, {i - 0.5, 3.0}, {i + 0.5, -3.0}, PointType(i % 3)));
    b.set_closed(closed);
    return b;
}

} // namespace

TEST(BezierStream, GoldenBytes)
{
    Bezier b;
    b.points().push_back(Point({1, -2}, {0.5, 0}, {2, 4}, Symmetrical));
    b.close();
    // Count 1, closed, then six big-endian doubles and the 16-bit type.
    QByteArray expected = QByteArray::fromHex("00000001"
                                              "01"
                                              "3ff0000000000000"
                                              "c000000000000000"
                                              "3fe0000000000000"
                                              "0000000000000000"
                                              "4000000000000000"
                                              "4010000000000000"
                                              "0002");
    // Comparing hex text makes a mismatch readable in the failure message.
    EXPECT_EQ(write(b).toHex(), expected.toHex());

    QDataStream::Status status;
    EXPECT_EQ(read(expected, status), b);
    EXPECT_EQ(status, QDataStream::Ok);

    QByteArray point_bytes;
    QDataStream point_stream(&point_bytes, QIODevice::WriteOnly);
    point_stream << b[0];
    // Skipping 5 bytes drops the 4-byte count and the closed flag. What remains shows that a point
    // on its own is written just as it is inside a path.
    EXPECT_EQ(point_bytes.toHex(), expected.mid(5).toHex());
}

TEST(BezierStream, SizesAndRoundTrips)
{
    for ( int n : {0, 1, 3, 17} )
    {
        for ( bool closed : {false, true} )
        {
            SCOPED_TRACE(::testing::Message() << n << " points, closed " << closed);
            Bezier b = sample_path(n, closed);
            QByteArray bytes = write(b);
            // The header takes 4 + 1 bytes and each point 6 · 8 + 2 = 50. With 4-byte coordinates
            // a point takes 6 · 4 + 2 = 26.
            EXPECT_EQ(bytes.size(), 5 + 50 * n);
            QDataStream::Status status;
            Bezier back = read(bytes, status);
            EXPECT_EQ(status, QDataStream::Ok);
            EXPECT_EQ(back, b);
            EXPECT_EQ(back.closed(), closed);

            // Single precision writes 4-byte coordinates.
            EXPECT_EQ(write(b, QDataStream::SinglePrecision).size(), 5 + 26 * n);
        }
    }
}

TEST(BezierStream, ReaderLeniency)
{
    // Any non-zero byte means closed; the type is sign-extended without validation.
    QByteArray bytes = QByteArray::fromHex("00000001"
                                           "07") +
                       QByteArray(48, 0) + QByteArray::fromHex("ffff");
    QDataStream::Status status;
    Bezier b = read(bytes, status);
    EXPECT_EQ(status, QDataStream::Ok);
    EXPECT_TRUE(b.closed());
    ASSERT_EQ(b.size(), 1);
    // The type is kept as read, so code that handles streamed points can meet a value outside the
    // enumeration.
    EXPECT_EQ(int(b[0].type), -1);
}

TEST(BezierStream, BrokenStreamsGiveAnEmptyPathAndAFailedStatus)
{
    // These are 5 + 3 · 50 = 155 bytes. The cuts below end after the count, 20 bytes into the
    // second point, and exactly after the second point, where only the announced count reveals
    // that something is missing.
    QByteArray three = write(sample_path(3, true));
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QDataStream::Status status;
    };
    // A count of 7fffffff is a valid positive number, so that read fails only when the data runs
    // out. Counts with the top bit set are negative and are reported as corrupt instead.
    Case cases[] = {
        {"empty", QByteArray(), QDataStream::ReadPastEnd},
        {"count only", three.left(4), QDataStream::ReadPastEnd},
        {"cut inside a point", three.left(5 + 50 + 20), QDataStream::ReadPastEnd},
        {"fewer points than announced", three.left(5 + 100), QDataStream::ReadPastEnd},
        {"huge count", QByteArray::fromHex("7fffffff01") + three.mid(5), QDataStream::ReadPastEnd},
        {"negative count", QByteArray::fromHex("8000000000") + three.mid(5),
         QDataStream::ReadCorruptData},
        {"count of minus one", QByteArray::fromHex("ffffffff00"), QDataStream::ReadCorruptData},
    };
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.name);
        QDataStream::Status status;
        Bezier b = read(c.bytes, status);
        EXPECT_EQ(status, c.status);
        // Points read in full before the failure must not survive either: two of the cases above
        // contain at least one.
        EXPECT_TRUE(b.empty());
        EXPECT_FALSE(b.closed());
    }
}

TEST(BezierStream, VariantsTravelThroughStreams)
{
    // QVariant writes a custom type by name and looks that name up when reading, so the
    // registration has to come before the streaming.
    register_meta();
    Bezier b = sample_path(4, true);
    QVariant value = QVariant::fromValue(b);
    EXPECT_STREQ(value.metaType().name(), "kelvane::math::bezier::Bezier");
    EXPECT_STREQ(QVariant::fromValue(Point()).metaType().name(), "kelvane::math::bezier::Point");
    EXPECT_EQ(QMetaType::fromName("kelvane::math::bezier::Bezier"), QMetaType::fromType<Bezier>());

    QByteArray bytes;
    {
        // The block ends the writing stream before another one starts reading the same bytes.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value << QVariant::fromValue(b[1]);
        ASSERT_EQ(out.status(), QDataStream::Ok);
    }
    QDataStream in(bytes);
    QVariant read_back, point_back;
    in >> read_back >> point_back;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(read_back.metaType(), QMetaType::fromType<Bezier>());
    EXPECT_EQ(read_back.value<Bezier>(), b);
    EXPECT_EQ(point_back.value<Point>(), b[1]);
    // Variants of the same type compare through that type's own equality, so this compares the
    // paths and not their addresses.
    EXPECT_EQ(read_back, value);
}

TEST(BezierStream, PointConverters)
{
    register_meta();
    Point p({3, 4}, {1, 1}, {5, 5}, Smooth);
    QVariant as_point = QVariant::fromValue(p);
    ASSERT_TRUE(as_point.canConvert<QPointF>());
    // Only the position survives this conversion. The other direction gives a corner point with
    // both handles on the position.
    EXPECT_EQ(as_point.value<QPointF>(), QPointF(3, 4));

    QVariant as_qpointf = QVariant::fromValue(QPointF(7, 8));
    ASSERT_TRUE(as_qpointf.canConvert<Point>());
    EXPECT_EQ(as_qpointf.value<Point>(), Point(QPointF(7, 8)));
}
