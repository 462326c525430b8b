// The parser's reading of property trees, and how the formats report broken projects.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "aep_fixture.hpp"
#include "editor/core/io/aep/aep_parser.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"

using namespace kelvane;
using namespace kelvane::io::aep;
namespace fx = aep_fixture;

namespace {

/// Parses property entries as the group of a layer starting at frame 5 in a composition
/// of two ticks per frame.
struct ParsedGroup
{
    // The buffer keeps a pointer to this array, so it is declared first and destroyed after the
    // buffer.
    QByteArray bytes;
    QBuffer buffer;
    RiffChunk root;
    Composition comp;
    Layer layer;
    PropertyGroup group;
    // Texts of every severity reported while parsing, in order; tests compare the whole list, so
    // an unexpected message fails them too.
    QStringList messages;

    // Writes the nodes out and reads them back, so the parser works on a tree that came through
    // read_riff. The extra nodes are appended after the named entries just as they are, which lets
    // a test add children that have no name or do not belong there.
    explicit ParsedGroup(std::vector<fx::Entry> entries, std::vector<fx::Node> extra = {})
    {
        fx::Node tdgp = fx::group(std::move(entries));
        for ( auto& node : extra )
            tdgp.children.push_back(std::move(node));
        bytes = fx::write(fx::project({tdgp}), fx::Form::Rifx);
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        root = read_riff(buffer);
        comp.time_scale = 2;
        layer.start_time = 5;
        // The format comes from the registry and is the same object for every test that asks for
        // this slug.
        io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("aep"));
        QObject::connect(format, &io::ImportExport::message, format,
                         [this](const QString& text, app::log::Severity) { messages << text; });
        AepParser parser(format);
        // Goes straight to the group inside the project folder. There is no composition or layer
        // around it in the file, so the context passes the two members set up above, whose time
        // scale and start time the keyframe times depend on.
        parser.parse_property_group(root.child("Fold")->child("tdgp"), group, {&comp, &layer});
        // The format outlives this object and the handler captures this, so a connection left
        // behind would write into a destroyed list at the next message.
        format->disconnect(format, &io::ImportExport::message, format, nullptr);
    }

    // The cast is unchecked, so use it just for names that were parsed as a plain Property. For an
    // unknown name the group returns a bare PropertyBase, which must not be read through this.
    const Property& property(const char* name) const
    {
        return static_cast<const Property&>(group[QString::fromLatin1(name)]);
    }
};

fx::Entry entry(const char* name, fx::Node node)
{
    return {QString::fromLatin1(name), std::move(node)};
}

} // namespace

TEST(AepParser, StaticValues)
{
    fx::Node both = fx::value({1, 2}, fx::Kind::Position);
    both.children[1].data.u32(56, 1); // also flagged as a colour: position wins
    // Without a flag, the number of components picks the type: one gives a double, two a QPointF,
    // three a QVector3D, and none leaves the value empty. The kind flags override this for colours
    // and positions.
    ParsedGroup parsed({entry("colour", fx::value({0, 255, 128, 64}, fx::Kind::Color)),
                        entry("too bright", fx::value({255, 256, 0, 0}, fx::Kind::Color)),
                        entry("pair", fx::value({3, 4})), entry("none", fx::value({})),
                        entry("one", fx::value({-2})), entry("triple", fx::value({1, 2, 3})),
                        entry("both", both)});
    // Colour components are stored alpha first on a scale of 0 to 255: {0, 255, 128, 64} is alpha
    // 0, red 255, green 128, blue 64, while QColor takes alpha last.
    EXPECT_EQ(std::get<QColor>(parsed.property("colour").value), QColor(255, 128, 64, 0));
    // A component of 256 is out of range and makes the whole colour invalid; it is not clamped to
    // 255.
    EXPECT_FALSE(std::get<QColor>(parsed.property("too bright").value).isValid());
    EXPECT_EQ(std::get<QPointF>(parsed.property("pair").value), QPointF(3, 4));
    EXPECT_TRUE(parsed.property("none").value.empty());
    EXPECT_EQ(std::get<double>(parsed.property("one").value), -2);
    EXPECT_EQ(std::get<QVector3D>(parsed.property("triple").value), QVector3D(1, 2, 3));
    EXPECT_EQ(parsed.property("both").kind, ValueKind::Position);
    // Neither the bright colour nor the empty value counts as worth a message.
    EXPECT_TRUE(parsed.messages.isEmpty());
}

