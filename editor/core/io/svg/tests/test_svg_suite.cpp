// A public SVG renderer test suite nobody here wrote: every file is imported and rendered, and
// the picture is compared with the suite's reference picture of a correct rendering.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextStream>

#include "editor/core/model/shapes/composition.hpp"

#include "svg_fixture.hpp"

using namespace kelvane;

namespace {

/// Features outside what the document model holds: files made to test them are only checked
/// for their warning. Each row is a file-name prefix and the pattern of the one warning that
/// must name what was left out (context paints used inside markers are left out with them).
const std::pair<const char*, const char*> out_of_model[] = {
    {"paint-servers_pattern", "pattern"},
    {"painting_marker", "marker"},
    {"masking_mask", "mask"},
    {"painting_mix-blend-mode", "mix-blend-mode"},
    {"painting_context", "context-|marker"},
    {"structure_transform-origin", "transform-origin"},
};

/// Files inside the importer's scope that still draw differently from their reference, with
/// the reason. The list may only shrink: the test fails when a listed file starts matching.
const std::map<QString, const char*> expected_differences = {
    {QStringLiteral("masking_clipPath_circle-shorthand-with-stroke-box"),
     "clip-path basic shapes with a reference box are not read; both peers differ from the "
     "reference alike"},
    {QStringLiteral("masking_clipPath_clipping-with-text"),
     "text in a clip path: glyph outlines depend on the font"},
    {QStringLiteral("masking_clipPath_recursive-on-child"),
     "a clip path that reaches itself through a child should make the element invalid; it is only "
     "cut"},
    {QStringLiteral("masking_clipPath_transform-on-clipPath"),
     "reference disputed: we apply the transform inside the box units as librsvg does; resvg draws "
     "the reference"},
    {QStringLiteral("paint-servers_radialGradient_attributes-via-xlink-href-complex-order"),
     "radial gradient with reflect spread and a focal point: the model pads, and repeated stops "
     "only approximate it"},
    {QStringLiteral("paint-servers_radialGradient_fr=0.2"),
     "focal radius: the model has no focal radius (resvg differs alike)"},
    {QStringLiteral("paint-servers_radialGradient_invalid-gradientUnits"),
     "reference disputed: both peers draw it differently from the reference, and we follow the "
     "peers"},
    {QStringLiteral("paint-servers_radialGradient_negative-r"),
     "reference disputed: both peers draw it differently from the reference"},
    {QStringLiteral("painting_fill-opacity_on-text"), "text: glyphs depend on the font"},
    {QStringLiteral("painting_fill_radial-gradient-on-text"), "text: glyphs depend on the font"},
    {QStringLiteral("painting_overflow_inherit-on-marker-without-parent"),
     "markers are outside the model"},
    {QStringLiteral("painting_paint-order_duplicates"), "markers are outside the model"},
    {QStringLiteral("painting_paint-order_on-tspan"), "text: glyphs depend on the font"},
    {QStringLiteral("painting_shape-rendering_optimizeSpeed-on-text"),
     "text: glyphs depend on the font"},
    {QStringLiteral("painting_stroke-opacity_on-text"), "text: glyphs depend on the font"},
    {QStringLiteral("shapes_rect_ch-values"),
     "reference disputed: both peers differ from the reference alike (ch depends on the font)"},
    {QStringLiteral("shapes_rect_vmin-and-vmax-values"),
     "reference disputed: both peers differ from the reference alike"},
    {QStringLiteral("structure_a_on-text"), "text: glyphs depend on the font"},
    {QStringLiteral("structure_image_no-width-and-height-on-svg"),
     "reference disputed: both peers differ from the reference alike"},
    {QStringLiteral("structure_image_recursive-2"),
     "reference disputed: both peers differ from the reference alike"},
    {QStringLiteral("structure_svg_elements-via-ENTITY-reference-3"),
     "Qt's XML reader refuses an entity whose markup uses a namespace prefix: the file does not "
     "open"},
    {QStringLiteral("structure_svg_negative-size"),
     "reference disputed: librsvg draws differently and resvg refuses the file"},
    {QStringLiteral("structure_svg_not-UTF-8-encoding"),
     "reference disputed: both peers differ from the reference (resvg refuses the file)"},
};

const char* out_of_model_feature(const QString& name)
{
    for ( const auto& [prefix, feature] : out_of_model )
        if ( name.startsWith(QLatin1String(prefix)) )
            return feature;
    return nullptr;
}

TEST(SvgSuite, InScopeFilesMatchTheirReference)
{
    const QDir suite = svg_test::suite_dir();
    const QStringList files = svg_test::suite_files();
    if ( files.isEmpty() )
        GTEST_SKIP() << "the SVG test suite is not at " << suite.path().toStdString();

    int in_scope = 0;
    int matched = 0;
    std::vector<std::string> unexpected;
    std::set<QString> listed_seen;
    QFile report(QStringLiteral(KV_BINARY_DIR "/svg_suite_report.txt"));
    report.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&report);
    for ( const QString& name : files )
    {
        if ( out_of_model_feature(name) )
            continue;
        in_scope++;
        const double difference = svg_test::suite_difference(suite, name);
        const bool match = difference <= svg_test::suite_tolerance;
        out << (match ? "ok   " : "DIFF ") << difference << ' ' << name;
        // Pictures of the same files by outside renderers, when a folder of them is given,
        // show where the reference itself is in question.
        for ( const QString& peer :
              qEnvironmentVariable("KV_SVG_SUITE_PEERS").split(u',', Qt::SkipEmptyParts) )
            out << ' ' << QFileInfo(peer).fileName() << '='
                << svg_test::difference_over_white(
                       QImage(QDir(peer).filePath(name + QStringLiteral(".png"))),
                       QImage(suite.filePath(name + QStringLiteral(".png"))));
        out << '\n';
        matched += match;
        auto listed = expected_differences.find(name);
        if ( listed != expected_differences.end() )
        {
            listed_seen.insert(name);
            if ( match )
                unexpected.push_back(name.toStdString() + " now matches: take it off the list");
        }
        else if ( !match )
        {
            unexpected.push_back(name.toStdString() + " differs by " + std::to_string(difference));
        }
    }
    for ( const auto& [name, reason] : expected_differences )
        if ( !listed_seen.count(name) )
            unexpected.push_back(name.toStdString() +
                                 " is listed but is not an in-scope suite file");

    std::cout << "SVG suite: " << matched << " of " << in_scope
              << " in-scope files match their reference\n";
    for ( const auto& line : unexpected )
        ADD_FAILURE() << line;
    EXPECT_GE(matched * 100, in_scope * 87);
}

TEST(SvgSuite, OutOfModelFilesWarnOnceNamingTheFeature)
{
    const QDir suite = svg_test::suite_dir();
    const QStringList files = svg_test::suite_files();
    if ( files.isEmpty() )
        GTEST_SKIP() << "the SVG test suite is not at " << suite.path().toStdString();
    for ( const QString& name : files )
    {
        const char* feature = out_of_model_feature(name);
        if ( !feature )
            continue;
        QFile file(suite.filePath(name + QStringLiteral(".svg")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto imported = svg_test::import_svg(file.readAll(), file.fileName());
        ASSERT_TRUE(imported.ok) << name.toStdString();
        const QStringList naming =
            imported.messages.filter(QRegularExpression(QString::fromLatin1(feature)));
        EXPECT_EQ(naming.size(), 1)
            << name.toStdString() << ": " << imported.messages.join(u'\n').toStdString();
    }
}

} // namespace
