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

/// A suite file inside the importer's scope that the table below names.
struct Listed
{
    /// We draw it differently from its reference picture.
    bool differs;
    /// At least one of the two peers, librsvg and resvg, draws the reference picture on this
    /// machine; where neither does, the reference is in question here.
    bool confirmed;
    const char* reason;
};

/// The reference is unconfirmed, and we draw it differently too.
constexpr Listed disputed(const char* reason)
{
    return {true, false, reason};
}

/// The reference is unconfirmed, yet we draw it.
constexpr Listed unconfirmed(const char* reason)
{
    return {false, false, reason};
}

/// Text in the suite asks for Noto Sans, which is not installed here: both peers and we draw
/// the family the font configuration puts in its place, so the reference's glyphs are not
/// what any renderer draws on this machine.
constexpr const char* noto = "text in Noto Sans, not installed here: both peers draw the "
                             "substitute family as we do, and differ from the reference alike";

/// Files inside the importer's scope that draw differently from their reference or whose
/// reference no peer confirms, with the reason. The list may only shrink: the test fails when a
/// file listed as differing starts matching, and, when peer pictures are given, when a peer's
/// confirmation disagrees with the table.
const std::map<QString, Listed> listed_files = {
    {QStringLiteral("masking_clipPath_circle-shorthand-with-stroke-box"),
     unconfirmed("neither peer reads clip-path basic shapes: both draw the square unclipped")},
    {QStringLiteral("masking_clipPath_clip-path-with-transform-on-text"), unconfirmed(noto)},
    {QStringLiteral("masking_clipPath_clipping-with-text"), disputed(noto)},
    {QStringLiteral("masking_mask_color-interpolation=linearRGB"),
     disputed("both peers take the luminance of the sRGB values as we do, and differ from the "
              "reference alike")},
    {QStringLiteral("paint-servers_radialGradient_invalid-gradientUnits"),
     disputed("both peers draw it differently from the reference, and we follow the peers")},
    {QStringLiteral("paint-servers_radialGradient_negative-r"),
     disputed("the reference marks the file's behaviour undefined; both peers draw it "
              "differently from it")},
    {QStringLiteral("painting_fill_radial-gradient-on-text"), disputed(noto)},
    {QStringLiteral("painting_paint-order_on-tspan"), disputed(noto)},
    {QStringLiteral("painting_shape-rendering_optimizeSpeed-on-text"), disputed(noto)},
    {QStringLiteral("shapes_rect_ch-values"),
     disputed("both peers differ from the reference alike (ch depends on the font)")},
    {QStringLiteral("shapes_rect_vmin-and-vmax-values"),
     disputed("both peers differ from the reference alike")},
    {QStringLiteral("structure_a_on-text"), disputed(noto)},
    {QStringLiteral("structure_image_no-width-and-height-on-svg"),
     disputed("both peers differ from the reference alike")},
    {QStringLiteral("structure_image_recursive-2"),
     disputed("both peers differ from the reference alike")},
    {QStringLiteral("structure_svg_negative-size"),
     disputed("librsvg draws differently and resvg refuses the file")},
    {QStringLiteral("structure_svg_not-UTF-8-encoding"),
     disputed("text in Noto Sans, not installed here: librsvg draws the substitute "
              "family as we do; resvg refuses the file")},
};

TEST(SvgSuite, InScopeFilesMatchTheirReference)
{
    const QDir suite = svg_test::suite_dir();
    const QStringList files = svg_test::suite_files();
    if ( files.isEmpty() )
        GTEST_SKIP() << svg_test::suite_missing();

    // Pictures of the same files by the outside renderers (tools/svg_suite_peers.sh), when
    // folders of them are given, tell which references a peer confirms.
    const QStringList peers =
        qEnvironmentVariable("KV_SVG_SUITE_PEERS").split(u',', Qt::SkipEmptyParts);
    int in_scope = 0;
    int matched = 0;
    int confirmed = 0;
    int matched_confirmed = 0;
    std::vector<std::string> unexpected;
    std::set<QString> listed_seen;
    QFile report(QStringLiteral(KV_BINARY_DIR "/svg_suite_report.txt"));
    report.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&report);
    for ( const QString& name : files )
    {
        if ( svg_test::out_of_model_feature(name) )
            continue;
        in_scope++;
        const double difference = svg_test::suite_difference(suite, name);
        const bool match = difference <= svg_test::suite_tolerance;
        out << (match ? "ok   " : "DIFF ") << difference << ' ' << name;
        const auto row = listed_files.find(name);
        const bool listed = row != listed_files.end();
        if ( listed )
            listed_seen.insert(name);
        bool reference_confirmed = !listed || row->second.confirmed;
        if ( !peers.isEmpty() )
        {
            const QImage reference(suite.filePath(name + QStringLiteral(".png")));
            bool by_peer = false;
            for ( const QString& peer : peers )
            {
                const double theirs = svg_test::difference_over_white(
                    QImage(QDir(peer).filePath(name + QStringLiteral(".png"))), reference);
                out << ' ' << QFileInfo(peer).fileName() << '=' << theirs;
                by_peer |= theirs <= svg_test::suite_tolerance;
            }
            if ( by_peer != reference_confirmed )
                unexpected.push_back(name.toStdString() + (by_peer ? ": a peer" : ": no peer") +
                                     " draws the reference; mark it so in the table");
            reference_confirmed = by_peer;
        }
        out << '\n';
        matched += match;
        confirmed += reference_confirmed;
        matched_confirmed += match && reference_confirmed;
        if ( listed && row->second.differs && match )
            unexpected.push_back(name.toStdString() + " now matches: take it off the list");
        else if ( !match && !(listed && row->second.differs) )
            unexpected.push_back(name.toStdString() + " differs by " + std::to_string(difference));
    }
    for ( const auto& [name, row] : listed_files )
        if ( !listed_seen.count(name) )
            unexpected.push_back(name.toStdString() +
                                 " is listed but is not an in-scope suite file");

    std::cout << "SVG suite: " << matched << " of " << in_scope
              << " in-scope files match their reference; " << matched_confirmed << " of "
              << confirmed << " whose reference a peer confirms"
              << (peers.isEmpty() ? " (as the table lists them)" : "") << "\n";
    for ( const auto& line : unexpected )
        ADD_FAILURE() << line;
    EXPECT_GE(matched * 100, in_scope * 92);
    EXPECT_GE(matched_confirmed * 100, confirmed * 95);
}

TEST(SvgSuite, OutOfModelFilesWarnOnceNamingTheFeature)
{
    const QDir suite = svg_test::suite_dir();
    const QStringList files = svg_test::suite_files();
    if ( files.isEmpty() )
        GTEST_SKIP() << svg_test::suite_missing();
    for ( const QString& name : files )
    {
        const char* feature = svg_test::out_of_model_feature(name);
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