TEST(AepParser, Keyframes)
{
    // Times are in ticks. Keys a and b set no influence, p is a position with both tangents, and q
    // is a position with a single coordinate.
    fx::Key a{.time = 30, .value = {7}, .transition = 1};
    fx::Key b{.time = 40, .value = {9}, .transition = 3};
    fx::Key p{.time = 0, .value = {1, 2}, .in_tangent = {3, 4}, .out_tangent = {5, 6}};
    fx::Key q{.time = 0, .value = {1}, .in_tangent = {3, 4}};
    fx::Key c{.time = 2, .value = {255, 10, 20, 30}};
    ParsedGroup parsed({entry("number", fx::keyframes({a, b}, 1)),
                        entry("position", fx::keyframes({p}, 2, fx::Kind::Position)),
                        entry("line", fx::keyframes({q}, 1, fx::Kind::Position)),
                        entry("colour", fx::keyframes({c}, 4, fx::Kind::Color))});
    const Property& number = parsed.property("number");
    // Stops the test here if a key is missing, since the lines below index both.
    ASSERT_EQ(number.keyframes.size(), 2u);
    EXPECT_TRUE(number.animated);
    // 30 ticks at two ticks a frame, after a start at frame 5.
    EXPECT_EQ(number.keyframes[0].time, 20);
    // The transition number is passed on as stored.
    EXPECT_EQ(number.keyframes[1].transition_type, 3);
    EXPECT_EQ(std::get<double>(number.keyframes[0].value), 7);
    ASSERT_EQ(number.keyframes[0].out_influence.size(), 1u);
    // The key names no influence of its own, so one third is the default. It has no exact double
    // value, hence the tolerance.
    EXPECT_NEAR(number.keyframes[0].out_influence[0], 1 / 3.0, 1e-12);
    const Keyframe& position = parsed.property("position").keyframes.at(0);
    EXPECT_EQ(std::get<QPointF>(position.value), QPointF(1, 2));
    EXPECT_EQ(position.in_tangent, QPointF(3, 4));
    EXPECT_EQ(position.out_tangent, QPointF(5, 6));
    // Tangents need two coordinates. Key q sets (3, 4) but has one coordinate, so the tangent
    // stays at the default (0, 0).
    EXPECT_EQ(parsed.property("line").keyframes.at(0).in_tangent, QPointF());
    // Alpha comes first in keyframes as well: {255, 10, 20, 30} is an opaque colour, equal to
    // QColor(10, 20, 30).
    EXPECT_EQ(std::get<QColor>(parsed.property("colour").keyframes.at(0).value),
              QColor(10, 20, 30));
}

// Walks a group in which one entry is usable and the others are either passed over in silence or
// reported, without ending the walk.
TEST(AepParser, GroupWalk)
{
    // A group whose stored name is this text counts as unnamed, so the name comes out empty.
    QByteArray placeholder = "-_0_/-";
    // The overlay list and the value without a name in front of it produce no message. The chunk
    // "abcd" is reported as unknown. The last two nodes name a mask and give its header but no
    // property group after it, which is reported as well. The raw name has 12 bytes: 11 letters
    // and spaces plus its closing zero.
    ParsedGroup parsed({entry("overlay", fx::list("OvG2", {})),
                        entry("odd", fx::data("abcd", fx::Record(2))),
                        entry("kept", fx::value({1}))},
                       {fx::value({5}), fx::named("tdsn", QString::fromLatin1(placeholder)),
                        fx::data("tdmn", fx::Record::raw(QByteArray("lonely mask\0", 12))),
                        fx::data("mkif", fx::Record(8))});
    // Of all the nodes above, "kept" alone becomes a property.
    ASSERT_EQ(parsed.group.properties.size(), 1u);
    EXPECT_EQ(parsed.group.properties[0].match_name, QStringLiteral("kept"));
    EXPECT_TRUE(parsed.group.name.isEmpty());
    EXPECT_EQ(parsed.messages, (QStringList{QStringLiteral("Unknown property type: abcd"),
                                            QStringLiteral("Missing mask properties")}));
    // Looking up a missing name returns an empty base object instead of failing, so lookups can be
    // chained and looped over without a check at each level.
    EXPECT_EQ(parsed.group["missing"].class_type(), PropertyBase::PropertyBaseType);
    EXPECT_EQ(parsed.group["missing"].begin(), parsed.group["missing"].end());
}

