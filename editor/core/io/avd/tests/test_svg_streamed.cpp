// A save writes the SVG (or drawable) text while it converts the document and lets go of each
// element once written. The text must be that of the whole tree, byte for byte: the tree's
// attribute order is that of its hash maps, so both are made in one process and compared there.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "editor/core/io/avd/avd_renderer.hpp"
#include "editor/core/io/svg/svg_renderer.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

#include "lottie_fixture.hpp"
#include "svg_fixture.hpp"

using namespace kelvane;
using namespace kelvane::model;
using io::lottie::test::SceneDocument;

namespace {

// One way of writing an SVG. Every scene and real file is written under each Mode twice, as a
// whole tree and as a stream, and both must use the same three settings or their texts would
// differ for reasons other than streaming.
struct Mode
{
    io::svg::AnimationType animated;
    bool indent;
    io::svg::CssFontType fonts;
};

// Indented and unindented output are both covered, since the line breaks and spaces between
// elements are part of a byte for byte comparison. Each row also takes a different way of handling
// fonts.
const Mode modes[] = {
    {io::svg::Smil, true, io::svg::EmbeddedData},
    {io::svg::Smil, false, io::svg::Ignore},
    {io::svg::Still, true, io::svg::FontFaceUrl},
};

/// Where two texts part, with some text of each around it; empty when they are the same.
std::string first_difference(const QByteArray& a, const QByteArray& b)
{
    // Stops at the first differing byte or at the end of the shorter text. A text that is only the
    // beginning of the other therefore still counts as different, because the check below wants
    // both ends reached.
    qsizetype at = 0;
    while ( at < a.size() && at < b.size() && a[at] == b[at] )
        at++;
    if ( at == a.size() && at == b.size() )
        return {};
    // Keeps a failure message short when the texts are large: a difference at byte 200 shows bytes
    // 120 to 279 of each, one at byte 30 starts from 0.
    const qsizetype from = std::max<qsizetype>(0, at - 80);
    return "at byte " + std::to_string(at) + "\nwhole tree: " + a.mid(from, 160).toStdString() +
           "\nstreamed:   " + b.mid(from, 160).toStdString();
}

// The caller passes in the renderer so that it can look at what the renderer still holds after the
// write. A failed write is reported with EXPECT, as ASSERT cannot be used in a function that
// returns a value; the text written so far is still returned and compared.
QByteArray streamed_text(Composition* comp, const Mode& mode, io::svg::SvgRenderer* renderer)
{
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(renderer->write_main(comp, &buffer, mode.indent));
    return text;
}

// Writes the composition with two separate renderers per mode: one is given no device, keeps its
// tree and serialises it at the end, the other writes to a buffer as it goes. A shared renderer
// would mix the elements of both runs.
void expect_streamed_text_of_tree(Composition* comp)
{
    for ( const Mode& mode : modes )
    {
        // The checks sit in a helper called from many tests, so the trace is what tells which mode
        // failed.
        SCOPED_TRACE(testing::Message() << "animated " << mode.animated << ", indent "
                                        << mode.indent << ", fonts " << mode.fonts);
        io::svg::SvgRenderer whole(mode.animated, mode.fonts);
        whole.write_main(comp);
        const QByteArray tree = whole.to_bytes(mode.indent);
        io::svg::SvgRenderer renderer(mode.animated, mode.fonts);
        EXPECT_EQ(first_difference(tree, streamed_text(comp, mode, &renderer)), "");
        // Nothing of the document is held once it is out.
        EXPECT_TRUE(renderer.dom().documentElement().firstChild().isNull());
    }
}

// The drawable counterpart of the SVG comparison. It has no modes to run through, so one pass for
// each way of writing is enough.
void expect_drawable_text_of_tree(Composition* comp)
{
    io::avd::AvdRenderer whole;
    whole.render(comp);
    // The indent of 4 has to agree with the one write_file uses, or every line below the root
    // would differ.
    const QByteArray tree = whole.single_file().toByteArray(4);
    QByteArray streamed;
    QBuffer buffer(&streamed);
    buffer.open(QIODevice::WriteOnly);
    io::avd::AvdRenderer renderer;
    EXPECT_TRUE(renderer.write_file(comp, &buffer));
    EXPECT_EQ(first_difference(tree, streamed), "");
}

template <class T>
T* add(SceneDocument& s, ShapeListProperty& list)
{
    return s.add<T>(list);
}

// The smallest shape that draws something: a group with its own fill and a 20 by 10 rectangle. The
// group is returned so that a scene can animate it or nest more shapes in its list.
Group* filled_rect(SceneDocument& s, ShapeListProperty& list, QPointF pos, const QString& name = {})
{
    auto group = add<Group>(s, list);
    group->name.set(name);
    add<Fill>(s, group->shapes)->color.set(QColor(200, 40, 40));
    auto rect = add<Rect>(s, group->shapes);
    rect->position.set(pos);
    rect->size.set(QSizeF(20, 10));
    return group;
}

// Names and texts the writer must escape, in attributes and in text.
const QString awkward = QStringLiteral("a<b & \"c\" 'd' ]]> e\tf\r\ng \u00e9\u6f22");

// Puts the same awkward string wherever a scene can carry free text: names, document information,
// a named colour and a text shape. The fill uses the colour asset, so the asset is referred to as
// well as listed.
void escapes_scene(SceneDocument& s)
{
    s.comp->name.set(awkward);
    s.document.info().author = awkward;
    s.document.info().description = awkward;
    auto color = s.document.assets()->add_color(QColor(10, 20, 30));
    color->name.set(awkward);
    auto layer = s.add_layer(s.comp->shapes);
    layer->name.set(awkward);
    add<Fill>(s, layer->shapes)->use.set(color);
    auto text = add<TextShape>(s, layer->shapes);
    text->text.set(awkward);
    text->position.set(QPointF(20, 100));
    filled_rect(s, layer->shapes, {50, 50}, awkward);
}

// Parented layers, repeated groups, animated transforms with an animated opacity after their wrappers, layers
// that draw nothing, groups left empty and shapes after all of them.
void structure_scene(SceneDocument& s)
{
    // The parent has to exist before the child can point to it. Both are animated, so the child's
    // motion combines with that of another layer.
    auto parent = s.add_layer(s.comp->shapes);
    parent->get_transform()->position.set_keyframe(0, QPointF(0, 0));
    parent->get_transform()->position.set_keyframe(60, QPointF(50, 20));
    auto child = s.add_layer(s.comp->shapes);
    child->parent.set(parent);
    child->opacity.set_keyframe(0, 1.f);
    child->opacity.set_keyframe(60, 0.2f);
    child->get_transform()->rotation.set_keyframe(0, 0.f);
    child->get_transform()->rotation.set_keyframe(30, 45.f);
    // The layer starts at frame 10, after its first keyframes at frame 0, so its time range and
    // its animation do not line up.
    child->get_animation()->first_frame.set(10);
    filled_rect(s, child->shapes, {40, 40});
    auto inner = filled_rect(s, child->shapes, {80, 40});
    inner->get_transform()->scale.set_keyframe(0, QVector2D(1, 1));
    inner->get_transform()->scale.set_keyframe(60, QVector2D(2, 2));
    filled_rect(s, inner->shapes, {10, 10});

    // Layers can draw nothing for different reasons, and each has its own case here: render turned
    // off, a group with no content, a layer holding only an invisible fill, and a layer that is
    // itself invisible.
    auto hidden = s.add_layer(s.comp->shapes);
    hidden->render.set(false);
    filled_rect(s, hidden->shapes, {10, 10});
    add<Group>(s, s.comp->shapes);
    auto empty_layer = s.add_layer(s.comp->shapes);
    auto unseen = add<Fill>(s, empty_layer->shapes);
    unseen->visible.set(false);
    auto invisible = s.add_layer(s.comp->shapes);
    invisible->visible.set(false);
    invisible->locked.set(true);
    filled_rect(s, invisible->shapes, {60, 60});
    auto stroked = add<Group>(s, s.comp->shapes);
    add<Stroke>(s, stroked->shapes)->width.set_keyframe(0, 2.f);
    add<Stroke>(s, stroked->shapes)->width.set_keyframe(60, 6.f);
    filled_rect(s, stroked->shapes, {150, 150});
    // The repeater's copies of groups: their outer groups change after their content.
    auto copies = s.add_layer(s.comp->shapes);
    auto repeater = add<Repeater>(s, copies->shapes);
    repeater->copies.set(3);
    repeater->get_transform()->position.set(QPointF(30, 0));
    // The inner call runs first and returns the group at 20, 120; the second rectangle is then
    // nested inside it, so each copy has more than one level.
    filled_rect(s, filled_rect(s, copies->shapes, {20, 120})->shapes, {30, 130});
    for ( int i = 0; i < 20; i++ )
        filled_rect(s, s.comp->shapes, {double(i * 10), 190});
}

// A mask whose own content is masked, an inverted one, and a pre-composition without a clip
// whose layers are masked: each adds definitions while the body is written.
void masks_scene(SceneDocument& s)
{
    auto masked = s.add_layer(s.comp->shapes);
    masked->get_mask()->mask.set(MaskSettings::Alpha);
    // The mask layer goes into the list before the rectangle at 90 lines of content below would be
    // reached; list order matters here, so keep it first. It is masked and inverted itself, and
    // its own first entry is again a layer.
    auto mask = s.add_layer(masked->shapes);
    mask->get_mask()->mask.set(MaskSettings::Alpha);
    mask->get_mask()->inverted.set(true);
    filled_rect(s, s.add_layer(mask->shapes)->shapes, {100, 100});
    filled_rect(s, mask->shapes, {90, 90});
    filled_rect(s, masked->shapes, {100, 100});
    // Plain shapes after the masked layer make the body go on once definitions have been added.
    for ( int i = 0; i < 10; i++ )
        filled_rect(s, s.comp->shapes, {double(i * 10), 20});

    auto inner = s.document.assets()->add_comp_no_undo();
    inner->width.set(100);
    inner->height.set(100);
    auto inner_masked = s.add_layer(inner->shapes);
    inner_masked->get_mask()->mask.set(MaskSettings::Alpha);
    filled_rect(s, inner_masked->shapes, {30, 30});
    filled_rect(s, inner_masked->shapes, {40, 40});
    auto group = add<Group>(s, s.comp->shapes);
    auto precomp = add<PreCompLayer>(s, group->shapes);
    precomp->composition.set(inner);
    filled_rect(s, s.comp->shapes, {150, 20});
}

// The edge case of a document whose only layer is not rendered.
void empty_scene(SceneDocument& s)
{
    s.add_layer(s.comp->shapes)->render.set(false);
}

struct Case
{
    std::string name;
    std::function<void(SceneDocument&)> build;

