// The public SVG renderer suite through drawables: each in-scope file the SVG reader draws right is
// written as a drawable, read back, and must draw as the direct import does.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include <QFile>

#include "editor/core/model/shapes/composition.hpp"

#include "avd_fixture.hpp"
#include "svg_fixture.hpp"

using namespace kelvane;

namespace {

/// A drawable has clip paths alone: a mask goes out as the clip path of its outline, which
/// keeps none of its coverage, and its content is drawn as well.
constexpr const char* drawable_mask =
    "a drawable clips by a mask's outline and draws the mask's content too";

/// Suite files the SVG reader draws right whose drawable draws differently, with the reason.
/// The list may only shrink: the test fails when a listed file starts matching.
const std::map<QString, const char*> expected_differences = {
    {QStringLiteral("masking_mask_invisible-child-1"), drawable_mask},
    {QStringLiteral("masking_mask_mask-type=invalid"), drawable_mask},
    {QStringLiteral("masking_mask_mask-on-self-with-mixed-mask-type"), drawable_mask},
    {QStringLiteral("masking_mask_maskUnits=userSpaceOnUse-with-percent"), drawable_mask},
    {QStringLiteral("masking_mask_nested-objectBoundingBox"), drawable_mask},
    {QStringLiteral("masking_mask_on-a-small-object"), drawable_mask},
    {QStringLiteral("masking_mask_recursive"), drawable_mask},
    {QStringLiteral("masking_mask_transform-on-shape"), drawable_mask},
    {QStringLiteral("masking_mask_with-opacity-1"), drawable_mask},
    {QStringLiteral("paint-servers_radialGradient_attributes-via-xlink-href"),
     "a drawable radial gradient has no focal point"},
    {QStringLiteral("paint-servers_radialGradient_attributes-via-xlink-href-complex-order"),
     "a drawable radial gradient has no focal point"},
    {QStringLiteral("paint-servers_radialGradient_gradientUnits=userSpaceOnUse-with-percent"),
     "a drawable radial gradient has no focal point"},
    {QStringLiteral("painting_image-rendering_optimizeSpeed"),
     "a drawable holds no pictures: the image is left out with a warning"},
    {QStringLiteral("structure_image_embedded-gif"),
     "a drawable holds no pictures: the image is left out with a warning"},
    {QStringLiteral("structure_image_embedded-png"),
     "a drawable holds no pictures: the image is left out with a warning"},
    {QStringLiteral("structure_image_embedded-svgz"),
     "a drawable holds no pictures: the image is left out with a warning"},
    {QStringLiteral("structure_image_external-svg-with-transform"),
     "a drawable holds no pictures: the image is left out with a warning"},
    {QStringLiteral("structure_image_preserveAspectRatio=none-on-svg"),
     "a drawable holds no pictures: the image is left out with a warning"},
    {QStringLiteral("structure_image_preserveAspectRatio=xMaxYMax-slice-on-svg"),
     "a drawable holds no pictures: the image is left out with a warning"},
    {QStringLiteral("structure_image_preserveAspectRatio=xMidYMid-slice-on-svg"),
     "a drawable holds no pictures: the image is left out with a warning"},
    {QStringLiteral("structure_image_preserveAspectRatio=xMinYMin-slice-on-svg"),
     "a drawable holds no pictures: the image is left out with a warning"},
    {QStringLiteral("structure_image_with-transform"),
     "a drawable holds no pictures: the image is left out with a warning"},
};

TEST(AvdSuite, DrawableRoundTripDrawsAsTheDirectImport)
{
    const QDir suite = svg_test::suite_dir();
    const QStringList files = svg_test::suite_files();
    if ( files.isEmpty() )
        GTEST_SKIP() << svg_test::suite_missing();

    int compared = 0;
    int matched = 0;
    std::set<QString> seen;
    for ( const QString& name : files )
    {
        // Only files inside the importer's scope that the direct import draws right say
        // anything about the drawable.
        if ( svg_test::out_of_model_feature(name) ||
             svg_test::suite_difference(suite, name) > svg_test::suite_tolerance )
            continue;
        QFile file(suite.filePath(name + QStringLiteral(".svg")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto direct = svg_test::import_svg(file.readAll(), file.fileName());
        ASSERT_TRUE(direct.ok) << name.toStdString();
        const QSize size = QImage(suite.filePath(name + QStringLiteral(".png"))).size();
        const auto saved = avd_test::save_avd(direct.comp());
        ASSERT_TRUE(saved.ok) << name.toStdString();
        const auto back = avd_test::open_avd(saved.text);
        ASSERT_TRUE(back.ok) << name.toStdString() << back.messages.join(u'\n').toStdString();
        compared++;
        const double difference =
            svg_test::difference_over_white(svg_test::render_for_reference(back.comp(), size),
                                            svg_test::render_for_reference(direct.comp(), size));
        const bool match = difference <= svg_test::suite_tolerance;
        matched += match;
        auto listed = expected_differences.find(name);
        if ( listed != expected_differences.end() )
        {
            seen.insert(name);
            EXPECT_FALSE(match) << name.toStdString() << " now matches: take it off the list";
        }
        else
        {
            EXPECT_TRUE(match) << name.toStdString() << " differs by " << difference;
        }
    }
    for ( const auto& [name, reason] : expected_differences )
        EXPECT_TRUE(seen.count(name)) << name.toStdString() << " is listed but not compared";
    std::cout << "Drawable round trip: " << matched << " of " << compared
              << " files draw as the direct import\n";
}

} // namespace