TEST(AepParser, TextDocument)
{
    // The text is plain COS. The font name sits under /0 and the string under /1, followed by one
    // run: the inner [3] is its value and the 5 beside it its length, which covers the five
    // letters of "Hello".
    QByteArray good = "/0 << /1 [[[[[(Arial)]]]]] >> /1 << /1 [[[(Hello) 0 0 0 0 [[[[[0 0 0 0 0 "
                      "[3]]] 5]]] [[]]]]] >>";
    // A static document's value record is too short for a number: its kind says to look
    // for the document elsewhere.
    ParsedGroup parsed(
        {entry("good", fx::text_document(good, 4)), entry("bad", fx::text_document("(x"))});
    // Checked before the cast below, which does not verify the type itself.
    ASSERT_EQ(parsed.group["good"].class_type(), PropertyBase::TextProperty);
    const auto& text = static_cast<const TextProperty&>(parsed.group["good"]);
    EXPECT_EQ(text.fonts, std::vector<QString>{QStringLiteral("Arial")});
    const auto& document = std::get<TextDocument>(text.documents.value);
    EXPECT_EQ(document.text, QStringLiteral("Hello"));
    ASSERT_EQ(document.index_runs.size(), 1u);
    EXPECT_EQ(document.index_runs[0].value, 3);
    EXPECT_EQ(document.index_runs[0].length, 5);
    // The broken document is dropped instead of being kept empty. get_pair tells this apart by
    // returning null, where operator[] would hand out an empty base object.
    EXPECT_EQ(parsed.group.get_pair(QStringLiteral("bad")), nullptr);
    // The message of the CosError is appended to the parser's own prefix, so the cause stays
    // visible.
    EXPECT_EQ(parsed.messages,
              QStringList{QStringLiteral("Invalid text document: Unterminated String")});
}

namespace {

// The outcome of a complete import through a registered format, with errors kept and milder
// messages dropped.
struct Opened
{
    bool ok = false;
    QStringList errors;
    // Held by pointer so that the document stays at one address when the result is returned, and
    // lives as long as the test follows pointers into it.
    std::unique_ptr<model::Document> document = std::make_unique<model::Document>();
};

// Runs the whole path from bytes to document: reading the container or XML, parsing, then loading.
// The slug picks the format, and nothing checks that the bytes match it, which the tests use on
// purpose.
Opened open(const QByteArray& bytes, const char* slug)
{
    Opened opened;
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QString::fromLatin1(slug));
    QObject::connect(format, &io::ImportExport::message, format,
                     [&opened](const QString& text, app::log::Severity severity) {
                         if ( severity == app::log::Error )
                             opened.errors << text;
                     });
    // QBuffer needs a pointer to an array it may change, so the constant input is copied first.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    opened.ok = format->open(buffer, QStringLiteral("p.aep"), opened.document.get(), {});
    // The handler refers to a local variable of this call, so it has to be gone before the
    // function returns.
    format->disconnect(format, &io::ImportExport::message, format, nullptr);
    return opened;
}

} // namespace

TEST(AepFormats, RegisteredImportOnly)
{
    auto* aep = io::IoRegistry::instance().from_slug(QStringLiteral("aep"));
    auto* aepx = io::IoRegistry::instance().from_slug(QStringLiteral("aepx"));
    ASSERT_NE(aep, nullptr);
    ASSERT_NE(aepx, nullptr);
    EXPECT_EQ(aep->name(), QStringLiteral("Adobe After Effects Project"));
    EXPECT_EQ(aepx->extensions(), QStringList{QStringLiteral("aepx")});
    EXPECT_TRUE(aep->can_open());
    EXPECT_FALSE(aepx->can_save());
    // Returns the very object found by slug, so the file name lookup and the slug lookup share one
    // instance per format.
    EXPECT_EQ(
        io::IoRegistry::instance().from_filename(QStringLiteral("a.aep"), io::ImportExport::Import),
        aep);
}

