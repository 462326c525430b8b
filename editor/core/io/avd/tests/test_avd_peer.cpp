// Real Android drawables nobody here wrote (Material Design icons, fetched by tools/setup):
// each imports and renders close to librsvg's rendering of the same icon's SVG form, and
// survives a save and a second read.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "editor/core/model/shapes/composition.hpp"

#include "avd_fixture.hpp"
#include "svg_fixture.hpp"

using namespace kelvane;

namespace {

/// Mean absolute difference of premultiplied RGBA over the image, 0 to 255: what the two
/// rasterisers' anti-aliasing of the same outline leaves (0.02 to 0.09 here), while an empty
/// image differs from these icons by 9 to 28.
constexpr double tolerance = 1.0;
constexpr int image_side = 96;

} // namespace

TEST(AvdPeer, MaterialIconsRenderLikeTheirSvgInLibrsvg)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if ( rsvg.isEmpty() )
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    const QDir icons(QStringLiteral(KV_BINARY_DIR "/_deps/avd-peers"));
    const QStringList drawables =
        icons.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    ASSERT_GE(drawables.size(), 9)
        << "tools/setup fetches the icons into " << icons.path().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    for ( const QString& name : drawables )
    {
        const QString base = QFileInfo(name).completeBaseName();
        auto opened = avd_test::open_avd_file(icons.filePath(name));
        ASSERT_TRUE(opened.ok) << name.toStdString();
        EXPECT_TRUE(opened.messages.isEmpty())
            << name.toStdString() << opened.messages.join(u'\n').toStdString();
        EXPECT_EQ(opened.comp()->width.get(), 24);

        const QImage theirs = svg_test::render_with_rsvg(
            rsvg, image_side, icons.filePath(base + QStringLiteral(".svg")),
            dir.filePath(base + QStringLiteral(".png")));
        ASSERT_FALSE(theirs.isNull()) << name.toStdString();
        const QImage ours =
            opened.comp()->render_image(0, QSize(image_side, image_side), Qt::transparent);
        const double difference = svg_test::image_difference(ours, theirs);
        std::cout << base.toStdString() << ": difference from librsvg " << difference << '\n';
        EXPECT_LE(difference, tolerance) << name.toStdString();
        QImage blank(ours.size(), QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        EXPECT_GT(svg_test::image_difference(blank, theirs), 5 * tolerance)
            << "the icon covers enough of the image for the comparison to mean something";

        auto saved = avd_test::save_avd(opened.comp());
        ASSERT_TRUE(saved.ok);
        auto again = avd_test::open_avd(saved.text, dir.filePath(name));
        ASSERT_TRUE(again.ok) << name.toStdString();
        const QImage back =
            again.comp()->render_image(0, QSize(image_side, image_side), Qt::transparent);
        EXPECT_LE(svg_test::image_difference(back, ours), 0.5) << name.toStdString();
    }
}