    // GoogleTest finds this by argument lookup and prints the case's name; without it a failing
    // parameter would be shown as raw bytes.
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

std::vector<Case> cases()
{
    std::vector<Case> all{
        {"escapes", escapes_scene},
        {"structure", structure_scene},
        {"masks", masks_scene},
        {"empty", empty_scene},
    };
    // The prefix keeps names unique, as GoogleTest requires: a shared scene called "masks" would
    // become "lottie_masks" beside the local one.
    for ( const auto& scene : io::lottie::test::scenes() )
        all.push_back({"lottie_" + scene.name, scene.build});
    return all;
}

class SvgStreamedScenes : public testing::TestWithParam<Case>
{};

TEST_P(SvgStreamedScenes, TextIsThatOfTheWholeTree)
{
    SceneDocument s;
    GetParam().build(s);
    expect_streamed_text_of_tree(s.comp);
}

TEST_P(SvgStreamedScenes, DrawableTextIsThatOfTheWholeTree)
{
    SceneDocument s;
    GetParam().build(s);
    expect_drawable_text_of_tree(s.comp);
}

INSTANTIATE_TEST_SUITE_P(Built, SvgStreamedScenes, testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

/// The real SVG files the other tests read, and the real Lottie files set-up fetches.
std::vector<std::string> real_files()
{
    std::vector<std::string> files;
    // A folder that does not exist yields no entries and so adds no tests. Names are sorted to
    // keep the order stable, and files starting with "package" are passed over.
    auto add_folder = [&files](const QDir& dir, const QString& pattern) {
        for ( const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name) )
            if ( !name.startsWith(QLatin1String("package")) )
                files.push_back(dir.filePath(name).toStdString());
    };
    add_folder(svg_test::suite_dir(), QStringLiteral("*.svg"));
    add_folder(QDir(QStringLiteral(KV_SOURCE_DIR "/editor/core/io/svg/tests/data/spinners")),
               QStringLiteral("*.svg"));
    for ( const char* folder : {"lottie-real", "lottie-icons", "lottie-examples", "lottie-peers"} )
        add_folder(QDir(QStringLiteral(KV_BINARY_DIR "/_deps/") + QLatin1String(folder)),
                   QStringLiteral("*.json"));
    return files;
}

class SvgStreamedRealFiles : public testing::TestWithParam<std::string>
{};

TEST_P(SvgStreamedRealFiles, TextIsThatOfTheWholeTree)
{
    const QString path = QString::fromStdString(GetParam());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::unique_ptr<Document> document;
    if ( path.endsWith(QLatin1String(".json")) )
        document = io::lottie::test::import_lottie(file.readAll(), nullptr,
                                                   QFileInfo(path).absolutePath());
    else
        document = svg_test::import_svg(file.readAll(), QFileInfo(path).fileName()).document;
    // Ends the test on a failed import or a document without compositions, before values[0] is
    // read. Only the first composition is compared.
    ASSERT_TRUE(document && !document->assets()->compositions()->values.empty());
    expect_streamed_text_of_tree(document->assets()->compositions()->values[0]);
    expect_drawable_text_of_tree(document->assets()->compositions()->values[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SvgStreamedRealFiles, testing::ValuesIn(real_files()), [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so "a-b.min.json" becomes
        // "a_b_min". The cast matters because isalnum is undefined for negative char values.
        std::string name =
            QFileInfo(QString::fromStdString(info.param)).completeBaseName().toStdString();
        for ( char& c : name )
            if ( !std::isalnum(static_cast<unsigned char>(c)) )
                c = '_';
        return name;
    });

/// Takes writes of at most limit bytes in all, and records the size of each.
class RecordingDevice : public QIODevice
{
public:
    // A negative limit means no limit. The device opens itself, so it can be handed to a renderer
    // straight away.
    explicit RecordingDevice(qint64 limit = -1) : limit(limit) { open(QIODevice::WriteOnly); }

    std::vector<qint64> writes;
    qint64 total = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        // A write that would pass the limit is refused whole, not cut short: with a limit of 100
        // and 60 taken, 40 more bytes fit and 41 return -1. A refused write is neither recorded
        // nor added to total.
        if ( limit >= 0 && total + size > limit )
            return -1;
        writes.push_back(size);
        total += size;
        return size;
    }

private:
    qint64 limit;
};

} // namespace

// The text of thousands of shapes reaches the device a piece at a time while they are
// converted, never the whole document at once; a device that stops taking it fails the write.
TEST(SvgStreamed, TextReachesTheDeviceInPiecesAndAFullDeviceFailsIt)
{
    SceneDocument s;
    auto layer = s.add_layer(s.comp->shapes);
    // Lays the shapes out in rows of 200, so shape 401 lands at 1, 2. The count must stay high
    // enough for the text to pass the 4 MiB expected below, about 350 bytes a shape.
    for ( int i = 0; i < 12000; i++ )
        filled_rect(s, layer->shapes, {double(i % 200), double(i / 200)});

    RecordingDevice device;
    io::svg::SvgRenderer renderer(io::svg::Smil, io::svg::Ignore);
    ASSERT_TRUE(renderer.write_main(s.comp, &device, true));
    EXPECT_GT(device.total, 4 << 20);
    EXPECT_GT(device.writes.size(), 3u);
    EXPECT_LT(*std::max_element(device.writes.begin(), device.writes.end()), 2 << 20);

    // The limit of 1 MiB is well under the size the same scene has just been shown to need, so the
    // device must refuse at some point and write_main has to report it.
    RecordingDevice full(1 << 20);
    io::svg::SvgRenderer refused(io::svg::Smil, io::svg::Ignore);
    EXPECT_FALSE(refused.write_main(s.comp, &full, true));
}