TEST(AepFormats, BrokenProjectsAreErrors)
{
    // A small valid project, one composition with one layer. Most cases below damage a single spot
    // in its written form.
    fx::Node good = fx::project({fx::comp_item({}, {fx::layer({}, {})})});
    QByteArray rifx = fx::write(good, fx::Form::Rifx);
    QByteArray wrong_form = rifx;
    // In a RIFF container the form type follows the four-byte magic and the four-byte size, so it
    // starts at offset 8.
    wrong_form.replace(8, 4, "WAVE");
    QByteArray short_cdta = rifx;
    // The four bytes after a chunk's name are its size, big-endian in RIFX. The chunk now claims 4
    // bytes, too few for the fields of a composition header.
    short_cdta.replace(short_cdta.indexOf("cdta") + 4, 4, QByteArray::fromHex("00000004"));
    fx::Node no_fold;
    // The container is valid, but its root has no project folder as a child.
    no_fold.name = "Egg!";
    QByteArray xml = fx::write(good, fx::Form::Aepx);
    QByteArray short_xml = xml;
    // The search text is 13 characters long, so the cut starts at the first hex digit. Removing 40
    // digits takes away 20 bytes and leaves the XML well formed, so the failure comes from the
    // data and not from the XML reader.
    short_xml.replace(short_xml.indexOf("<cdta bdata=\"") + 13, 40, "");
    // The gradient's XML is well formed but empty. Reading it asks an absent value for its
    // contents, and that error fails the whole file, unlike property data that is too short, which
    // costs that property alone.
    fx::Node bad_gradient = fx::project({fx::comp_item(
        {},
        {fx::layer({}, {{QStringLiteral("g"), fx::gradient(QStringLiteral("<prop.map/>"))}})})});

    // One damaged input, the format to open it with and the one error expected; the first field
    // names the case in failure output.
    struct Case
    {
        const char* what;
        QByteArray bytes;
        const char* slug;
        QString error;
    };
    std::vector<Case> cases{
        {"other container", wrong_form, "aep",
         QStringLiteral("Could not load file: Not an AEP file")},
        {"no magic", "hello", "aep", QStringLiteral("Could not load file: Unknown format hell")},
        {"no project folder", fx::write(no_fold, fx::Form::Rifx), "aep",
         QStringLiteral("Could not load file: Missing project folder")},
        {"header too short for its fields", short_cdta, "aep",
         QStringLiteral("Could not load file: Not enough data")},
        {"bad gradient data", fx::write(bad_gradient, fx::Form::Riff), "aep",
         QStringLiteral("Could not load file: Invalid COS value type")},
        {"not xml", "<<<", "aepx", QStringLiteral("Could not load file: Not an AEP file")},
        {"other document element", "<Project/>", "aepx",
         QStringLiteral("Could not load file: Not an AEP file")},
        {"hexadecimal data too short", short_xml, "aepx",
         QStringLiteral("Could not load file: Not enough data")},
    };
    for ( const Case& c : cases )
    {
        Opened opened = open(c.bytes, c.slug);
        EXPECT_FALSE(opened.ok) << c.what;
        // Comparing the full list also makes sure that a failure is reported once and not again by
        // an outer level.
        EXPECT_EQ(opened.errors, QStringList{c.error}) << c.what;
    }
    // The undamaged project opens in both forms, so the failures above are due to the damage.
    EXPECT_TRUE(open(rifx, "aep").ok);
    EXPECT_TRUE(open(xml, "aepx").ok);
}

TEST(AepLoader, LayersAndCompositions)
{
    // An out point of 0xffff is not used as the last frame; the end of 30 is, as checked below.
    fx::CompHeader comp{.id = 1,
                        .width = 64,
                        .height = 48,
                        .fps = 0,
                        .time_scale = 0,
                        .out = 0xffff,
                        .end = 30,
                        .label = 40};
    // Layer A refers to C, which comes later in the list, so parents can be linked only once the
    // layers exist. C names a parent, 77, that does not exist. B has the solid as its source but
    // also bit 15, which marks it as a null layer, and bit 17 on C turns off its rendering.
    fx::Node project = fx::project(
        {fx::comp_item(
             comp,
             {
                 fx::layer({.id = 1, .name = QStringLiteral("A"), .parent = 3, .label = 2}, {}),
                 fx::layer({.id = 2, .name = QStringLiteral("B"), .source = 9, .flags = 1u << 15},
                           {}),
                 fx::layer({.id = 3, .name = QStringLiteral("C"), .parent = 77, .flags = 1u << 17},
                           {}),
             }),
         fx::solid_item(9, QStringLiteral("S"), 10, 10, Qt::red)});
    // The binary and the XML form must load to the same document.
    for ( fx::Form form : {fx::Form::Riff, fx::Form::Aepx} )
    {
        Opened opened = open(fx::write(project, form), form == fx::Form::Aepx ? "aepx" : "aep");
        ASSERT_TRUE(opened.ok);
        model::Composition* main = opened.document->assets()->compositions()->values[0];
        // A frame rate of 0 keeps the default; a time scale of 0 reads ticks as frames.
        EXPECT_EQ(main->fps.get(), 60);
        EXPECT_EQ(main->animation->last_frame.get(), 30);
        // Label 40 has no colour of its own and gives a fully transparent one, while label 2 on
        // layer A gives a solid colour.
        EXPECT_EQ(main->group_color.get().alpha(), 0);
        ASSERT_EQ(main->shapes.size(), 3);
        // The document stores layers in the opposite order to the project: A comes first in the
        // file and last in the list.
        auto* a = qobject_cast<model::Layer*>(main->shapes[2]);
        auto* b = qobject_cast<model::Layer*>(main->shapes[1]);
        auto* c = qobject_cast<model::Layer*>(main->shapes[0]);
        EXPECT_EQ(a->name.get(), QStringLiteral("A"));
        // The link to a later layer is resolved.
        EXPECT_EQ(a->parent.get(), c);
        // An unknown parent id leaves the layer without a parent and does not fail the load.
        EXPECT_EQ(c->parent.get(), nullptr);
        EXPECT_EQ(a->group_color.get(), QColor::fromRgba(0xffe2d759));
        EXPECT_FALSE(c->render.get());
        // A null layer keeps no content and the default anchor.
        EXPECT_EQ(b->shapes.size(), 0);
        EXPECT_EQ(b->transform->anchor_point.get(), QPointF());
        // A has no transform properties, so it is placed at the centre of the composition: half of
        // 64 by 48 is (32, 24).
        EXPECT_EQ(a->transform->position.get(), QPointF(32, 24));
    }
}

