// Inputs of many parts through the command-line render, beside a peer's picture of the same
// file: luminance masks of many shapes that cut holes or lie over each other (rsvg-convert),
// a Lottie layer of many masks (rlottie), and a long line of text (rsvg-convert). Their
// benchmarks, beside the peers too, take sizes large enough to show how the work grows.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "cli_fixture.hpp"
#include "editor/core/io/lottie/tests/lottie_fixture.hpp"

namespace kelvane::gui::test {

namespace {

enum class Peer
{
    Rsvg,
    Rlottie
};

struct ManyParts
{
    const char* name;
    const char* file;
    QByteArray content;
    Peer peer;
    /// The peer's picture and ours agree within this mean channel difference over white,
    /// and with at most this share of pixels far apart.
    double tolerance;
    double far_pixels;
};

QImage peer_picture(const Sandbox& box, const ManyParts& row)
{
    const QString input = box.path(row.file);
    if ( row.peer == Peer::Rlottie )
    {
        const std::vector<QImage> frames =
            io::lottie::test::render_with_rlottie(input, QSize(200, 200), {0});
        return frames.empty() ? QImage() : frames[0];
    }
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( rsvg.isEmpty() )
        return {};
    QProcess process;
    process.start(rsvg, {QStringLiteral("-o"), box.path("peer.png"), input});
    process.waitForFinished(-1);
    return QImage(box.path("peer.png"));
}

class ManyPartsTest : public ::testing::TestWithParam<ManyParts>
{};

TEST_P(ManyPartsTest, RendersAsThePeer)
{
    const ManyParts& row = GetParam();
    Sandbox box;
    ASSERT_TRUE(write_text_file(box.path(row.file), row.content));
    const RunResult run = box.run({row.file, "-r", "ours.png"});
    ASSERT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QImage ours(box.path("ours.png"));
    ASSERT_FALSE(ours.isNull());
    const QImage theirs = peer_picture(box, row);
    ASSERT_FALSE(theirs.isNull()) << "the peer drew nothing";
    ASSERT_EQ(ours.size(), theirs.size());
    const io::lottie::test::ImageDifference difference =
        io::lottie::test::compare_images(ours, theirs);
    EXPECT_LE(difference.mean, row.tolerance);
    EXPECT_LE(difference.far_pixels, row.far_pixels);
}

// The shapes' holes cover a twentieth of the page or more: a mask that kept what is under
// them, or took away less or more, is far from the peer's.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ManyPartsTest,
    ::testing::Values(
        ManyParts{"luminance_mask", "mask.svg", luminance_mask_svg(120), Peer::Rsvg, 0.002, 0.001},
        ManyParts{"overlapping_greys", "greys.svg", overlapping_greys_svg(400), Peer::Rsvg, 0.002,
                  0.001},
        // Drawn large, layers one inside the other for each grey would take more memory than
        // a frame may, and the mask would clip by its outlines instead.
        ManyParts{"overlapping_greys_drawn_large", "greys.svg", overlapping_greys_svg(1000, 2000),
                  Peer::Rsvg, 0.002, 0.001},
        ManyParts{"subtracted_masks", "subtract.json", masked_lottie(120, 's'), Peer::Rlottie,
                  0.002, 0.001},
        ManyParts{"intersected_masks", "intersect.json", masked_lottie(60, 'i'), Peer::Rlottie,
                  0.002, 0.001},
        ManyParts{"intersected_notched_masks", "notched.json", masked_lottie(60, 'i', true),
                  Peer::Rlottie, 0.002, 0.001},
        // The peer hints its glyphs: their edges land a little apart.
        ManyParts{"long_text", "text.svg", long_text_svg(3000), Peer::Rsvg, 0.02, 0.01}),
    [](const ::testing::TestParamInfo<ManyParts>& info) { return std::string(info.param.name); });

} // namespace

} // namespace kelvane::gui::test
