/*
 * Checks how animated stickers are saved, opened and validated as gzip-compressed JSON. A shared
 * fixture builds a small document that keeps the sticker rules and records what the format
 * reports, as lines such as "E: Invalid width: 100, should be 512". Tests then change one aspect,
 * run validation, a save or an open, and compare the return value, the bytes written and those
 * lines. Errors make a save fail with nothing written, while warnings and information let it
 * through. The last suite works from the shared scenes instead and compares a streamed save with
 * the text of the complete JSON tree.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>

#include "editor/core/io/lottie/cbor_write_json.hpp"
#include "editor/core/io/lottie/tgs_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/utils/gzip.hpp"
#include "editor/core/utils/resource_limits.hpp"
#include "lottie_fixture.hpp"
#include "tests/support/case_name.hpp"

using namespace kelvane;
using namespace kelvane::io::lottie;
using namespace kelvane::io::lottie::test;

namespace {

// Starts from a sticker that passes without a message, so whatever a test finds in messages comes
// from its own change.
class TgsSticker : public ::testing::Test
{
protected:
    TgsSticker()
    {
        // These values meet the canvas rules exactly: 512 by 512, 60 fps and frames 0 to 180, the
        // longest length accepted.
        s.comp->width.set(512);
        s.comp->height.set(512);
        s.comp->fps.set(60);
        s.comp->animation->last_frame.set(180);
        layer = s.add_layer(s.comp->shapes);
        s.add<model::Fill>(layer->shapes)->color.set(Qt::red);
        s.add<model::Rect>(layer->shapes)->size.set(QSizeF(100, 100));
        QObject::connect(&format, &io::ImportExport::message,
                         [this](const QString& text, app::log::Severity severity) {
                             // The severity is used as an index into "IWE", so its values must
                             // stay 0 for information, 1 for warning and 2 for error. The expected
                             // texts in the tests rely on these prefixes.
                             messages.push_back(QString("IWE"[severity]) + QStringLiteral(": ") +
                                                text);
                         });
    }

    // Saves to memory and returns the compressed bytes. A failed save is recorded as a test
    // failure but does not stop the caller, which then gets whatever was written.
    QByteArray save()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(format.on_save(buffer, {}, s.comp, {}));
        return buffer.data();
    }

    SceneDocument s;
    // Points into the tree held by s, so it is valid only while s is and while the layer stays in
    // the composition.
    model::Layer* layer;
    TgsFormat format;
    QStringList messages;
};

TEST_F(TgsSticker, SupportedStickerSavesSilentlyAsCompactStrippedJson)
{
    const QByteArray data = save();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Stops here if the data is not gzip, since the checks below need the inflated text.
    ASSERT_TRUE(utils::gzip::is_compressed(data));
    QByteArray json;
    ASSERT_TRUE(utils::gzip::decompress(data, json, {}));
    // No line break means compact output, and the missing "nm" and "mn" keys show that names were
    // stripped.
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_FALSE(json.contains("\"nm\""));
    EXPECT_FALSE(json.contains("\"mn\""));
    EXPECT_TRUE(json.endsWith(",\"tgs\":1}"));

    // Opens the same bytes in a fresh document, so that size, length and drawing can only come
    // from the file.
    model::Document document;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(format.on_open(buffer, {}, &document, {}));
    model::Composition* comp = main_comp(&document);
    EXPECT_EQ(comp->width.get(), 512);
    EXPECT_EQ(comp->animation->last_frame.get(), 180);
    EXPECT_LT(compare_images(s.comp->render_image(0), comp->render_image(0)).mean, 0.001);
}

// One canvas and the exact messages it must give, in order; an empty list means the canvas is
// accepted.
struct CanvasCase
{
    int width, height;
    float fps, first, last;
    QStringList expected;
};

// Uses WithParamInterface because the fixture already derives from testing::Test; TestWithParam
// would bring in that base a second time.
class TgsCanvasRules : public TgsSticker, public ::testing::WithParamInterface<CanvasCase>
{};

TEST_P(TgsCanvasRules, ReportsSizeRateAndLength)
{
    const CanvasCase& c = GetParam();
    s.comp->width.set(c.width);
    s.comp->height.set(c.height);
    s.comp->fps.set(c.fps);
    s.comp->animation->last_frame.set(c.last);
    s.comp->animation->first_frame.set(c.first);
    format.validate(&s.document, s.comp);
    EXPECT_EQ(messages, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TgsCanvasRules,
    ::testing::Values(
        CanvasCase{512, 512, 60, 0, 180, {}}, CanvasCase{512, 512, 30, 10, 190, {}},
        CanvasCase{1024, 512, 60, 0, 180, {"E: Invalid width: 1024, should be 512"}},
        CanvasCase{512, 1024, 60, 0, 180, {"E: Invalid height: 1024, should be 512"}},
        CanvasCase{
            100,
            200,
            60,
            0,
            180,
            {"E: Invalid width: 100, should be 512", "E: Invalid height: 200, should be 512"}},
        CanvasCase{512, 512, 25, 0, 180, {"E: Invalid fps: 25, should be 30 or 60"}},
        CanvasCase{
            512, 512, 29.97f, 0, 180, {"E: Invalid fps: 29.969999313354492, should be 30 or 60"}},
        CanvasCase{
            512, 512, 60, 0, 180.5f, {"E: Too many frames: 180.5, should be less than 180"}}),
    [](const auto& info) {
        // The text has spaces and, for 29.97, a dot, which gtest does not allow in test names, so
        // it goes through case_name first.
        return kelvane::test::case_name(info.index, QStringLiteral("%1x%2 %3fps %4 %5")
                                                        .arg(info.param.width)
                                                        .arg(info.param.height)
                                                        .arg(info.param.fps)
                                                        .arg(info.param.first)
                                                        .arg(info.param.last)
                                                        .toStdString());
    });

TEST_F(TgsSticker, NodeRules)
{
    s.add<model::PolyStar>(layer->shapes)->name.set("Star");
    s.add<model::PolyStar>(layer->shapes)->name.set("Second star");
    // A stroke without a gradient is the control: it must not be reported, while the one linked to
    // a gradient below must.
    auto stroke = s.add<model::Stroke>(layer->shapes);
    stroke->name.set("Plain");
    auto graded = s.add<model::Stroke>(layer->shapes);
    graded->name.set("Graded");
    // The gradient and its colours are separate assets. Both are put in the document's lists,
    // which take ownership, before the stroke is linked to them.
    auto gradient = s.document.assets()->gradients()->values.insert(
        std::make_unique<model::Gradient>(&s.document));
    gradient->colors.set(s.document.assets()->gradient_colors()->values.insert(
        std::make_unique<model::GradientColors>(&s.document)));
    graded->use.set(gradient);
    s.add<model::Repeater>(layer->shapes)->name.set("Rep");
    s.add<model::InflateDeflate>(layer->shapes)->name.set("Inf");
    s.add<model::OffsetPath>(layer->shapes)->name.set("Off");
    s.add<model::ZigZag>(layer->shapes)->name.set("Zig");
    auto masked = s.add_layer(s.comp->shapes);
    masked->name.set("Masked");
    masked->mask->mask.set(model::MaskSettings::Alpha);
    s.add<model::Image>(s.comp->shapes)->name.set("Img");
    // A star in another composition is reported too: the walk covers the whole document.
    auto other = s.document.assets()->add_comp_no_undo();
    // This composition is not the one passed to validate, so its star can be found only by a walk
    // over the document.
    auto hidden = s.add_layer(other->shapes);
    s.add<model::PolyStar>(hidden->shapes)->name.set("Far star");

    format.validate(&s.document, s.comp);
    // Looks for whole messages in whatever order they came; the checks that follow rule out
    // unwanted ones.
    for ( const char* line :
          {"I: Star: Star Shapes are not officially supported",
           "I: Graded: Gradient strokes are not officially supported",
           "I: Rep: Repeaters are not officially supported",
           "W: Inf: Inflate/Deflate is not supported", "W: Off: Offset Path is not supported",
           "W: Zig: ZigZag is not supported", "E: Masked: Masks are not supported",
           "E: Img: Images are not supported"} )
        EXPECT_TRUE(messages.contains(line)) << line << "\n" << messages.join('\n').toStdString();
    // Searching the joined text catches the word anywhere in a message, not just as a complete
    // line.
    EXPECT_FALSE(messages.join('\n').contains("Plain"));
    EXPECT_FALSE(messages.join('\n').contains("Layer"));
    // Each rule is told once, for the first node that breaks it.
    EXPECT_FALSE(messages.join('\n').contains("Second star"));
    EXPECT_FALSE(messages.join('\n').contains("Far star"));
    // removeDuplicates changes the list and returns how many entries it dropped, so it runs on a
    // copy and must return 0.
    QStringList distinct = messages;
    EXPECT_EQ(distinct.removeDuplicates(), 0);

    // The walk covers the whole document: a star in another composition is reported too.
    messages.clear();
    // The two stars follow the fill and the rectangle of the layer.
    layer->shapes.remove(2);
    // The same index again: once the first star is gone, the second has moved from position 3 to
    // 2.
    layer->shapes.remove(2);
    format.validate(&s.document, s.comp);
    // With both nearer stars gone, the far one is the first to break the rule. It also shows that
    // the record of rules already told starts afresh with each validation.
    EXPECT_TRUE(messages.contains("I: Far star: Star Shapes are not officially supported"))
        << messages.join('\n').toStdString();

    // The other rule set differs: 320 by 320 passes and 30 fps does not, the reverse of the
    // sticker rules. The masked layer and the zigzag are still in the document, yet the exact
    // comparison allows no message about them.
    messages.clear();
    s.comp->width.set(320);
    s.comp->height.set(320);
    s.comp->fps.set(30);
    validate_discord(&s.document, s.comp, &format);
    EXPECT_EQ(messages, QStringList({"E: Invalid fps: 30, should be 60",
                                     "E: Img: Images are not supported"}));
}

TEST_F(TgsSticker, SizeLimitBoundary)
{
    // The limit is inclusive: 65536 bytes is 64 times 1024 and passes, while one byte more gives
    // 65537 / 1024 = 64.0009765625.
    EXPECT_TRUE(format.check_size(65536));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(format.check_size(65537));
    EXPECT_EQ(messages, QStringList({"E: File too large: 64.0009765625k, should be under 64k"}));
}

// A sticker the player would reject is reported and not written: the save fails, so the
// command line exits 1 and the old file stays.
TEST_F(TgsSticker, OversizedStickerIsNotWritten)
{
    auto path = s.add<model::Path>(layer->shapes);
    // A fixed seed gives the same shapes on each run. Random coordinates compress poorly, and 200
    // keyframes of 60 points, 12000 in all, push the file over the limit.
    QRandomGenerator random(7);
    for ( int k = 0; k < 200; k++ )
    {
        math::bezier::Bezier bezier;
        for ( int i = 0; i < 60; i++ )
            bezier.add_point(QPointF(random.bounded(512.0), random.bounded(512.0)));
        path->shape.set_keyframe(k, bezier);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(format.on_save(buffer, {}, s.comp, {}));
    EXPECT_TRUE(buffer.data().isEmpty());
    // Keyframes reach frame 199, past the end at 180, but the length rule reads the composition's
    // range, so size is the single complaint.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("E: File too large: ")) << messages[0].toStdString();
}

// The single edit made to the valid sticker: the first four break a rule with an error, the last
// two give a warning and an information message.
enum class StickerChange
{
    Size,
    Rate,
    Length,
    Image,
    ZigZag,
    Star,
};

struct SaveCase
{
    const char* name;
    StickerChange change;
    bool saved;
};

class TgsSaveRules : public TgsSticker, public ::testing::WithParamInterface<SaveCase>
{};

// Errors stop the save; warnings and information are only reported.
TEST_P(TgsSaveRules, OnlyBrokenRulesStopTheSave)
{
    switch ( GetParam().change )
    {
        case StickerChange::Size:
            s.comp->width.set(500);
            break;
        case StickerChange::Rate:
            s.comp->fps.set(25);
            break;
        case StickerChange::Length:
            s.comp->animation->last_frame.set(200);
            break;
        case StickerChange::Image:
            s.add<model::Image>(layer->shapes);
            break;
        case StickerChange::ZigZag:
            s.add<model::ZigZag>(layer->shapes);
            break;
        case StickerChange::Star:
            s.add<model::PolyStar>(layer->shapes);
            break;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(format.on_save(buffer, {}, s.comp, {}), GetParam().saved);
    // The device must be empty exactly when the save is refused, so a failure leaves no partial
    // file.
    EXPECT_EQ(buffer.data().isEmpty(), !GetParam().saved);
    // Holds for the successful saves too: a warning or information must still reach the user.
    EXPECT_FALSE(messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, TgsSaveRules,
                         ::testing::Values(SaveCase{"size", StickerChange::Size, false},
                                           SaveCase{"rate", StickerChange::Rate, false},
                                           SaveCase{"length", StickerChange::Length, false},
                                           SaveCase{"image", StickerChange::Image, false},
                                           SaveCase{"warning", StickerChange::ZigZag, true},
                                           SaveCase{"information", StickerChange::Star, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TgsSticker, RejectsWhatIsNotGzip)
{
    model::Document document;
    QBuffer buffer;
    buffer.setData("{\"v\":\"5.7.1\"}");
    buffer.open(QIODevice::ReadOnly);
    EXPECT_FALSE(format.on_open(buffer, {}, &document, {}));
    // zlib's complaint, then the JSON reader's about the empty result.
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.last().startsWith("E: Could not parse JSON: "))
        << messages.last().toStdString();
}

// A sticker is at most 64 KiB compressed: gzip that inflates past a few MiB is refused at
// once, even when what it holds would read as an animation.
TEST_F(TgsSticker, DecompressionIsBounded)
{
    // The closing brace is left off so that spaces can go before it. JSON ignores such whitespace,
    // so both sizes hold the same valid animation and differ only in length.
    QByteArray json = R"({"tgs":1,"v":"5.7.0","fr":60,"ip":0,"op":180,"w":512,"h":512,"layers":[])";
    // The second padding alone equals the limit, so the JSON around it takes the total just past
    // it.
    for ( qint64 padding : {qint64(1024), utils::limits::max_sticker_inflated_bytes} )
    {
        SCOPED_TRACE(padding);
        QByteArray bomb;
        {
            QBuffer out(&bomb);
            out.open(QIODevice::WriteOnly);
            ASSERT_TRUE(utils::gzip::compress(json + QByteArray(padding, ' ') + "}", out, {}, 9));
        }
        // Runs of spaces shrink to very little, so the refusal below cannot be put down to the
        // compressed size.
        ASSERT_LT(bomb.size(), 64 * 1024);
        messages.clear();
        model::Document document;
        QBuffer buffer(&bomb);
        buffer.open(QIODevice::ReadOnly);
        bool small = padding < utils::limits::max_sticker_inflated_bytes;
        EXPECT_EQ(format.on_open(buffer, {}, &document, {}), small);
        if ( !small )
        {
            // The limit must be the first thing reported; other messages may follow it.
            ASSERT_FALSE(messages.isEmpty());
            EXPECT_TRUE(messages[0].contains("inflates to more than")) << messages[0].toStdString();
        }
    }
}

} // namespace

class TgsSavedText : public ::testing::TestWithParam<Scene>
{};

// A sticker's layers and shapes are made text as they are converted: the text is the whole
// tree's.
TEST_P(TgsSavedText, IsThatOfTheWholeTree)
{
    SceneDocument s;
    GetParam().build(s);
    // Scenes come in their own sizes, so the canvas is set to the required one; otherwise the size
    // rule could skip them.
    s.comp->width.set(512);
    s.comp->height.set(512);
    TgsFormat format;
    // Scenes with errors cannot be saved and are skipped; those with only warnings or information
    // are still compared.
    if ( !format.validate(&s.document, s.comp) )
        GTEST_SKIP() << "the scene breaks a sticker rule";
    QCborMap tree = format.to_json(s.comp, true, true, {});
    // The saved text carries this marker, so the tree needs it too before the two are compared.
    tree[QLatin1String("tgs")] = 1;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(format.on_save(buffer, {}, s.comp, {}));
    QByteArray json;
    ASSERT_TRUE(utils::gzip::decompress(buffer.data(), json, {}));
    // Compares inside EXPECT_TRUE so that a mismatch does not print both long texts, as EXPECT_EQ
    // would.
    EXPECT_TRUE(json == cbor_write_json(tree, true));
}

INSTANTIATE_TEST_SUITE_P(Scenes, TgsSavedText, ::testing::ValuesIn(scenes()),
                         [](const auto& info) { return info.param.name; });