// Fuzzing seeds and every input the fuzzer ever stopped on: each opens or fails with an
// error, never crashes (the sanitizer build also catches undefined conversions of values).
TEST(AepFormats, FuzzInputsOpenOrFail)
{
    QDir dir(QStringLiteral(KV_TEST_DATA_DIR "/fuzz"));
    const QStringList files = dir.entryList(QDir::Files);
    // With an empty or missing folder the loop would run zero times and the test would pass
    // without testing anything.
    ASSERT_FALSE(files.isEmpty());
    for ( const QString& name : files )
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // Each input goes through both readers whatever its real form, so the XML reader also sees
        // binary data and the other way round.
        for ( const char* slug : {"aep", "aepx"} )
        {
            Opened opened = open(bytes, slug);
            // A failed open says why; an open that succeeds may only have refused single values.
            if ( !opened.ok )
            {
                EXPECT_FALSE(opened.errors.isEmpty()) << name.toStdString() << " " << slug;
            }
            // Goes through the errors of a successful open; for a failed one the list is empty and
            // the check above applies instead.
            for ( const QString& error : opened.ok ? opened.errors : QStringList{} )
                EXPECT_TRUE(error.startsWith(QStringLiteral("Invalid value for ")))
                    << name.toStdString() << " " << slug << ": " << error.toStdString();
        }
        try
        {
            // The same bytes go to the COS parser directly, since few inputs would reach it
            // through a project. The result does not matter, but an exception other than CosError
            // fails the test.
            CosParser(bytes).parse();
        }
        catch ( const CosError& )
        {}
    }
}

