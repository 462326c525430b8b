#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "lottie_fixture.hpp"
#include "tests/support/numbered_matches.hpp"

using namespace kelvane;
using namespace kelvane::io::lottie::test;

namespace {

/// The text with every uuid replaced by its rank of first appearance, since bitmaps and
/// gradients get new uuids when read back, and the uuids of stylers dropped: a gradient
/// styler is written with the gradient's uuid, and gradients shared by stylers are read
/// back as one gradient for each.
QString normalised(const QByteArray& json)
{
    static const QRegularExpression uuid(QStringLiteral("\\{[0-9a-f]{8}-[0-9a-f-]{27}\\}"));
    static const QRegularExpression styler_uuid(
        QStringLiteral("(\"ty\": \"g[fs]\",\n\\s*\"nm\": \"[^\"]*\",\n\\s*\"mn\": )\"[^\"]*\""));
    QString text = QString::fromUtf8(json).replace(styler_uuid, QStringLiteral("\\1\"\""));
    return test_text::numbered_matches(text, uuid, QStringLiteral("uuid"));
}

/// The first line where the texts differ, with the lines before it; empty when equal.
std::string first_difference(const QString& a, const QString& b)
{
    const QStringList la = a.split('\n'), lb = b.split('\n');
    for ( qsizetype i = 0; i < std::max(la.size(), lb.size()); i++ )
    {
        if ( la.value(i) != lb.value(i) )
            return (la.mid(std::max<qsizetype>(0, i - 12), 12).join('\n') + "\n<<< " + la.value(i) +
                    "\n>>> " + lb.value(i))
                .toStdString();
    }
    return {};
}

class LottieRoundTrip : public ::testing::TestWithParam<Scene>
{};

// Document -> Lottie -> document: the second export equals the first, so every key the
// exporter writes was read back into the same property; masked layers come back as track
// matte layers (the masks of the model are written as mattes), whose export is stable from
// then on. Either way the document renders as before.
TEST_P(LottieRoundTrip, ExportImportExport)
{
    const Scene& scene = GetParam();
    SceneDocument s;
    scene.build(s);
    name_nodes(&s.document);
    const QVariantMap pretty{{"pretty", true}};

    const QByteArray first = export_lottie(s.comp, pretty);
    QStringList messages;
    auto imported = import_lottie(first, &messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    model::Composition* comp = main_comp(imported.get());
    ASSERT_TRUE(comp);
    const QByteArray second = export_lottie(comp, pretty);
    auto again = import_lottie(second);
    const QByteArray third = export_lottie(main_comp(again.get()), pretty);

    // Masks come back as track matte pairs in a masked layer of their own, and images as
    // layers holding them, and texts as unnamed outlines the reader names: the files differ,
    // but every matte stays a matte (never a layer that shows) and the drawing is the same.
    const bool restructured = scene.name == "mask" || scene.name == "matte" ||
                              scene.name == "image" || scene.name == "text_along_a_path";
    if ( restructured )
    {
        EXPECT_EQ(first.count("\"td\": 1"), second.count("\"td\": 1"));
        EXPECT_EQ(second.count("\"td\": 1"), third.count("\"td\": 1"));
    }
    else
    {
        EXPECT_EQ(first_difference(normalised(first), normalised(second)), "");
        EXPECT_EQ(first_difference(normalised(second), normalised(third)), "");
    }

    for ( int frame : scene.frames )
    {
        for ( model::Composition* read : {comp, main_comp(again.get())} )
        {
            ImageDifference diff =
                compare_images(s.comp->render_image(frame), read->render_image(frame));
            EXPECT_LT(diff.mean, 0.002) << "frame " << frame;
            EXPECT_LT(diff.far_pixels, 0.002) << "frame " << frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, LottieRoundTrip, ::testing::ValuesIn(scenes()),
                         [](const auto& info) { return info.param.name; });

class LottieSavedText : public ::testing::TestWithParam<Scene>
{};

// A save writes layers and shapes as it converts them: the text is that of the whole tree.
TEST_P(LottieSavedText, IsThatOfTheWholeTree)
{
    SceneDocument s;
    GetParam().build(s);
    expect_saved_text_of_tree(s.comp);
}

INSTANTIATE_TEST_SUITE_P(Scenes, LottieSavedText, ::testing::ValuesIn(scenes()),
                         [](const auto& info) { return info.param.name; });

class LottiePlayers : public ::testing::TestWithParam<Scene>
{};

// rlottie draws our exports as we draw the document. Antialiasing and curve flattening
// differ between the two, so edges may differ: the mean channel difference stays below
// 1.5% and fewer than 3% of the pixels differ by more than a quarter of the range.
TEST_P(LottiePlayers, RlottieAgreesWithOurRendering)
{
    const Scene& scene = GetParam();
    SceneDocument s;
    scene.build(s);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scene.json"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(export_lottie(s.comp));
    out.close();
    if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
        QFile::copy(file, QStringLiteral("/tmp/%1.json").arg(scene.name.c_str()));

    std::vector<QImage> frames = render_with_rlottie(file, s.comp->size(), scene.frames);
    ASSERT_EQ(frames.size(), scene.frames.size());
    for ( std::size_t i = 0; i < frames.size(); i++ )
    {
        ASSERT_FALSE(frames[i].isNull());
        QImage ours = s.comp->render_image(scene.frames[i]);
        ImageDifference diff = compare_images(ours, frames[i]);
        if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
        {
            ours.save(
                QStringLiteral("/tmp/%1_%2_ours.png").arg(scene.name.c_str()).arg(scene.frames[i]));
            frames[i].save(QStringLiteral("/tmp/%1_%2_rlottie.png")
                               .arg(scene.name.c_str())
                               .arg(scene.frames[i]));
        }
        EXPECT_LT(diff.mean, 0.015) << "frame " << scene.frames[i];
        EXPECT_LT(diff.far_pixels, 0.03) << "frame " << scene.frames[i];
    }
}

std::vector<Scene> rlottie_scenes()
{
    std::vector<Scene> list;
    for ( const Scene& scene : scenes() )
        if ( scene.rlottie )
            list.push_back(scene);
    return list;
}

INSTANTIATE_TEST_SUITE_P(Scenes, LottiePlayers, ::testing::ValuesIn(rlottie_scenes()),
                         [](const auto& info) { return info.param.name; });

} // namespace