// Parses one tree twice, with the extended switch off and on, to pin down what the normal import
// leaves out: effect definitions, the camera layer, effect parameters, markers and orientation.
TEST(AepParser, ExtendedModeReadsEffectsMarkersAndOrientation)
{
    // Match names fill 40 bytes, padded with zeros.
    auto tdmn = [](const char* name) {
        return fx::data("tdmn", fx::Record::raw(QByteArray(name).leftJustified(40, '\0')));
    };
    // Builds an 80-byte parameter record: the type in byte 15, the name from 16 and the values
    // from 56. That leaves 24 bytes for values, exactly the three doubles of the vector below.
    auto pard = [](int type, const char* name, fx::Record values) {
        fx::Record record(80);
        record.u8(15, quint32(type)).bytes(16, QByteArray(name));
        return fx::data("pard", record.bytes(56, values.encode(true)));
    };
    // Point coordinates are whole numbers in units of 1/128: 256 reads as 2 and -128 as -1. The
    // cast keeps the bit pattern of the negative number.
    fx::Record point(8);
    point.u32(0, 256).u32(4, quint32(-128));
    // Vector components are doubles that get multiplied by 512, so {1, 0.5, 0} becomes (512, 256,
    // 0).
    fx::Record vector(24);
    vector.f64s(0, {1, 0.5, 0});
    fx::Node definitions = fx::list(
        "EfdG",
        {fx::list("EfDf",
                  {tdmn("ADBE Blur"),
                   fx::list("sspc", {fx::named("fnam", QStringLiteral("Blur")),
                                     fx::list("parT", {tdmn("centre"), pard(6, "Centre", point),
                                                       tdmn("axis"), pard(16, "Axis", vector),
                                                       tdmn("other"),
                                                       pard(20, "Other", fx::Record(4))})})})});
    // The marker header holds flags in byte 4, the duration from byte 9 and the label colour in
    // byte 17. The flag value 2 sets bit 1 and nothing else.
    fx::Record nmhd(20);
    nmhd.u8(4, 2).u32(9, 42).u8(17, 3);
    fx::Record otda(24);
    otda.f64s(0, {1, 2, 3});
    fx::Node effect = fx::list("sspc", {fx::named("fnam", QStringLiteral("My blur")),
                                        fx::group({{QStringLiteral("amount"), fx::value({4})}})});
    // The property's own value is a mere placeholder of kind Custom; the marker itself is in the
    // list that follows it. The orientation below is built the same way.
    fx::Node markers =
        fx::list("mrst", {fx::value({0}, fx::Kind::Custom),
                          fx::list("mrky", {fx::list("Nmrd", {fx::utf8(QStringLiteral("cue")),
                                                              fx::data("NmHd", nmhd)})})});
    fx::Node orientation = fx::list(
        "otst", {fx::value({0}, fx::Kind::Custom), fx::list("otky", {fx::data("otda", otda)})});
    fx::Node comp = fx::comp_item({}, {fx::layer({}, {{QStringLiteral("fx"), effect},
                                                      {QStringLiteral("markers"), markers},
                                                      {QStringLiteral("turn"), orientation}})});
    // A camera layer has the shape of an ordinary layer under another chunk name, so a normal
    // layer node is renamed and added to the composition.
    fx::Node camera = fx::layer({.id = 9}, {});
    camera.name = "SecL";
    comp.children.push_back(camera);
    fx::Node root = fx::project({comp});
    // The definitions belong to the root, beside the project folder and not inside it.
    root.children.insert(root.children.begin(), definitions);

    // The tree and the parser are made anew for each mode, so nothing carries over from the first
    // pass.
    for ( bool extended : {false, true} )
    {
        // The parameter values are placed as big-endian bytes, so the file is RIFX.
        QByteArray bytes = fx::write(root, fx::Form::Rifx);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        RiffChunk tree = read_riff(buffer);
        Project project;
        AepParser parser(nullptr);
        parser.extended = extended;
        parser.parse_project(tree, project);
        ASSERT_EQ(project.compositions.size(), 1u);
        Composition* parsed = project.compositions[0];
        const Layer& layer = *parsed->layers.at(0);
        if ( !extended )
        {
            // Definitions are skipped altogether in normal mode, and so is the camera.
            EXPECT_TRUE(project.effects.empty());
            EXPECT_EQ(parsed->camera_layer, nullptr);
            // The effect keeps its name alone, so that the loader can tell it is left out.
            ASSERT_EQ(layer.properties.properties.size(), 1u);
            ASSERT_EQ(layer.properties["fx"].class_type(), PropertyBase::EffectInstance);
            const auto& bare = static_cast<const EffectInstance&>(layer.properties["fx"]);
            EXPECT_EQ(bare.name, QStringLiteral("My blur"));
            EXPECT_TRUE(bare.parameters.properties.empty());
            continue;
        }
        const EffectDefinition& blur = project.effects.at(QStringLiteral("ADBE Blur"));
        EXPECT_EQ(blur.name, QStringLiteral("Blur"));
        // The order list keeps the sequence of the file, while the parameters themselves are
        // looked up by match name.
        ASSERT_EQ(blur.parameter_order.size(), 3u);
        EXPECT_EQ(blur.parameter_order[0]->name, QStringLiteral("Centre"));
        EXPECT_EQ(std::get<QPointF>(blur.parameters.at(QStringLiteral("centre")).second_value),
                  QPointF(2, -1));
        EXPECT_EQ(std::get<QVector3D>(blur.parameters.at(QStringLiteral("axis")).second_value),
                  QVector3D(512, 256, 0));
        // Four zero bytes read as a colour with every channel at 0, including alpha. Here the
        // first value is checked, where the point and the vector are checked through the second.
        EXPECT_EQ(std::get<QColor>(blur.parameters.at(QStringLiteral("other")).first_value),
                  QColor::fromRgba(0));
        ASSERT_NE(parsed->camera_layer, nullptr);
        EXPECT_EQ(parsed->camera_layer->id, 9u);

        ASSERT_EQ(layer.properties["fx"].class_type(), PropertyBase::EffectInstance);
        const auto& instance = static_cast<const EffectInstance&>(layer.properties["fx"]);
        EXPECT_EQ(instance.name, QStringLiteral("My blur"));
        // In extended mode the effect's group is read too, so its one parameter is present.
        EXPECT_EQ(instance.parameters.properties.size(), 1u);
        // The marker is stored as the value of an ordinary property, so std::get throws if the
        // parser had left the placeholder there.
        const auto& marker =
            std::get<Marker>(static_cast<const Property&>(layer.properties["markers"]).value);
        EXPECT_EQ(marker.name, QStringLiteral("cue"));
        EXPECT_EQ(marker.duration, 42);
        EXPECT_EQ(marker.label_color, 3);
        EXPECT_TRUE(marker.flag_bit1);
        EXPECT_EQ(std::get<QVector3D>(static_cast<const Property&>(layer.properties["turn"]).value),
                  QVector3D(1, 2, 3));
    }
}

namespace {

/// Messages of every severity, for cases that check warnings too.
struct Reported
{
    bool ok = false;
    QStringList messages;
    std::unique_ptr<model::Document> document = std::make_unique<model::Document>();
};

// Same path as open(), but warnings are kept as well, and the format is always the binary one.
Reported open_all(const QByteArray& bytes)
{
    Reported reported;
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("aep"));
    QObject::connect(
        format, &io::ImportExport::message, format,
        [&reported](const QString& text, app::log::Severity) { reported.messages << text; });
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    reported.ok = format->open(buffer, QStringLiteral("p.aep"), reported.document.get(), {});
    format->disconnect(format, &io::ImportExport::message, format, nullptr);
    return reported;
}

// Stops after the parser, so tests can look at the parsed project before the loader turns it into
// a document. The bytes and the chunk tree are gone when this returns, so the project may not
// refer to them.
Project parse(const fx::Node& root, QStringList* messages = nullptr)
{
    QByteArray bytes = fx::write(root, fx::Form::Rifx);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    RiffChunk tree = read_riff(buffer);
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("aep"));
    QObject::connect(format, &io::ImportExport::message, format,
                     [messages](const QString& text, app::log::Severity) {
                         // Callers that do not care about messages pass no list.
                         if ( messages )
                             *messages << text;
                     });
    Project project;
    AepParser(format).parse_project(tree, project);
    format->disconnect(format, &io::ImportExport::message, format, nullptr);
    return project;
}

} // namespace

// Projects saved by After Effects have 160 bytes of layer header, later versions 164 with the
// matte layer at 160; a header without the required fields loses that layer only.
TEST(AepParser, LayerHeaderLengths)
{
    // The header length to write, whether the layer should survive, and the matte id expected from
    // it.
    struct Case
    {
        int length;
        bool read;
        quint32 matte;
    };
    // The matte field takes bytes 160 to 163, so a header of 160 bytes gives 0 even though the
    // layer asks for 7. At 136 bytes the required fields just fit; at 120 they do not.
    for ( const Case& c :
          {Case{160, true, 0}, Case{164, true, 7}, Case{136, true, 0}, Case{120, false, 0}} )
    {
        SCOPED_TRACE(c.length);
        fx::LayerHeader header{.id = 4,
                               .name = QStringLiteral("L"),
                               .parent = 2,
                               .header_length = c.length,
                               .matte = 7};
        QStringList messages;
        // The second layer has a normal header and shows that reading goes on after a layer is
        // lost.
        Project project = parse(
            fx::project({fx::comp_item({}, {fx::layer(header, {}), fx::layer({.id = 5}, {})})}),
            &messages);
        ASSERT_EQ(project.compositions.size(), 1u);
        const auto& layers = project.compositions[0]->layers;
        ASSERT_EQ(layers.size(), 2u);
        ASSERT_NE(layers[1], nullptr);
        EXPECT_EQ(layers[1]->id, 5u);
        if ( !c.read )
        {
            // A skipped layer leaves a null entry, so the others keep their positions. Code that
            // walks the list has to check for null.
            EXPECT_EQ(layers[0], nullptr);
            EXPECT_EQ(messages,
                      QStringList{QStringLiteral(
                          "Layer \"L\" skipped: its header has 120 bytes, 136 are needed")});
            continue;
        }
        ASSERT_NE(layers[0], nullptr);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_EQ(layers[0]->id, 4u);
        EXPECT_EQ(layers[0]->parent_id, 2u);
        EXPECT_EQ(layers[0]->matte_id, c.matte);
    }
}

// Data that runs past its chunk loses the property or layer that holds it, named in a
// warning; the rest of the project is imported.
TEST(AepParser, ShortPropertyDataSkipsThatProperty)
{
    fx::Node text = fx::text_document("/0 << /1 [[[[[(Arial)]]]]] >> /1 << /1 [[[(Hello) 0 0 0 0 "
                                      "[[[[[0 0 0 0 0 [3]]] 5]]] [[]]]]] >>");
    // The keyframe list claims items larger than the keyframes hold: each read runs past it.
    fx::Node keys = fx::keyframes({{.time = 0, .value = {1}}, {.time = 10, .value = {2}}}, 1);
    fx::Node& lhd3 = keys.children.at(2).children.at(0);
    lhd3.data.u16(18, 20);
    // Forty bytes shared by two keys leave 20 each, the number written above, and reading a key
    // runs out of data.
    keys.children.at(2).children.at(1).data = fx::Record(40);
    // A text document whose property header is cut short.
    text.children.at(1).children.at(1).data = fx::Record(40);
    // In both layers the damaged property has an intact opacity near it: in the first layer
    // outside the damaged group, in the second inside the same group.
    fx::Node comp = fx::comp_item(
        {}, {
                fx::layer({.id = 1, .name = QStringLiteral("Title"), .type = 3},
                          {{QStringLiteral("ADBE Text Properties"),
                            fx::group({{QStringLiteral("ADBE Text Document"), text}})},
                           {QStringLiteral("ADBE Opacity"), fx::value({50})}}),
                fx::layer({.id = 2, .name = QStringLiteral("Moving")},
                          {{QStringLiteral("ADBE Transform Group"),
                            fx::group({{QStringLiteral("ADBE Rotate Z"), keys},
                                       {QStringLiteral("ADBE Opacity"), fx::value({25})}})}}),
            });
    QStringList messages;
    Project project = parse(fx::project({comp}), &messages);
    // One warning per lost property, named by match name and in file order; the groups around them
    // are not reported.
    EXPECT_EQ(
        messages,
        (QStringList{QStringLiteral("Property \"ADBE Text Document\" skipped: Not enough data"),
                     QStringLiteral("Property \"ADBE Rotate Z\" skipped: Not enough data")}));
    const auto& layers = project.compositions.at(0)->layers;
    ASSERT_EQ(layers.size(), 2u);
    // The text group itself is still there. The document inside it is missing, so the second
    // lookup gives the empty base object.
    EXPECT_EQ(layers[0]->properties["ADBE Text Properties"]["ADBE Text Document"].class_type(),
              PropertyBase::PropertyBaseType);
    EXPECT_EQ(
        std::get<double>(static_cast<const Property&>(layers[0]->properties["ADBE Opacity"]).value),
        50);
    const PropertyBase& transform = layers[1]->properties["ADBE Transform Group"];
    // The opacity comes after the broken rotation in the same group, so the walk continued past
    // the failure.
    EXPECT_EQ(std::get<double>(static_cast<const Property&>(transform["ADBE Opacity"]).value), 25);

    // The loader has to cope with the gaps as well: a text layer without its document and a layer
    // without its rotation still open. This run uses the little-endian form.
    Reported opened = open_all(fx::write(fx::project({comp}), fx::Form::Riff));
    EXPECT_TRUE(opened.ok) << opened.messages.join('\n').toStdString();
}

TEST(AepLoader, CompositionsWithoutIdAndProjectsWithoutAny)
{
    fx::Node zero = fx::comp_item({.id = 0, .name = QStringLiteral("Zero")}, {fx::layer({}, {})});
    fx::Node kept = fx::comp_item({.id = 3, .name = QStringLiteral("Kept")}, {fx::layer({}, {})});
    Reported both = open_all(fx::write(fx::project({zero, kept}), fx::Form::Rifx));
    EXPECT_TRUE(both.ok);
    // Looks for the one warning and does not compare the list, so other messages may appear beside
    // it.
    EXPECT_TRUE(both.messages.contains(QStringLiteral("Composition \"Zero\" skipped: its id is 0")))
        << both.messages.join('\n').toStdString();
    ASSERT_EQ(both.document->assets()->compositions()->values.size(), 1);
    EXPECT_EQ(both.document->assets()->compositions()->values[0]->name.get(),
              QStringLiteral("Kept"));

    const QString none = QStringLiteral("Could not load file: no composition in the project");
    // Two ways to end up without a composition: the sole one has id 0, or the project holds
    // nothing but a solid.
    for ( const fx::Node& project :
          {fx::project({zero}),
           fx::project({fx::solid_item(9, QStringLiteral("S"), 10, 10, Qt::red)})} )
    {
        Reported opened = open_all(fx::write(project, fx::Form::Rifx));
        EXPECT_FALSE(opened.ok);
        // The error stands alone. When the composition with id 0 is the only one, its own skip
        // warning is not reported in addition.
        EXPECT_EQ(opened.messages, QStringList{none});
    }
}

// The fixture writer refuses a field outside its record instead of writing past it.
TEST(AepFixture, FieldsStayInsideTheirRecord)
{
    // Passing true writes big-endian, so the number 1 ends up in the last byte.
    EXPECT_EQ(fx::Record(4).u32(0, 1).encode(true), QByteArray::fromHex("00000001"));
    // A two-byte field at offset 3 would need bytes 3 and 4, one past the end of a record of four.
    EXPECT_THROW(fx::Record(4).u16(3, 1).encode(true), std::logic_error);
    EXPECT_THROW(fx::Record(2).bytes(0, "abc").encode(false), std::logic_error);
}
