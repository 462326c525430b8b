/*
 * Imports small Lottie texts and checks the document made from them together with the messages
 * given on the way. shape_file() wraps a list of shapes in a one-layer file, and first_layer() and
 * shape_at() reach the result; layers and shapes come out in the reverse of the file's order, so
 * index 0 is the file's last. Later parts open inputs of extreme size or wrong type, replay saved
 * fuzzer inputs, and import the same text twice, in pieces and as one tree, to compare messages
 * and exports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGradientStops>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "editor/core/io/lottie/json_pieces.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "lottie_fixture.hpp"

using namespace kelvane;
using namespace kelvane::io::lottie;
using namespace kelvane::io::lottie::test;

namespace {

/// A file of one shape layer holding the given shapes.
QByteArray shape_file(const QByteArray& shapes, const QByteArray& version = "5.7.1")
{
    // The shapes come as the text of a whole JSON array, brackets included. The version is a
    // parameter because colours and the closed flag of a path are read differently in older files.
    return "{\"v\":\"" + version +
           "\",\"ip\":0,\"op\":60,\"fr\":30,\"w\":100,\"h\":100,\"layers\":[{\"ty\":4,\"ind\":1,"
           "\"nm\":\"L\",\"ks\":{},\"shapes\":" +
           shapes + "}]}";
}

// Takes the last layer of the file, which is the only one in a shape_file(). The result is null
// when that element is not a plain layer, for instance a precomposition placed directly.
model::Layer* first_layer(model::Document* document)
{
    return qobject_cast<model::Layer*>(main_comp(document)->shapes[0]);
}

// The index counts from the end of the file's list: for a rectangle followed by a fill, 0 is the
// fill and 1 the rectangle. Another class at that index gives null, hence the assertions on the
// pointers before they are used.
template <class T>
T* shape_at(model::Document* document, int index)
{
    return qobject_cast<T*>(first_layer(document)->shapes[index]);
}

TEST(LottieImport, RejectsWhatIsNotAnObject)
{
    QStringList messages;
    import_lottie("{nope", &messages);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("E: Could not parse JSON: "));
    messages.clear();
    auto document = import_lottie("[1]", &messages);
    EXPECT_EQ(messages, QStringList({"E: No JSON object found"}));
    // A refused root still returns a document, just one without a composition, so a null
    // main_comp() is how a caller tells that nothing was read.
    EXPECT_EQ(main_comp(document.get()), nullptr);
    LottieFormat format;
    model::Document doc;
    EXPECT_FALSE(format.load_json("[]", &doc));
    // Missing keys are no error: an object with nothing in it loads, while an array is refused
    // even when it is empty.
    EXPECT_TRUE(format.load_json("{}", &doc));
}

TEST(LottieImport, CompositionSettingsAndMeta)
{
    auto document =
        import_lottie(R"({"v":"5.7.1","nm":"Main","ip":5,"op":90,"fr":25,"w":320,"h":240,
        "meta":{"a":"Ann","d":"About","k":["a",1]},"layers":[]})");
    model::Composition* comp = main_comp(document.get());
    EXPECT_EQ(comp->name.get(), "Main");
    EXPECT_EQ(comp->fps.get(), 25);
    EXPECT_EQ(comp->width.get(), 320);
    EXPECT_EQ(comp->animation->first_frame.get(), 5);
    EXPECT_EQ(comp->animation->last_frame.get(), 90);
    EXPECT_EQ(document->info().author, "Ann");
    // The second keyword is the number 1. It keeps its place in the list as an empty text and is
    // not dropped or converted to "1".
    EXPECT_EQ(document->info().keywords, QStringList({"a", ""}));
}

TEST(LottieImport, LayerMessages)
{
    // Collects the messages of six layers with one fault apiece. The type "4" of the first is text
    // and not a number, so no layer is made, and the child naming it gets another message than the
    // orphan, whose parent 9 is nowhere in the file.
    QStringList messages;
    auto document = import_lottie(R"({"op":60,"layers":[
        {"ty":"4","ind":3,"nm":"Bad"},
        {"ty":4,"ind":4,"nm":"Child","parent":3,"ks":{}},
        {"ty":4,"ind":5,"nm":"Orphan","parent":9,"ks":{}},
        {"ty":6,"ind":6,"nm":"Sound","ks":{}},
        {"ty":12,"ind":7,"nm":"Odd","ks":{}},
        {"ty":3,"ind":8,"nm":"Name","ks":{},"xyz":1}]})",
                                  &messages);
    EXPECT_EQ(messages, QStringList({
                            "W: Bad: Missing layer type for 3",
                            "W: Child: Cannot use 3 as parent as it couldn't be loaded",
                            "W: Orphan: Invalid parent layer 9",
                            "W: Sound: Unsupported layer of type Audio",
                            "W: Odd: Unsupported layer of type 12",
                            "I: Unknown field Name.xyz",
                        }))
        << messages.join('\n').toStdString();
    // Five layers were made; the file's first is the model's last.
    model::Composition* comp = main_comp(document.get());
    // The unsupported types 6 and 12 still give a layer each, which keeps their place in the
    // stack. Only the layer without a usable type is missing: 6 - 1 = 5.
    ASSERT_EQ(comp->shapes.size(), 5);
    EXPECT_EQ(comp->shapes[0]->name.get(), "Name");
    EXPECT_EQ(comp->shapes[4]->name.get(), "Child");
}

TEST(LottieImport, UnknownFieldsAreToldOncePerObjectInNameOrder)
{
    // Names beyond ASCII sort by their UTF-16 text, where a character above U+FFFF comes
    // before U+FF01; "shapes" is known to a shape layer alone, and a key read by two
    // tables of a class is still known.
    QStringList messages;
    import_lottie(R"({"op":60,"layers":[
        {"ty":3,"ind":1,"nm":"Null","ks":{"a":{"a":0,"k":[0,0]},"kz":1},"zz":1,"ab":2,
         "shapes":[],"！":3,"😀":4,"ip":0,"op":60},
        {"ty":4,"ind":2,"nm":"Shapes","ks":{},"shapes":[
            {"ty":"fl","nm":"F","c":{"a":0,"k":[1,0,0]},"q":1},
            {"ty":"gr","nm":"G","it":[{"ty":"rc","nm":"R","w":1},
                                      {"ty":"tr","nm":"T","zz":0}]}]}]})",
                  &messages);
    // The transform's unknown "kz" comes before the layer's own keys, and sorting is within one
    // object. The emoji starts with the UTF-16 unit D83D, below FF01, so it precedes the
    // full-width mark. The shapes are read from the file's last to its first, which puts the group
    // ahead of the fill, and "zz" of the transform item is told under the group's name G, not
    // under T.
    const QStringList expected{
        "I: Unknown field Null.kz",
        "I: Unknown field Null.ab",
        "I: Unknown field Null.shapes",
        "I: Unknown field Null.zz",
        QString::fromUtf8("I: Unknown field Null.😀"),
        QString::fromUtf8("I: Unknown field Null.！"),
        "I: Unknown field (Shapes) G.zz",
        "I: Unknown field (Shapes) R.w",
        "I: Unknown field (Shapes) F.q",
    };
    EXPECT_EQ(messages, expected) << messages.join('\n').toStdString();
}

TEST(LottieImport, ParentsTimingAndVisibility)
{
    auto document = import_lottie(R"({"op":60,"layers":[
        {"ty":3,"ind":1,"nm":"P","ks":{},"hd":true},
        {"ty":3,"ind":2,"nm":"C","parent":1,"ip":10,"ks":{}},
        {"ty":3,"ind":3,"nm":"D","ks":{},"hd":false}]})");
    model::Composition* comp = main_comp(document.get());
    auto p = qobject_cast<model::Layer*>(comp->shapes[2]);
    auto c = qobject_cast<model::Layer*>(comp->shapes[1]);
    auto d = qobject_cast<model::Layer*>(comp->shapes[0]);
    EXPECT_FALSE(p->visible.get());
    EXPECT_TRUE(d->visible.get());
    EXPECT_EQ(c->parent.get(), p);
    EXPECT_EQ(c->animation->first_frame.get(), 10);
    // C gives a start without an end and stops at -1, while D gives neither and takes the
    // composition's 60.
    EXPECT_EQ(c->animation->last_frame.get(), -1);
    EXPECT_EQ(d->animation->last_frame.get(), 60);
}

TEST(LottieImport, SolidLayer)
{
    auto document = import_lottie(
        R"({"op":60,"layers":[{"ty":1,"ind":1,"ks":{},"sw":100,"sh":50,"sc":"#ff0000"}]})");
    auto fill = shape_at<model::Fill>(document.get(), 0);
    auto rect = shape_at<model::Rect>(document.get(), 1);
    ASSERT_TRUE(fill && rect);
    EXPECT_EQ(fill->color.get(), QColor(255, 0, 0));
    EXPECT_EQ(rect->size.get(), QSizeF(100, 50));
    // The model places a rectangle by its centre, whereas the solid starts at the layer's origin:
    // 100 / 2 and 50 / 2.
    EXPECT_EQ(rect->position.get(), QPointF(50, 25));
}

TEST(LottieImport, ShapeOrderAndMessages)
{
    QStringList messages;
    auto document = import_lottie(shape_file(R"([{"ty":"rc","nm":"R","s":{"a":0,"k":[10,10]}},
        {"ty":"fl","c":{"a":0,"k":[1,0,0]},"o":{"a":0,"k":50}},{"ty":"st","c":{"k":[0,0,1]},"w":{"k":2},"lc":2,"lj":3},
        {"ty":"mm"},{"ty":"xx","nm":"A"},{"nm":"B"}])"),
                                  &messages);
    // The messages run from the file's last shape to its first, so B comes before A. The "mm" item
    // makes no shape and gives no message either, which leaves three shapes at the indexes 0 to 2.
    EXPECT_EQ(messages,
              QStringList({"W: B: Missing shape type", "W: A: Unsupported shape type xx"}));
    auto stroke = shape_at<model::Stroke>(document.get(), 0);
    auto fill = shape_at<model::Fill>(document.get(), 1);
    ASSERT_TRUE(stroke && fill && shape_at<model::Rect>(document.get(), 2));
    // Files count opacity from 0 to 100 and the model from 0 to 1, so 50 becomes 0.5.
    EXPECT_FLOAT_EQ(fill->opacity.get(), 0.5f);
    EXPECT_EQ(fill->color.get(), QColor(255, 0, 0));
    EXPECT_EQ(stroke->cap.get(), model::Stroke::RoundCap);
    EXPECT_EQ(stroke->join.get(), model::Stroke::BevelJoin);
    // The fill has no "nm" in the file, so a name was made for it on import.
    EXPECT_FALSE(fill->name.get().isEmpty());
}

// The animatable miter limit ("ml2", which newer files write beside or instead of "ml") is
// the stroke's limit, static or animated (its first value).
TEST(LottieImport, MiterLimitForms)
{
    QStringList messages;
    auto document = import_lottie(shape_file(R"([
        {"ty":"st","c":{"k":[0,0,1]},"w":{"k":2},"ml":4,"ml2":{"a":0,"k":7}},
        {"ty":"st","c":{"k":[0,0,1]},"w":{"k":2},"ml2":{"a":1,"k":[{"t":0,"s":[3]},{"t":10,"s":[9]}]}},
        {"ty":"rc","s":{"k":[10,10]}}])"),
                                  &messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // With both keys given, 7 from "ml2" wins over 4 from "ml". The animated one has the values 3
    // and 9 and keeps the 3, because it ends up as a single limit.
    auto fixed = shape_at<model::Stroke>(document.get(), 2);
    auto animated = shape_at<model::Stroke>(document.get(), 1);
    ASSERT_TRUE(fixed && animated);
    EXPECT_FLOAT_EQ(fixed->miter_limit.get(), 7);
    EXPECT_FLOAT_EQ(animated->miter_limit.get(), 3);
}

TEST(LottieImport, KeyframeForms)
{
    QStringList messages;
    // A last keyframe without a value, after one without an end, holds a null.
    auto document = import_lottie(shape_file(R"([
        {"ty":"st","c":{"k":[0,0,0]},"w":{"k":[{"t":0,"s":[1]},{"t":10}]}},
        {"ty":"fl","c":{"k":[1,1,1]},"o":{"a":1,"k":[{"t":0,"s":[0],"o":{"x":[0.5],"y":[0]},"i":{"x":[0.5],"y":[1]}},{"t":10,"s":[100]}]}},
        {"ty":"rc","s":{"k":[{"t":0,"s":[10,20],"e":[30,40]},{"t":10}]},
         "p":{"k":[{"t":0,"s":[0,0],"h":1,"to":[10,0],"ti":[0,0]},{"t":10,"s":[100,0]}]},"r":{"a":1,"k":[{"t":0,"s":"x"}]}}])"),
                                  &messages);
    auto fill = shape_at<model::Fill>(document.get(), 1);
    // The values 0 and 100 at the frames 0 and 10 become 0 and 1. The easing of the span sits on
    // its first keyframe: "o" is the handle leaving it and "i" the one arriving at the next.
    ASSERT_EQ(fill->opacity.keyframe_count(), 2);
    EXPECT_FLOAT_EQ(fill->opacity.keyframe(1)->value().toFloat(), 1);
    EXPECT_EQ(fill->opacity.keyframe(0)->transition().before(), QPointF(0.5, 0));
    EXPECT_EQ(fill->opacity.keyframe(0)->transition().after(), QPointF(0.5, 1));

    auto rect = shape_at<model::Rect>(document.get(), 0);
    ASSERT_EQ(rect->size.keyframe_count(), 2);
    // The second size keyframe has a time and no value, so it takes the end value "e" of the one
    // before it, 30 by 40. The stroke's width has no such "e" to fall back on, which is why it
    // gives a message below.
    EXPECT_EQ(rect->size.keyframe(1)->value().toSizeF(), QSizeF(30, 40));
    ASSERT_EQ(rect->position.keyframe_count(), 2);
    // "h" set to 1 makes the span hold its value until the next keyframe.
    EXPECT_TRUE(rect->position.keyframe(0)->transition().hold());
    auto first = static_cast<model::Keyframe<QPointF>*>(rect->position.keyframe(0));
    auto last = static_cast<model::Keyframe<QPointF>*>(rect->position.keyframe(1));
    // The "to" of the first keyframe gives it an outgoing tangent, so the motion from there is a
    // curve. The last keyframe has no tangents of its own and counts as linear.
    EXPECT_EQ(first->point().tan_out, QPointF(10, 0));
    EXPECT_FALSE(first->linear());
    EXPECT_TRUE(last->linear());
    // The rectangle is the file's last shape and so reports first. Each message carries the time
    // of the keyframe, the property's path and the refused value with its type, so a change to the
    // wording or to a type name shows up here.
    EXPECT_EQ(
        messages,
        QStringList({"W: Cannot load keyframe at 0 for (L) Rectangle.rounded with value x QString",
                     "W: Cannot load keyframe at 10 for (L) Stroke.width with value (empty) "
                     "std::nullptr_t"}));
}

TEST(LottieImport, StaticForms)
{
    QStringList messages;
    auto document = import_lottie(shape_file(R"([
        {"ty":"zz","pt":{"a":0,"k":2},"s":{"k":5}},{"ty":"zz","pt":2},
        {"ty":"rc","s":{"k":[0,100]},"p":{"a":true,"k":[{"t":0,"s":[1,2]}]}}])"),
                                  &messages);
    // The style is a plain setting without keyframes, and the file may give it bare, as 2, or
    // wrapped in an object with "k". Both must give the same style.
    EXPECT_EQ(shape_at<model::ZigZag>(document.get(), 1)->style.get(), model::ZigZag::Wave);
    EXPECT_EQ(shape_at<model::ZigZag>(document.get(), 2)->style.get(), model::ZigZag::Wave);
    // A width of zero is a size like others and must not be taken for a missing value.
    EXPECT_EQ(shape_at<model::Rect>(document.get(), 0)->size.get(), QSizeF(0, 100));
    // The position has "a" as true and not as the number 1, with keyframes in "k"; that
    // combination is refused with the one message expected here.
    EXPECT_EQ(messages, QStringList({"W: Invalid value for position"}));
}

TEST(LottieImport, ColoursByVersion)
{
    // Returns the colour by value, because the document it comes from is gone when the lambda
    // returns.
    auto colour = [](const char* version, const char* array) {
        auto document = import_lottie(
            shape_file(QByteArray("[{\"ty\":\"fl\",\"c\":{\"k\":") + array + "}}]", version));
        return shape_at<model::Fill>(document.get(), 0)->color.get();
    };
    EXPECT_EQ(colour("5.7.1", "[1,0,0]"), QColor(255, 0, 0));
    // An alpha of 2 is held at the top of the range and does not wrap round.
    EXPECT_EQ(colour("5.7.1", "[1,0,0,2]").alpha(), 255);
    EXPECT_EQ(colour("4.8.0", "[255,0,0]"), QColor(255, 0, 0));
    // The version alone does not settle the scale of an old file: 255 is read on a scale to 255,
    // but a colour with no component above 1 is read on a scale to 1. So [1,0,0] is full red here
    // too, and not a red of 1 in 255.
    EXPECT_EQ(colour("4.8.0", "[1,0,0]"), QColor(255, 0, 0));
    EXPECT_EQ(colour("4.8.0", "[0,0.5,1,1]").alpha(), 255);
    // One component above 1 puts the whole colour, alpha included, on the scale to 255, so the
    // last 128 is about half opaque.
    EXPECT_EQ(colour("4.8.0", "[0,128,255,128]"), QColor(0, 128, 255, 128));
}

TEST(LottieImport, PathsAndClosedFlag)
{
    QStringList messages;
    // Three points with uneven lists. Point 0 has a text for its position and is skipped with a
    // message, point 2 has no entry in "i" and is left out, so only point 1 remains. The item's
    // own "closed" contradicts the "c" of the path, to show which of the two is read.
    const QByteArray path =
        R"([{"ty":"sh","closed":true,"ks":{"k":{"c":false,"v":["x",[1,1],[2,2]],"i":[[0,0],[0,0]],"o":[[0,0],[0,0],[0,0]]}}}])";
    auto document = import_lottie(shape_file(path), &messages);
    auto shape = shape_at<model::Path>(document.get(), 0)->shape.get();
    EXPECT_EQ(shape.size(), 1);
    EXPECT_FALSE(shape.closed());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("W: Invalid bezier point 0 in "))
        << messages[0].toStdString();
    document = import_lottie(shape_file(path, "4.8.0"));
    // The older version takes "closed" from the shape item, where the newer one above took "c"
    // from the path itself.
    EXPECT_TRUE(shape_at<model::Path>(document.get(), 0)->shape.get().closed());
}

TEST(LottieImport, GroupsRepeaterAndGradients)
{
    QStringList messages;
    auto document = import_lottie(shape_file(R"([
        {"ty":"gr","it":[{"ty":"tr","p":{"k":[1,1]}},{"ty":"rc","s":{"k":[1,1]}},{"ty":"fl","c":{"k":[0,0,0]}},{"ty":"tr","p":{"k":[5,6]},"o":{"k":50}}]},
        {"ty":"rp","c":{"k":3},"tr":{"so":{"a":0,"k":50},"eo":{"k":100},"p":{"k":[10,0]}}},
        {"ty":"gf","s":{"k":[0,0]},"e":{"k":[100,0]},"t":2,"h":{"k":50},"a":{"k":0},
         "g":{"p":2,"k":{"k":[0,1,0,0,1,0,0,1,0,1,1,0.5]}}},
        {"ty":"gs","s":{"k":[0,0]},"e":{"k":[10,0]},"t":1,"w":{"k":2},"g":{"p":2,"k":{"k":[0,1,1,1,1,0,0,0]}}}])"),
                                  &messages);
    // The group holds two transform items. The last one is the group's transform; the earlier one
    // is reported as a shape that cannot be used, and its position of 1, 1 is not applied.
    EXPECT_EQ(messages, QStringList({"W: Unsupported shape type tr"}));
    auto group = shape_at<model::Group>(document.get(), 3);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->transform->position.get(), QPointF(5, 6));
    // Opacity is part of the transform item in the file but a property of the group in the model.
    EXPECT_FLOAT_EQ(group->opacity.get(), 0.5f);
    // The rectangle and the fill; neither transform item counts as a shape.
    EXPECT_EQ(group->shapes.size(), 2);
    auto repeater = shape_at<model::Repeater>(document.get(), 2);
    EXPECT_EQ(repeater->copies.get(), 3);
    // The repeater's opacities sit inside its "tr" object, beside the position, and are spread
    // from there over the repeater itself and its transform.
    EXPECT_FLOAT_EQ(repeater->start_opacity.get(), 0.5f);
    EXPECT_EQ(repeater->transform->position.get(), QPointF(10, 0));

    auto fill = shape_at<model::Fill>(document.get(), 1);
    auto gradient = qobject_cast<model::Gradient*>(fill->use.get());
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->type.get(), model::Gradient::Radial);
    // Half the radius along the line from start to end, where the players draw it.
    EXPECT_NEAR(gradient->highlight.get().x(), 50, 1e-3);
    EXPECT_NEAR(gradient->highlight.get().y(), 0, 1e-3);
    auto stops = gradient->colors.get()->colors.get();
    ASSERT_EQ(stops.size(), 2);
    // Two colours take eight numbers, and the four left are the pairs 0, 1 and 1, 0.5, so the
    // second stop is half opaque.
    EXPECT_NEAR(stops[1].second.alphaF(), 0.5, 1e-3);
    auto stroke = shape_at<model::Stroke>(document.get(), 0);
    auto stroke_gradient = qobject_cast<model::Gradient*>(stroke->use.get());
    ASSERT_TRUE(stroke_gradient);
    EXPECT_NE(stroke_gradient, gradient);
    // Without "h" the highlight falls on the start point.
    EXPECT_EQ(stroke_gradient->highlight.get(), QPointF(0, 0));
    // Each gradient gets a colour list of its own among the assets, one for the fill and one for
    // the stroke.
    EXPECT_EQ(document->assets()->gradient_colors()->values.size(), 2);
}

TEST(LottieImport, ValueMessages)
{
    QStringList messages;
    // The fill has an array where the opacity object belongs, and a colour marked as animated
    // whose "k" is a number. The repeater lacks its "tr", so both opacities inside it are missing
    // and each gives a message. The fill is the file's last shape and reports first.
    import_lottie(
        shape_file(
            R"([{"ty":"rp","nm":"R","c":{"k":2}},{"ty":"fl","nm":"F","c":{"a":1,"k":5},"o":[1]}])"),
        &messages);
    // The rows of the most derived class load first, so the name ("nm", a row of the base
    // class) is not there yet when the opacity is read.
    EXPECT_EQ(messages, QStringList({
                            "W: Invalid value for (L) Fill.opacity",
                            "W: Invalid keyframes for (L) F.color",
                            "W: Invalid value for (L) R.start_opacity",
                            "W: Invalid value for (L) R.end_opacity",
                        }))
        << messages.join('\n').toStdString();
}

TEST(LottieImport, SplitPosition)
{
    QStringList messages;
    auto document =
        import_lottie(R"({"op":60,"layers":[{"ty":3,"ind":1,"ks":{"p":{"s":true,"x":{"a":0,"k":5},
        "y":{"a":1,"k":[{"t":0,"s":[0]},{"t":20,"s":[40]}]}}}}]})",
                      &messages);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    auto& position = first_layer(document.get())->transform->position;
    // The file animates x and y apart, the model only as one point. The merged track takes its
    // times from y, the sole animated part, and repeats the fixed x of 5 in both keyframes.
    ASSERT_EQ(position.keyframe_count(), 2);
    EXPECT_EQ(position.get_at(0), QPointF(5, 0));
    EXPECT_EQ(position.get_at(20), QPointF(5, 40));
}

TEST(LottieImport, AssetsAndPrecompLayers)
{
    // The picture is drawn and encoded in memory, so the embedded data is a real PNG and its size
    // can be checked after the import.
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray data = "data:image/png;base64," + png.toBase64();

    QStringList messages;
    auto document = import_lottie(R"({"op":60,"assets":[
        {"id":"img_0","e":1,"w":2,"h":2,"p":")" +
                                      data + R"("},
        {"id":"img_0","e":1,"w":2,"h":2,"p":")" +
                                      data + R"("},
        {"id":"comp_0","layers":[]},{"id":"comp_1","nm":"Named","op":30,"layers":[]}],
        "layers":[{"ty":2,"ind":1,"refId":"img_0","ks":{}},{"ty":2,"ind":2,"refId":"none","ks":{}},
        {"ty":0,"ind":3,"refId":"comp_0","ks":{},"ip":0,"op":60},
        {"ty":0,"ind":4,"refId":"comp_1","nm":"Own","ks":{},"ip":10,"op":60,"st":10,"sr":0,"w":50,"h":60}]})",
                                  &messages);
    // The repeated id is told, but the second bitmap is made all the same. A layer that names an
    // unknown id gives no message; its image is simply null, as checked at the end.
    EXPECT_EQ(messages, QStringList({"W: Duplicate Bitmap ID: img_0"}));
    auto& images = document->assets()->images()->values;
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[1]->image().size(), QSize(2, 2));

    auto& comps = document->assets()->compositions()->values;
    // The main composition comes first in the list, so the two from the assets are at 1 and 2.
    ASSERT_EQ(comps.size(), 3);
    // An asset without "nm" goes by its id, and without "op" it ends with the file, at 60; the
    // second one has both and keeps its own 30.
    EXPECT_EQ(comps[1]->name.get(), "comp_0");
    EXPECT_EQ(comps[1]->animation->last_frame.get(), 60);
    EXPECT_EQ(comps[2]->name.get(), "Named");
    EXPECT_EQ(comps[2]->animation->last_frame.get(), 30);

    model::Composition* comp = main_comp(document.get());
    ASSERT_EQ(comp->shapes.size(), 4);
    // The layer running from 10 to 60 comes out as an ordinary layer, which holds the name and the
    // range, with the precomposition inside. The one covering the full 0 to 60 stands directly in
    // the composition, as checked below, so code walking the shapes must expect both forms.
    auto wrapper = qobject_cast<model::Layer*>(comp->shapes[0]);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->name.get(), "Own");
    EXPECT_EQ(wrapper->animation->first_frame.get(), 10);
    auto wrapped = qobject_cast<model::PreCompLayer*>(wrapper->shapes[0]);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->timing->start_time.get(), 10);
    // A stretch of 0 in the file would leave no time to play, so it is read as 1.
    EXPECT_EQ(wrapped->timing->stretch.get(), 1);
    EXPECT_EQ(wrapped->size.get(), QSizeF(50, 60));
    auto direct = qobject_cast<model::PreCompLayer*>(comp->shapes[1]);
    ASSERT_TRUE(direct);
    // This layer has no name in the file and takes that of the composition it shows.
    EXPECT_EQ(direct->name.get(), "comp_0");
    EXPECT_EQ(direct->composition.get(), comps[1]);
    auto image =
        qobject_cast<model::Image*>(qobject_cast<model::Layer*>(comp->shapes[3])->shapes[0]);
    // With two bitmaps under one id, the layer gets the later one.
    EXPECT_EQ(image->image.get(), images[1]);
    auto empty =
        qobject_cast<model::Image*>(qobject_cast<model::Layer*>(comp->shapes[2])->shapes[0]);
    EXPECT_EQ(empty->image.get(), nullptr);
}

// Images resolve against the file's own folder; paths that leave it and addresses are
// only recorded for the user to fetch.
TEST(LottieImport, LinkedImagesStayInsideTheFileFolder)
{
    QTemporaryDir dir;
    // Two levels of folders, so that "../" from the animation's own folder leads to a picture that
    // does exist. The test would prove little if that path failed merely because nothing was
    // there.
    QDir(dir.path()).mkpath("anim/images");
    QImage picture(3, 3, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(dir.filePath("anim/images/a.png")));
    ASSERT_TRUE(picture.save(dir.filePath("secret.png")));
    QFile file(dir.filePath("anim/a.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"op":60,"assets":[{"id":"a","e":0,"w":3,"h":3,"u":"images/","p":"a.png"},
        {"id":"b","e":0,"w":3,"h":3,"u":"../","p":"secret.png"},
        {"id":"c","e":0,"w":3,"h":3,"u":"http://example.invalid/","p":"c.png"},
        {"id":"d","e":0,"w":3,"h":3,"u":"/","p":"etc/passwd"}],"layers":[]})");
    file.close();

    model::Document document;
    LottieFormat format;
    // Opened through the format with the file's name, because the folder that relative links start
    // from is taken from that name; the text alone would not tell it.
    ASSERT_TRUE(format.open(file, file.fileName(), &document, {}));
    auto& images = document.assets()->images()->values;
    ASSERT_EQ(images.size(), 4);
    EXPECT_EQ(images[0]->image().size(), QSize(3, 3));
    // Null pictures for the path above the folder, the web address and the absolute path: none of
    // them is loaded by opening the file.
    for ( int i : {1, 2, 3} )
        EXPECT_TRUE(images[i]->image().isNull()) << i;
    auto pending = document.pending_assets();
    ASSERT_EQ(pending.size(), 3u);
    // The pending list holds only the three that were not loaded, in file order, so the address of
    // asset c is at 1 here and at 2 among the images.
    EXPECT_EQ(pending[1].url, QUrl("http://example.invalid/c.png"));
    // Images wait as images: the font loader never takes them.
    for ( const auto& asset : pending )
        EXPECT_TRUE(asset.image) << asset.url.toString().toStdString();
    // The address stays the image's link, fetched once the user asks.
    EXPECT_EQ(images[2]->url.get(), "http://example.invalid/c.png");
}

TEST(LottieImport, Masks)
{
    auto document =
        import_lottie(R"({"op":60,"layers":[{"ty":4,"ind":1,"nm":"M","ks":{},"ip":0,"op":40,
        "masksProperties":[{"pt":{"k":{"c":true,"v":[[0,0],[10,0],[10,10]],"i":[[0,0],[0,0],[0,0]],"o":[[0,0],[0,0],[0,0]]}},
        "o":{"k":50},"x":{"k":4},"mode":"s","inv":true}],"shapes":[{"ty":"rc","s":{"k":[5,5]}}]},
        {"ty":4,"ind":2,"ks":{},"masksProperties":[{"pt":{"k":{}},"o":{"k":100},"x":{"k":0}},{"pt":{"k":{}},"o":{"k":100}}]},
        {"ty":4,"ind":3,"ks":{},"masksProperties":[]}]})");
    model::Composition* comp = main_comp(document.get());
    auto one = qobject_cast<model::Layer*>(comp->shapes[2]);
    // The subtracting mode "s" and the inversion are not carried over: the layer gets a plain
    // alpha mask that is not inverted.
    EXPECT_EQ(one->mask->mask.get(), model::MaskSettings::Alpha);
    EXPECT_FALSE(one->mask->inverted.get());
    // The masked layer becomes a wrapper. Its first shape is the clip, and the second is a layer
    // with the original name, range and content, so the mask does not mix with the shapes it cuts.
    ASSERT_EQ(one->shapes.size(), 2);
    auto clip = qobject_cast<model::Group*>(one->shapes[0]);
    EXPECT_TRUE(clip->name.get().startsWith("Clip"));
    ASSERT_EQ(clip->shapes.size(), 3);
    // The mask's opacity of 50 lands on the fill of the clip, as 0.5.
    EXPECT_FLOAT_EQ(qobject_cast<model::Fill*>(clip->shapes[0])->opacity.get(), 0.5f);
    // An expansion of 4 on each side: a stroke 8 wide.
    EXPECT_FLOAT_EQ(qobject_cast<model::Stroke*>(clip->shapes[1])->width.get(), 8);
    EXPECT_EQ(qobject_cast<model::Path*>(clip->shapes[2])->shape.get().size(), 3);
    auto inner = qobject_cast<model::Layer*>(one->shapes[1]);
    EXPECT_EQ(inner->name.get(), "M");
    EXPECT_EQ(inner->animation->last_frame.get(), 40);
    EXPECT_TRUE(qobject_cast<model::Rect*>(inner->shapes[0]));

    auto two = qobject_cast<model::Layer*>(comp->shapes[1]);
    auto clips = qobject_cast<model::Group*>(two->shapes[0]);
    // Several masks on one layer share one outer group, with a group inside it for each.
    ASSERT_EQ(clips->shapes.size(), 2);
    // There is no expansion here, so the stroke is left out and the clip holds two shapes where
    // the first layer's held three.
    EXPECT_EQ(qobject_cast<model::Group*>(clips->shapes[0])->shapes.size(), 2);
    // An empty list of masks is the same as none: the layer is not wrapped in a mask.
    EXPECT_EQ(qobject_cast<model::Layer*>(comp->shapes[0])->mask->mask.get(),
              model::MaskSettings::NoMask);
}

TEST(LottieImport, TrackMatteBecomesMask)
{
    auto document = import_lottie(R"({"op":60,"layers":[
        {"ty":3,"ind":1,"nm":"Null","ks":{}},
        {"ty":4,"ind":2,"nm":"Matte","td":1,"parent":1,"ks":{},"shapes":[{"ty":"el","s":{"k":[5,5]}}]},
        {"ty":4,"ind":3,"nm":"Content","tt":1,"parent":1,"ks":{},"shapes":[{"ty":"rc","s":{"k":[5,5]}}]}]})");
    model::Composition* comp = main_comp(document.get());
    // Three layers in the file give two in the model, since the matte and the layer it cuts are
    // folded into one masked layer.
    ASSERT_EQ(comp->shapes.size(), 2);
    auto masked = qobject_cast<model::Layer*>(comp->shapes[0]);
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->mask->mask.get(), model::MaskSettings::Alpha);
    ASSERT_EQ(masked->shapes.size(), 2);
    // The matte has to be the first shape in the masked layer and the content the second, the same
    // order as for a layer with masks of its own.
    EXPECT_EQ(masked->shapes[0]->name.get(), "Matte");
    EXPECT_EQ(masked->shapes[1]->name.get(), "Content");
    // The parent both layers name moves up to the wrapper; index 1 is the layer called Null, the
    // first in the file.
    EXPECT_EQ(masked->parent.get(), comp->shapes[1]);
}

TEST(LottieImport, FontsAndText)
{
    auto document = import_lottie(R"({"op":60,"fonts":{"list":[
        {"fName":"Sans-Bold","fFamily":"DejaVu Sans","fStyle":"Bold","origin":1,"fPath":"http://f.invalid/a.css"},
        {"fName":"Local","fFamily":"DejaVu Serif","fStyle":"Book","fOrigin":"l"},
        {"fName":"Sans","fFamily":"DejaVu Sans","fStyle":"Regular"}]},
        "layers":[{"ty":5,"ind":1,"ks":{},"t":{"d":{"k":[
            {"t":0,"s":{"t":"Hi\rthere","s":20,"f":"Sans-Bold","fc":[1,0,0]}},
            {"t":30,"s":{"t":"Bye","s":10,"f":"Missing"}},
            {"t":40,"s":{"t":"Plain","s":10,"f":"Sans"}}]}}}]})");
    auto pending = document->pending_assets();
    // Three fonts are listed and only the one with a web address waits to be fetched. It is
    // recorded under its family, not under the name the text refers to.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].name, "DejaVu Sans");
    auto layer = first_layer(document.get());
    // One group for each of the three texts over time. They are all present at once and take turns
    // through their opacity.
    ASSERT_EQ(layer->shapes.size(), 3);
    auto first = qobject_cast<model::Group*>(layer->shapes[0]);
    auto second = qobject_cast<model::Group*>(layer->shapes[1]);
    // The first text shows from 0 and is hidden from 30 on, where the second starts. The keyframes
    // hold, so the opacity jumps from 1 to 0 at the frame and the two texts do not fade into each
    // other.
    ASSERT_EQ(first->opacity.keyframe_count(), 2);
    EXPECT_FLOAT_EQ(first->opacity.get_at(0), 1);
    EXPECT_FLOAT_EQ(first->opacity.get_at(30), 0);
    EXPECT_TRUE(first->opacity.keyframe(0)->transition().hold());
    // A text that starts later needs an explicit zero before its time, or it would show from the
    // first frame.
    EXPECT_FLOAT_EQ(second->opacity.get_at(0), 0);
    EXPECT_FLOAT_EQ(second->opacity.get_at(30), 1);
    auto text = qobject_cast<model::TextShape*>(first->shapes[1]);
    // The file separates lines with a carriage return, which becomes a line feed in the model.
    EXPECT_EQ(text->text.get(), "Hi\nthere");
    EXPECT_EQ(text->font->family.get(), "DejaVu Sans");
    EXPECT_EQ(text->font->size.get(), 15); // 20 pixels are 15 points
    EXPECT_EQ(qobject_cast<model::Fill*>(first->shapes[0])->color.get(), QColor(255, 0, 0));
    // A font name that the list does not have is used as the family itself, so the user can still
    // see which font the file asked for.
    EXPECT_EQ(qobject_cast<model::TextShape*>(second->shapes[1])->font->family.get(), "Missing");
    EXPECT_EQ(text->font->style.get(), "Bold");
    // A family without a face named "Regular" draws its upright normal face, not the first it
    // lists.
    auto plain = qobject_cast<model::Group*>(layer->shapes[2]);
    EXPECT_EQ(qobject_cast<model::TextShape*>(plain->shapes[1])->font->style.get(), "Book");
}

TEST(LottieImport, VersionParsing)
{
    // The flag serves as a probe. Only a version read as an old one takes "closed" from the shape
    // item, so the answer tells how the version text was understood, without looking at the number
    // itself.
    auto closed = [](const char* version) {
        auto document = import_lottie(shape_file(
            R"([{"ty":"sh","closed":true,"ks":{"k":{"c":false,"v":[],"i":[],"o":[]}}}])", version));
        return shape_at<model::Path>(document.get(), 0)->shape.get().closed();
    };
    EXPECT_FALSE(closed("5.7"));
    // Four parts are not taken as a version before 5, although the text starts with 4, and the two
    // parts of "5.7" above are not taken as old either. With three parts the leading number
    // decides, even if the middle one is not a number.
    EXPECT_FALSE(closed("4.8.0.1"));
    EXPECT_TRUE(closed("4.x.0"));
    EXPECT_TRUE(closed("3.0.0"));
}

} // namespace

namespace {

struct HostileCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other cases.
    const char* name;
    QByteArray json;
    /// Messages the file must give (each a prefix of one message), in order.
    QStringList messages;
    /// What the file must give once read: the document (never null) and its first frame
    /// drawn at 100 × 100.
    std::function<void(model::Document*, const QImage&)> check;
};

class LottieHostileInput : public ::testing::TestWithParam<HostileCase>
{};

/// Whether a pixel of a drawing shows the red the hostile files paint with.
bool red(const QImage& image, int x, int y)
{
    // Thresholds and not equality, so that a small rounding of the colour while drawing still
    // counts as red.
    const QColor color = image.pixelColor(x, y);
    return color.alpha() > 200 && color.red() > 200 && color.green() < 60;
}

bool blank(const QImage& image)
{
    // Looks at the alpha of the pixels alone, since the colour of a fully transparent pixel means
    // nothing.
    for ( int y = 0; y < image.height(); y++ )
        for ( int x = 0; x < image.width(); x++ )
            if ( image.pixelColor(x, y).alpha() != 0 )
                return false;
    return true;
}

// Files that try to make the reader, the model or the renderer loop, recurse or allocate
// without end open in bounded time with the messages and the drawing each must give, and
// the result saves.
TEST_P(LottieHostileInput, OpensWithTheExpectedResult)
{
    const HostileCase& c = GetParam();
    QStringList messages;
    auto document = import_lottie(c.json, &messages);
    model::Composition* comp = main_comp(document.get());
    ASSERT_TRUE(comp);
    // Further messages after the listed ones are allowed. The count is asserted first because the
    // loop below indexes messages by the position in the expected list.
    ASSERT_GE(messages.size(), c.messages.size()) << messages.join('\n').toStdString();
    for ( qsizetype i = 0; i < c.messages.size(); i++ )
        EXPECT_TRUE(messages[i].startsWith(c.messages[i])) << messages[i].toStdString();
    // Saving comes before drawing and before the case's own check, so a document that cannot be
    // written fails here whatever the check looks at.
    EXPECT_FALSE(export_lottie(comp).isEmpty());
    // The check runs inside the test body, with the drawing of the composition's first frame,
    // which need not be frame 0.
    c.check(document.get(),
            comp->render_image(comp->animation->first_frame.get(), QSize(100, 100)));
}

QByteArray nested_groups(int depth)
{
    // The innermost square is 100 by 100 around 50, 50 and so covers the whole picture. Each round
    // wraps the text so far in one more group with its own red fill and transform; a round adds an
    // object and an array, so 400 rounds nest some 800 levels.
    QByteArray json = R"({"ty":"rc","p":{"k":[50,50]},"s":{"k":[100,100]}})";
    for ( int i = 0; i < depth; i++ )
        json = R"({"ty":"gr","it":[)" + json + R"(,{"ty":"fl","c":{"k":[1,0,0]}},{"ty":"tr"}]})";
    return shape_file("[" + json + "]");
}

model::Layer* layer_named(model::Document* document, const QString& name)
{
    // Returns the first match. The result is null for a name that is not there, and also for an
    // element that has the name but is not a plain layer.
    for ( model::ShapeElement* element : main_comp(document)->shapes )
        if ( element->name.get() == name )
            return qobject_cast<model::Layer*>(element);
    return nullptr;
}

// Called to set up the suite, outside any test. That is why the expectations are in the check
// functions, which are only called from the test body, and why an assertion failing in one leaves
// that function and not the test.
std::vector<HostileCase> hostile_cases()
{
    // Red, the colour that red() looks for; the square after it fills the whole picture, so its
    // centre is red unless something hides it.
    const QByteArray fill = R"({"ty":"fl","c":{"k":[1,0,0]}})";
    const QByteArray square = R"({"ty":"rc","p":{"k":[50,50]},"s":{"k":[100,100]}})";
    std::vector<HostileCase> cases = {
        {"ParentCycle",
         R"({"op":60,"w":100,"h":100,"layers":[{"ty":3,"ind":1,"nm":"A","parent":2,"ks":{}},{"ty":3,"ind":2,"nm":"B","parent":1,"ks":{}},
             {"ty":4,"ind":3,"nm":"C","parent":3,"ks":{},"shapes":[)" +
             square + "," + fill + "]}]}",
         {"W: B: Invalid parent layer 1", "W: C: Invalid parent layer 3"},
         [](model::Document* document, const QImage& image) {
             // The first link is kept, the one closing the loop refused.
             EXPECT_EQ(layer_named(document, "A")->parent.get(), layer_named(document, "B"));
             // B naming A would close the loop after A named B, and C names itself. Both end
             // without a parent and are still drawn where they stand.
             EXPECT_EQ(layer_named(document, "B")->parent.get(), nullptr);
             EXPECT_EQ(layer_named(document, "C")->parent.get(), nullptr);
             EXPECT_TRUE(red(image, 50, 50));
         }},
        {"PrecompShowsItself",
         R"({"op":60,"w":100,"h":100,"assets":[{"id":"a","layers":[{"ty":0,"ind":1,"refId":"a","ks":{}}]},
            {"id":"b","layers":[{"ty":0,"ind":1,"refId":"c","ks":{}}]},{"id":"c","layers":[{"ty":0,"ind":1,"refId":"b","ks":{}}]}],
            "layers":[{"ty":0,"ind":1,"refId":"a","ks":{}},{"ty":0,"ind":2,"refId":"b","ks":{}}]})",
         {"W: Composition a would show itself, left out",
          "W: Composition b would show itself, left out"},
         [](model::Document* document, const QImage& image) {
             // A composition never shows itself, directly or through another.
             for ( model::Composition* comp : document->assets()->compositions()->values )
             {
                 // Looks at the direct contents only. The longer loop, b showing c and c showing
                 // b, is covered by the second message expected above and by the drawing coming
                 // out empty.
                 for ( model::ShapeElement* element : comp->shapes )
                 {
                     if ( auto layer = qobject_cast<model::PreCompLayer*>(element) )
                     {
                         EXPECT_NE(layer->composition.get(), comp);
                     }
                 }
             }
             EXPECT_TRUE(blank(image));
         }},
        {"HugeRepeater",
         shape_file(
             R"([{"ty":"rc","p":{"k":[50,50]},"s":{"k":[20,20]}},)" + fill +
             R"(,{"ty":"rp","c":{"k":2000000000},"tr":{"p":{"k":[0,0]},"so":{"k":100},"eo":{"k":100}}}])"),
         {},
         [](model::Document* document, const QImage& image) {
             auto repeater = shape_at<model::Repeater>(document, 0);
             ASSERT_TRUE(repeater);
             // The count is kept as the file gives it, so that saving does not change it; the
             // limit applies to drawing.
             EXPECT_EQ(repeater->copies.get(), 2000000000);
             EXPECT_TRUE(red(image, 50, 50));
             // The copies have no offset and pile up on the 20 by 20 square, which reaches from 40
             // to 60, so the point at 20 stays clear.
             EXPECT_FALSE(red(image, 20, 50));
         }},
        {"HugeStar",
         shape_file(
             R"([{"ty":"sr","pt":{"k":2000000000},"p":{"k":[50,50]},"or":{"k":40},"sy":2},)" +
             fill + "]"),
         {},
         [](model::Document*, const QImage& image) {
             // As many corners as can be drawn: a polygon close to a circle of radius 40.
             EXPECT_TRUE(red(image, 50, 50));
             // This point is 35 from the centre and must be inside the radius of 40, which a
             // polygon of few corners would not ensure; the corner at 5, 5 is some 64 away and
             // must stay clear.
             EXPECT_TRUE(red(image, 50, 15));
             EXPECT_FALSE(red(image, 5, 5));
         }},
        {"HugeKeyedStar",
         shape_file(
             R"([{"ty":"sr","pt":{"a":1,"k":[{"t":0,"s":[0.5],"o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]}},
                {"t":1,"s":[1e300],"o":{"x":[0],"y":[0]},"i":{"x":[1],"y":[1]}},{"t":2,"s":[-1e300]},
                {"t":3,"s":[2.5]}]},"p":{"k":[50,50]},"or":{"k":40},"sy":2},)" +
             fill + "]"),
         {},
         [](model::Document* document, const QImage& image) {
             // The counts passed are cut only up to the most that can be drawn.
             auto star = shape_at<model::PolyStar>(document, 1);
             ASSERT_TRUE(star);
             // The file has four keyframes whose values swing between 1e300 and -1e300. The bound
             // depends on the largest count that can be drawn and not on those values.
             EXPECT_LE(star->points.keyframe_count(), 2 * (model::PolyStar::max_points + 4));
             // Counts are whole numbers, so 2.5 is cut to 2. In the same way the 0.5 of the first
             // frame is cut to 0, which is why the drawing must be blank.
             EXPECT_EQ(star->points.get_at(3), 2);
             EXPECT_TRUE(blank(image));
         }},
        {"HugeZigZag",
         shape_file(
             R"([{"ty":"rc","p":{"k":[50,50]},"s":{"k":[40,40]}},{"ty":"zz","r":{"k":1e9},"s":{"k":1}},)" +
             fill + "]"),
         {},
         [](model::Document*, const QImage& image) {
             // The square reaches from 30 to 70, so its centre must stay filled whatever number of
             // ridges is asked of its edges, and the corner of the picture must stay clear.
             EXPECT_TRUE(red(image, 50, 50));
             EXPECT_FALSE(red(image, 5, 5));
         }},
        {"HugeGradients",
         shape_file(
             R"([{"ty":"gf","g":{"p":2147483647,"k":{"k":[0,1,0,0]}},"s":{"k":[0,0]},"e":{"k":[1,1]},"t":1},
            {"ty":"gs","g":{"p":-5,"k":{"k":[]}},"w":{"k":-3}},)" +
             square + "]"),
         {},
         [](model::Document*, const QImage&) {}},
        {"HugeRect",
         shape_file(R"([{"ty":"rc","s":{"k":[1e300,1e300]}},)" + fill + "]"),
         {},
         [](model::Document* document, const QImage&) {
             // Only asks that the rectangle is there. What a size of 1e300 looks like is left
             // open; the test body has already saved and drawn it by now.
             EXPECT_TRUE(shape_at<model::Rect>(document, 1));
         }},
        {"ManyKeyframesAtOneTime",
         shape_file(
             R"([{"ty":"rc","p":{"k":[50,50]},"s":{"a":1,"k":[{"t":5,"s":[1,1]},{"t":5,"s":[2,2]},{"t":1e300,"s":[3,3]},{"t":-1e300,"s":[4,4]}]}},)" +
             fill + "]"),
         {},
         [](model::Document* document, const QImage&) {
             auto rect = shape_at<model::Rect>(document, 1);
             ASSERT_TRUE(rect);
             // Two keyframes share the time 5 and two lie at times far beyond the range of frames.
             // How many survive is left open, as long as the size keeps at least one.
             EXPECT_GE(rect->size.keyframe_count(), 1);
         }},
        {"WrongTypesEverywhere",
         R"({"v":[],"ip":"x","op":{},"fr":-1,"w":-5,"h":1e20,"meta":[],"assets":[1,"x",{"e":1,"p":5,"w":1},{"layers":5}],
            "fonts":{"list":[1,{"fName":[]}]},"layers":[1,[],{"ty":4,"ks":[],"shapes":{}},{"ty":5,"t":{"d":{"k":[1,{"s":5}]}},"ks":{}},
            {"ty":2,"refId":{},"ks":{"p":{"s":true,"x":5,"y":[]}}},{"ty":1,"sw":-1,"sh":1e12,"sc":5,"ks":{}},
            {"ty":4,"ks":{},"masksProperties":[1,{"pt":5,"o":"x","x":{"a":1,"k":5}}],"shapes":[1,{"ty":5}]}]})",
         {"W: Invalid value for fps", "W: Invalid value for width"},
         [](model::Document* document, const QImage& image) {
             // Seven entries, of which the number and the empty array are not objects and give no
             // layer. The other five keep their layer in spite of wrong types in nearly all their
             // values.
             EXPECT_EQ(main_comp(document)->shapes.size(), 5);
             EXPECT_TRUE(blank(image));
         }},
        {"MatteWithoutContent",
         R"({"op":60,"w":100,"h":100,"layers":[{"ty":4,"ind":1,"td":1,"ks":{},"shapes":[)" +
             square + "," + fill + "]}]}",
         {},
         [](model::Document*, const QImage& image) {
             // A matte source is never drawn by itself.
             EXPECT_TRUE(blank(image));
         }},
        {"DeepGroups",
         nested_groups(400),
         {},
         [](model::Document*, const QImage& image) { EXPECT_TRUE(red(image, 50, 50)); }},
        {"MatteParentedToItsLayer",
         R"({"op":60,"w":100,"h":100,"layers":[{"ty":4,"ind":4,"parent":5,"td":1,"ks":{},"shapes":[)"
         R"({"ty":"rc","p":{"k":[25,50]},"s":{"k":[50,100]}},)" +
             fill + R"(]},{"ty":4,"ind":5,"tt":1,"ks":{},"shapes":[)" + square + "," + fill +
             "]}]}",
         {},
         [](model::Document*, const QImage& image) {
             // The matte covers the left half, from 0 to 50, and the content the whole picture, so
             // only the left half may show red. A matte whose parent is the very layer it cuts
             // must not end in a loop when that parent moves into the wrapper.
             EXPECT_TRUE(red(image, 25, 50));
             EXPECT_FALSE(red(image, 75, 50));
         }},
        // A matte that names itself as its own matte, then mattes the layer after it.
        {"MatteNamedByItself",
         R"({"op":60,"w":100,"h":100,"layers":[{"ty":4,"ind":4,"td":1,"tt":1,"tp":4,"ks":{},"shapes":[)"
         R"({"ty":"rc","p":{"k":[25,50]},"s":{"k":[50,100]}},)" +
             fill + R"(]},{"ty":4,"ind":5,"tt":1,"tp":4,"ks":{},"shapes":[)" + square + "," + fill +
             "]}]}",
         {"W: Layer 4: Matte layer 4 is not a free matte above, drawn without a matte"},
         [](model::Document*, const QImage& image) {
             // Naming itself costs the matte only its own matte, which the message tells. It still
             // serves the layer after it, so again the left half alone is red.
             EXPECT_TRUE(red(image, 25, 50));
             EXPECT_FALSE(red(image, 75, 50));
         }},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, LottieHostileInput, ::testing::ValuesIn(hostile_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Inputs the fuzzer found troublesome, kept so that they stay harmless, read whole and in
// pieces.
TEST(LottieFuzzFindings, Replay)
{
    // A file put into this folder is replayed with no change here. The replay has no expected
    // result: it passes when reading, saving and drawing come to an end without a crash.
    const QDir dir(QStringLiteral(KV_TEST_DATA_DIR "/fuzz"));
    for ( const QString& name : dir.entryList(QDir::Files) )
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        for ( bool in_pieces : {false, true} )
        {
            // The last argument asks for reading in pieces, which is otherwise kept for large
            // files, so that small inputs go through that code as well.
            auto document = import_lottie(text, nullptr, {}, in_pieces);
            // A broken text may leave no composition, which is a fine result for these inputs;
            // there is then nothing to save or draw.
            if ( model::Composition* comp = main_comp(document.get()) )
            {
                export_lottie(comp);
                comp->render_image(comp->animation->first_frame.get(), QSize(32, 32));
            }
        }
    }
}

/// The text of a document's Lottie export, its fresh uuids left out.
QString export_without_uuids(model::Document* document)
{
    // No composition gives an empty text, so two failed imports compare as equal. The tests
    // therefore also compare whether main_comp() is null on both sides.
    if ( !main_comp(document) )
        return {};
    // Two imports of one text do not share their uuids, so these are replaced by a fixed word
    // before the exports are compared.
    return QString::fromUtf8(export_lottie(main_comp(document)))
        .replace(QRegularExpression("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"),
                 "uuid");
}

// Large files have their layers and shapes parsed one at a time; a root key spelled with an
// escape makes the same text parse as one tree, which each case must match: messages,
// document, and the refusal of a broken text before anything is read.
bool qt_reads_object(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // An array also parses without an error, so the root has to be checked as well.
    return error.error == QJsonParseError::NoError && document.isObject();
}

TEST(LottieImport, ShapesTakenWithoutTheParserAreThoseItReads)
{
    // Texts taken by the strict grammar, and texts it leaves to the parser, some of which
    // the parser reads and some it refuses.
    const std::pair<QByteArray, bool> cases[] = {
        {R"({"ty":"rc","s":{"a":0,"k":[4,4]},"p":{"a":1,"k":[{"t":0,"s":[0,5]}]}})", true},
        {" {\t\"a\" : [ 1 , -0.5e+10 , 2E-3 , true , false , null , {} , [ ] ] }\r\n", true},
        {R"({"nm":"a \" \\ \/ \b \f \n \r \t"})", true},
        {R"({"a":1e999})", false},
        {R"({"a":1e-999})", false},
        {R"({"a":0.0000000000000000000000000000001})", false},
        {R"({"a":01})", false},
        {R"({"a":1.})", false},
        {R"({"a":.5})", false},
        {R"({"a":+1})", false},
        {R"({"a":-})", false},
        {R"({"a":1e})", false},
        {R"({"a":"\q"})", false},
        {R"({"a":"\u0041"})", false},
        {"{\"a\":\"\xc3\xa9\"}", false},
        {"{\"a\":\"\xff\"}", false},
        {"{\"a\":\"\t\"}", false},
        {R"({"a":1,})", false},
        {R"({"a":[1,]})", false},
        {R"({"a" 1})", false},
        {R"({a:1})", false},
        {R"({"a":tru})", false},
        {R"({"a":1}})", false},
        {R"({"a":1} x)", false},
        {R"({"a":1)", false},
        {R"([1])", false},
        {"", false},
        {QByteArray(300, '[') + QByteArray(300, ']'), false},
        {"{\"a\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}", true},
    };
    for ( const auto& [text, strict] : cases )
    {
        SCOPED_TRACE(text.toStdString());
        // The flag says whether the strict grammar takes the text, not whether the text is valid.
        // It may refuse valid JSON, such as an escaped "A" or a letter beyond ASCII, because the
        // parser then gets the text.
        EXPECT_EQ(detail::plainly_valid_object(text), strict);
        if ( strict )
        {
            // Only one direction matters: a text that is taken skips the parser's checks, so
            // taking one that the parser refuses would let a broken file through.
            EXPECT_TRUE(qt_reads_object(text));
        }
    }

    // Every text one byte away from a shape: whatever the grammar takes, the parser reads.
    const QByteArray shape =
        R"({"ty":"gr","nm":"G\"1","it":[{"ty":"rc","s":{"a":0,"k":[4.5,-4e2]},"r":{"a":0,"k":0}},)"
        R"({"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100},"hd":false,"x":null}]})";
    // The bytes that JSON gives a meaning to, with a control character and a byte that is not
    // ASCII, neither of which may stand as it is in a plain string.
    const QByteArray bytes = QByteArray("\"\\{}[]:,. 0-+eEtn") + '\x01' + '\x80';
    int taken = 0;
    for ( qsizetype i = 0; i < shape.size(); i++ )
    {
        // Every position gives 39 variants: the text with the byte removed, and for each of the 19
        // bytes one with it replaced and one with it pushed in before.
        QByteArray removed = shape;
        removed.remove(i, 1);
        std::vector<QByteArray> variants{removed};
        for ( char byte : bytes )
        {
            QByteArray replaced = shape, inserted = shape;
            replaced[i] = byte;
            inserted.insert(i, byte);
            variants.push_back(replaced);
            variants.push_back(inserted);
        }
        for ( const QByteArray& variant : variants )
        {
            if ( !detail::plainly_valid_object(variant) )
                continue;
            // Counted because a variant that is refused is skipped without a check. If the grammar
            // refused all of them the loop would prove nothing, and the expectation after it would
            // fail.
            taken++;
            EXPECT_TRUE(qt_reads_object(variant)) << variant.toStdString();
        }
    }
    EXPECT_GT(taken, 0);
}

// Numbers of the plain tree are those of the parsed one, integers and doubles alike (the
// messages about a refused value name its type); what the plain tree cannot hold is refused.
TEST(LottieImport, PlainTreeHoldsWhatTheParserHolds)
{
    // The values sit on both sides of the borders that matter: the largest and smallest signed
    // 64-bit integers and the numbers just past them, which only fit a double, as well as negative
    // zero and whole numbers written with a point or an exponent.
    const QByteArray numbers = "[0, -0, 1, -3, 1.0, 1.5, -0.0, 1e2, 2E-3, 4e18, 1.5e30, "
                               "9223372036854775807, -9223372036854775808, 9223372036854775808, "
                               "-9223372036854775809, 12345678901234567890, 0.1, 1e-20]";
    detail::PlainJson plain;
    ASSERT_TRUE(plain.read("{\"n\":" + numbers + ",\"s\":\"a b\",\"t\":true,\"u\":null}"));
    const QJsonArray parsed = QJsonDocument::fromJson(numbers).array();
    // Members are reached by a number for the node and not by a reference; a key that is not there
    // gives -1, as checked further down.
    const int array = plain.member(detail::PlainJson::root, QLatin1String("n"));
    ASSERT_EQ(plain.count(array), parsed.size());
    for ( int i = 0; i < plain.count(array); i++ )
    {
        const QJsonValue value = plain.scalar(plain.element(array, i));
        SCOPED_TRACE(i);
        // The type is compared on its own because two variants of different number types can be
        // equal: 1 as an integer equals 1.0 as a double, but a message would name them
        // differently.
        EXPECT_EQ(value.toVariant().metaType(), parsed[i].toVariant().metaType());
        EXPECT_EQ(value.toVariant(), parsed[i].toVariant());
        EXPECT_EQ(plain.to_double(plain.element(array, i)), parsed[i].toDouble());
    }
    EXPECT_EQ(plain.scalar(plain.member(detail::PlainJson::root, QLatin1String("s"))),
              QJsonValue(QStringLiteral("a b")));
    EXPECT_EQ(plain.scalar(plain.member(detail::PlainJson::root, QLatin1String("t"))),
              QJsonValue(true));
    EXPECT_TRUE(plain.scalar(plain.member(detail::PlainJson::root, QLatin1String("u"))).isNull());
    EXPECT_EQ(plain.member(detail::PlainJson::root, QLatin1String("x")), -1);

    // Forty members, each plain and with a name of its own, so the only thing left to refuse in
    // this object is their number.
    QByteArray many = "{";
    for ( int i = 0; i < 40; i++ )
        many += (i ? ",\"" : "\"") + QByteArray::number(i) + "\":0";
    many += "}";
    // Refused one after the other by the reader that has just taken a good text: an escape, a
    // repeated key at the root and one further in, too many members, a number no double can hold,
    // and a root that is not an object.
    for ( const QByteArray& refused :
          {QByteArray(R"({"a":"\n"})"), QByteArray(R"({"a":1,"b":2,"a":3})"),
           QByteArray(R"({"a":{"b":1,"b":1}})"), many, QByteArray(R"({"a":1e999})"),
           QByteArray(R"([1])")} )
        EXPECT_FALSE(plain.read(refused)) << refused.toStdString();
}

// Shapes read from their text without the parsed tree give the document and the messages
// that the tree gives, for every form of value, plain or not.
TEST(LottieImport, PlainShapesReadAsTheTree)
{
    // Ends right after the "layers" key, so that the list of layers can be appended and the root
    // closed at the end.
    const QByteArray head = R"({"v":"5.7.1","ip":0,"op":60,"fr":30,"w":100,"h":100,"layers":)";
    const QByteArray keyframes = R"({"a":1,"k":[{"t":0,"s":[0,5],"i":{"x":[1],"y":[1]},)"
                                 R"("o":{"x":[0],"y":[0]}},{"t":30,"s":[10,15]}]})";
    // Each a shape of its own, in one group, beside a fill.
    const QByteArray shapes[] = {
        R"({"ty":"rc","s":{"a":0,"k":[4,4]},"r":{"a":0,"k":0},"p":)" + keyframes + "}",
        R"({"ty":"rc","nm":"R","d":1,"ix":2,"bm":0,"hd":false,"s":{"a":0,"k":[4.0,1e2],"ix":3},)"
        R"("r":{"a":0,"k":-0.0},"p":{"a":0,"k":[1.5,-0]}})",
        R"({"ty":"rc","hd":true,"s":{"k":[4,4]},"p":{"k":[{"t":0,"s":[1,1]},{"t":9,"s":[2,2]}]}})",
        R"({"ty":"rc","hd":1,"nm":5,"d":2.5,"s":{"a":2,"k":[{"t":0,"s":[1,1],"h":1},{"t":5,"s":[3,3],"h":0.5}]}})",
        R"({"ty":"rc","s":{"a":"1","k":[1,2]},"r":{"a":1,"k":[{"t":0,"s":[5]},{"t":1,"s":7},{"s":[9]}]}})",
        R"({"ty":"rc","p":{"a":1,"k":[{"t":0,"s":[1,1],"e":[2,2]},{"t":10}]}})",
        R"({"ty":"rc","p":{"a":1,"k":[{"t":0,"s":[1,1]},{"t":10}]}})",
        R"({"ty":"rc","p":{"a":1,"k":[{"t":0,"s":[1,1],"to":[1,2],"ti":[3,4]},{"t":10,"s":[5,5],"to":[1],"ti":["x",1]},{"t":20,"s":[6,6]}]}})",
        R"({"ty":"rc","p":{"a":1,"k":[{"t":"0","s":[1,1]},{"s":[2,2]},{"t":3,"s":[3,3],"h":"1"}]}})",
        R"({"ty":"rc","p":{"a":1,"k":[{"t":0,"s":[1,1],"o":{"x":0.5,"y":[]},"i":{"x":[0.2,9],"y":"a"}},5,{"t":9,"s":[1]}]}})",
        R"({"ty":"rc","p":{"a":1,"k":[{"t":0,"s":[1,1],"o":[1],"i":{"x":null}}]}})",
        R"({"ty":"rc","p":{"a":1,"k":5},"s":{"a":1,"k":[]},"r":{"a":0,"k":[]}})",
        R"({"ty":"rc","s":{"a":0,"k":5},"r":{"a":0,"k":[5]},"p":[1,2]})",
        R"({"ty":"rc","s":{"a":0},"r":{"a":0,"k":"5"},"p":{"a":0,"k":[1,"2"]}})",
        R"({"ty":"rc","s":{"a":0,"k":[1,2]},"zz":1})",
        R"({"ty":"rc","nm":"a\nb","s":{"a":0,"k":[1,2]}})",
        R"({"ty":"rc","mn":"{12345678-1234-1234-1234-123456789abc}","s":{"a":0,"k":[1,2]}})",
        R"({"ty":"rc","mn":"not an id","s":{"a":0,"k":[1,2]}})",
        R"({"ty":"el","s":{"a":0,"k":[3,4]},"p":{"a":0,"k":[1,1]}})",
        R"({"ty":"sr","sy":2,"pt":{"a":0,"k":5},"or":{"a":0,"k":10},"os":{"a":0,"k":50},"r":{"a":0,"k":45}})",
        R"({"ty":"sr","sy":7,"pt":{"a":0,"k":-5}})",
        R"({"ty":"tm","s":{"a":0,"k":10},"e":{"a":1,"k":[{"t":0,"s":[0]},{"t":10,"s":[100]}]},"o":{"a":0,"k":0},"m":2})",
        R"({"ty":"zz","s":{"a":0,"k":3},"r":{"a":0,"k":2},"pt":{"a":0,"k":2}})",
        R"({"ty":"zz","pt":1})",
        R"({"ty":"zz","pt":{"x":1}})",
        R"({"ty":"rd","r":{"a":0,"k":4}})",
        R"({"ty":"pb","a":{"a":0,"k":30}})",
        R"({"ty":"op","a":{"a":0,"k":3},"lj":2,"ml":{"a":0,"k":4}})",
        R"({"ty":"op","lj":9,"ml":4})",
        // Larger than the plain tree takes.
        R"({"ty":"rc","nm":")" + QByteArray(1 << 20, 'n') + R"(","s":{"a":0,"k":[1,2]}})",
    };
    const QByteArray fill = R"({"ty":"fl","c":{"a":0,"k":[1,0,0]},"o":{"a":0,"k":50}})";
    // Puts the given items and a fill into one group of one layer and imports the text twice. Both
    // imports must agree in whether a composition came out, in the messages and their order, and
    // in the export.
    const auto expect_items_read_as_tree = [&](const QByteArray& items) {
        SCOPED_TRACE(items.left(400).toStdString());
        const QByteArray text = head + R"([{"ty":4,"ind":1,"ks":{},"shapes":[{"ty":"gr","it":[)" +
                                items + "," + fill + "]}]}]}";
        QByteArray whole = text;
        // The escape spells the same key to the parser, but the splitter does not accept it, so
        // this copy is parsed as one tree. The rest of the text is the same byte for byte.
        whole.replace("\"layers\":", "\"l\\u0061yers\":");
        QStringList messages, whole_messages;
        // Both calls ask for reading in pieces, so the spelling of the key is the only difference
        // between them.
        auto document = import_lottie(text, &messages, {}, true);
        auto whole_document = import_lottie(whole, &whole_messages, {}, true);
        EXPECT_EQ(main_comp(document.get()) == nullptr, main_comp(whole_document.get()) == nullptr);
        EXPECT_EQ(messages, whole_messages);
        EXPECT_EQ(export_without_uuids(document.get()), export_without_uuids(whole_document.get()));
    };
    const auto expect_read_as_tree = [&](const QByteArray& shape) {
        // The shape goes in twice, so that its second reading comes right after one of the same
        // class and with the same members.
        expect_items_read_as_tree(shape + "," + shape);
    };
    for ( const QByteArray& shape : shapes )
        expect_read_as_tree(shape);
    // Shapes of one class beside others of other members, known or not, in either order.
    QByteArrayList small(std::begin(shapes), std::end(shapes) - 1);
    // The list so far holds all the shapes but the last, whose name alone is a mebibyte long. The
    // two rectangles added here differ in their members: one has a size and a position, the other
    // only a size.
    small.append(R"({"ty":"rc","s":{"a":0,"k":[3,3]},"p":{"a":0,"k":[1,1]}})");
    small.append(R"({"ty":"rc","s":{"a":0,"k":[2,2]}})");
    expect_items_read_as_tree(small.join(','));
    // Run again backwards, because what one shape leaves behind could affect the next, and only
    // the other order would show it.
    std::reverse(small.begin(), small.end());
    expect_items_read_as_tree(small.join(','));

    // Every text one byte away from a plain shape, broken or not.
    const QByteArray& plain = shapes[0];
    const QByteArray bytes = "\"{}[]:,. 1-eatx";
    for ( qsizetype i = 0; i < plain.size(); i++ )
    {
        // Worked on a copy, since removing changes the array in place. A broken text is as good a
        // case as a valid one: both ways of reading must then refuse it with the same messages.
        expect_read_as_tree(QByteArray(plain).remove(i, 1));
        for ( char byte : bytes )
        {
            QByteArray replaced = plain;
            replaced[i] = byte;
            // A byte replaced by itself gives the plain shape again, which has been compared
            // already.
            if ( replaced != plain )
                expect_read_as_tree(replaced);
        }
    }
}

// The shapes of a large file, read in pieces, are named as the document names shapes made
// one at a time: the same suggestions, counting on from the names the file gives.
TEST(LottieImport, ShapesReadInPiecesAreNamedAsOneByOne)
{
    // In the file's order, which the group holds last first; more than ten rectangles, so
    // that the numbers pass from one digit to two.
    const std::pair<const char*, const char*> shapes[] = {
        {"rc", nullptr},     {"el", nullptr},   {"rc", "Rectangle 20"}, {"rc", nullptr},
        {"rc", nullptr},     {"el", "Ellipse"}, {"rc", nullptr},        {"rc", "Box 3"},
        {"rc", nullptr},     {"rc", nullptr},   {"el", nullptr},        {"rc", nullptr},
        {"rc", "Rectangle"}, {"rc", nullptr},   {"rc", nullptr},        {"rc", nullptr},
        {"rc", nullptr},     {"rc", nullptr},   {"el", nullptr},        {"rc", nullptr},
    };
    QByteArrayList items;
    // Writes the name only where one is given, so the others have to be named on import. The
    // position is animated and the size is not, so the shapes have both forms of value.
    for ( const auto& [type, name] : shapes )
    {
        QByteArray item = QByteArray(R"({"ty":")") + type + '"';
        if ( name )
            item += QByteArray(R"(,"nm":")") + name + '"';
        items.append(item + R"(,"s":{"a":0,"k":[4,4]},"p":{"a":1,"k":[{"t":0,"s":[1,1]},)"
                            R"({"t":9,"s":[5,5]}]}})");
    }
    // The last item of the file, and so the first in the group, which is why the group made by
    // hand below starts with its fill.
    items.append(R"({"ty":"fl","c":{"a":0,"k":[1,0,0]},"o":{"a":0,"k":100}})");
    const QByteArray text = shape_file("[{\"ty\":\"gr\",\"it\":[" + items.join(',') + "]}]");
    QStringList messages;
    auto document = import_lottie(text, &messages, {}, true);
    ASSERT_TRUE(main_comp(document.get()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    auto group = qobject_cast<model::Group*>(first_layer(document.get())->shapes[0]);
    ASSERT_TRUE(group);

    // The same group built step by step, as an editor would do it. Names depend on those already
    // taken, so the shapes must go in and be named in the order in which the group holds them.
    model::Document by_hand;
    model::Group hand_group(&by_hand);
    hand_group.shapes.insert(std::make_unique<model::Fill>(&by_hand), -1);
    by_hand.set_best_name(hand_group.shapes[0], {});
    // Backwards through the file's order, to match the group; the -1 appends at the end.
    for ( auto shape = std::rbegin(shapes); shape != std::rend(shapes); ++shape )
    {
        std::unique_ptr<model::ShapeElement> made;
        if ( QByteArray(shape->first) == "rc" )
            made = std::make_unique<model::Rect>(&by_hand);
        else
            made = std::make_unique<model::Ellipse>(&by_hand);
        // The list takes ownership and "made" is empty afterwards, so the pointer it returns is
        // used from here on.
        model::ShapeElement* added = hand_group.shapes.insert(std::move(made), -1);
        // A given name is set at its turn among the others, because it affects the numbers that
        // follow: after "Rectangle 20" the next suggestion has to take the 20 into account.
        if ( shape->second )
            added->name.set(QString::fromLatin1(shape->second));
        else
            by_hand.set_best_name(added, {});
    }
    ASSERT_EQ(group->shapes.size(), hand_group.shapes.size());
    for ( int i = 0; i < group->shapes.size(); i++ )
        EXPECT_EQ(group->shapes[i]->name.get(), hand_group.shapes[i]->name.get()) << i;
    // And the names that come next are those of the document that named them one by one.
    for ( const QString& base : {QStringLiteral("Rectangle"), QStringLiteral("Ellipse"),
                                 QStringLiteral("Fill"), QStringLiteral("Box")} )
        EXPECT_EQ(document->get_best_name(group, base), by_hand.get_best_name(group, base));
}

// A large file read in pieces is edited and undone as any document: nothing is left on the
// undo stack by the reading, and each change reaches the shape's ancestors at once.
TEST(LottieImport, ShapesReadInPiecesEditAndUndo)
{
    QByteArrayList items;
    // The first keyframe of number i is at i, 1, so a rectangle can be told from its neighbours by
    // its position.
    for ( int i = 0; i < 40; i++ )
        items.append(R"({"ty":"rc","s":{"a":0,"k":[4,4]},"p":{"a":1,"k":[{"t":0,"s":[)" +
                     QByteArray::number(i) + R"(,1]},{"t":9,"s":[5,5]}]}})");
    items.append(R"({"ty":"fl","c":{"a":0,"k":[1,0,0]},"o":{"a":0,"k":100}})");
    auto document = import_lottie(shape_file("[{\"ty\":\"gr\",\"it\":[" + items.join(',') + "]}]"),
                                  nullptr, {}, true);
    ASSERT_TRUE(main_comp(document.get()));
    // Had the import gone through undoable changes, the user could undo parts of opening the file.
    EXPECT_EQ(document->undo_stack().count(), 0);
    model::Layer* layer = first_layer(document.get());
    auto group = qobject_cast<model::Group*>(layer->shapes[0]);
    ASSERT_TRUE(group);
    // The last in the group is the file's first rectangle, number 0, whose position therefore
    // starts at 0, 1.
    auto rect = qobject_cast<model::Rect*>(group->shapes[group->shapes.size() - 1]);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->position.keyframe_count(), 2);
    EXPECT_EQ(rect->position.keyframe(0)->value().toPointF(), QPointF(0, 1));

    int group_told = 0, layer_told = 0, rect_told = 0;
    // The signals of the group and of the layer stand for the shape's two ancestors. If the links
    // to them were not set up by the reading, the rectangle would change while their cached bounds
    // stayed as they were.
    QObject::connect(group, &model::VisualNode::bounding_rect_changed, [&] { group_told++; });
    QObject::connect(layer, &model::VisualNode::bounding_rect_changed, [&] { layer_told++; });
    QObject::connect(rect, &model::Object::property_changed,
                     [&](const model::BaseProperty* property, const QVariant&) {
                         // Other properties may report a change too; only those of the size are
                         // counted.
                         rect_told += property == &rect->size;
                     });
    // Taken before the change, to compare with the bounds after it and again after the undo.
    const QRectF before = group->local_bounding_rect(0);
    ASSERT_TRUE(rect->size.set_undoable(QVariant(QSizeF(40, 40)), true));
    EXPECT_EQ(rect->size.get(), QSizeF(40, 40));
    // At least once, and not an exact number: how often a change is told is left open, only that
    // it has been told by the time the call returns.
    EXPECT_GE(rect_told, 1);
    EXPECT_GE(group_told, 1);
    EXPECT_GE(layer_told, 1);
    // Growing from 4 by 4 to 40 by 40 goes past what the other rectangles cover, so the group's
    // bounds must differ.
    EXPECT_NE(group->local_bounding_rect(0), before);
    EXPECT_EQ(document->undo_stack().count(), 1);

    // Set back to zero, so that the signals of the undo are counted on their own and those of the
    // first change cannot stand in for them.
    group_told = layer_told = rect_told = 0;
    ASSERT_TRUE(document->undo());
    EXPECT_EQ(rect->size.get(), QSizeF(4, 4));
    EXPECT_GE(rect_told, 1);
    EXPECT_GE(group_told, 1);
    EXPECT_GE(layer_told, 1);
    // The bounds are exactly those from before, which shows that the undo reached the group as
    // well as the rectangle.
    EXPECT_EQ(group->local_bounding_rect(0), before);
    ASSERT_TRUE(document->redo());
    EXPECT_EQ(rect->size.get(), QSizeF(40, 40));
}

// Each text is checked in two ways: whether the splitter takes it at all, and whether importing it
// gives the same as the whole tree. The second must hold for a refused text too, since the import
// then falls back to parsing it whole.
TEST(LottieImport, LayersParsedOneAtATimeReadAsTheWholeTree)
{
    const QByteArray head = R"({"v":"5.7.1","ip":0,"op":60,"fr":30,"w":100,"h":100,"layers":)";
    // Both shapes are in the strict grammar, so in the texts below it is what surrounds them that
    // decides how they are read.
    const QByteArray rect = R"({"ty":"rc","nm":"R","s":{"a":0,"k":[10,10]},"p":{"a":0,"k":[5,5]}})";
    const QByteArray fill = R"({"ty":"fl","c":{"a":0,"k":[1,0,0]},"o":{"a":0,"k":50}})";
    // Each text, and whether it is read in pieces: the others parse whole.
    const std::pair<QByteArray, bool> cases[] = {
        {head + R"([{"ty":4,"ind":1,"nm":"L","ks":{},"shapes":[)" + rect + "," + fill +
             R"(,{"ty":"xx","nm":"A"},{"nm":"B"}]}]})",
         true},
        // A shape that is not an object.
        {head + R"([{"ty":4,"shapes":[)" + rect + ",1]}]}", false},
        // Brackets, braces, commas and escaped quotes inside strings.
        {head + R"([{"ty":4,"nm":"a]\"}[{,","shapes":[{"ty":"gr","nm":"}\\\"]","it":[)" + rect +
             "," + fill + R"(,{"ty":"tr","o":{"k":40}}]}]}]})",
         true},
        // A solid layer with shapes it does not read, and a shape layer with two lists.
        {head + R"([{"ty":1,"ind":1,"sw":10,"sh":10,"sc":"#ff0000","shapes":[)" + rect +
             R"(]},)"
             R"({"ty":4,"ind":2,"shapes":[)" +
             rect + R"(],"shapes":[)" + fill + "]}]}",
         false},
        {head + R"([{"ty":1,"ind":1,"sw":10,"sh":10,"sc":"#ff0000","shapes":[)" + rect + "]}]}",
         true},
        {head + R"([{"ty":4,"ind":1,"sh\u0061pes":[)" + rect +
             R"(]},{"ty":4,"ind":2,"shapes":[]}]})",
         false},
        // Mattes and parents over shape layers, with white space everywhere.
        {head + " [ {\"ty\":4 ,\"ind\":1,\"td\":1,\"shapes\" : [ " + rect +
             " ] } ,\n{\"ty\":4,\"ind\":2,\"tt\":1,\"parent\":3,\"shapes\":[\t" + fill + "," +
             rect + "\r\n]}, {\"ty\":3,\"ind\":3,\"ks\":{\"p\":{\"k\":[10,0]}}} ] }\n",
         true},
        {head + R"({"ty":4}})", false},
        // Broken texts: a shape, the list of shapes, the layers and what follows the root.
        {head + R"([{"ty":4,"shapes":[{"ty":"rc",}]}]})", false},
        {head + R"([{"ty":4,"shapes":[)" + rect + " " + fill + "]}]}", false},
        {head + R"([{"ty":4,"shapes":[)" + rect + R"(]},]})", false},
        {head + R"([{"ty":4,"shapes":[)" + rect + R"(]}]} x)", false},
        {head + R"([{"ty":4,"shapes":[)" + rect + R"(]}]})" + "\xff", false},
        // An unknown escape, which the parser lets through.
        {head + R"([{"ty":4,"shapes":[{"ty":"rc","nm":"\q"}]}]})", true},
        // Shapes in the strict grammar before one outside it, broken or not, and a layer
        // after them.
        {head + R"([{"ty":4,"shapes":[)" + rect + "," + fill +
             R"(,{"ty":"rc","nm":"\q"},7]},{"ty":4,"shapes":[)" + rect + "]}]}",
         false},
        {head + R"([{"ty":4,"shapes":[)" + rect + "," + fill +
             R"(,{"ty":"rc","nm":"\q"}]},{"ty":4,"shapes":[)" + rect + "]}]}",
         true},
        {head + R"([{"ty":4,"shapes":[)" + rect + "," + fill + R"(,{"ty":"rc",}]}]})", false},
        // Shapes made from their type and name alone: the last of two types, an escaped
        // name or key, types and names that are not text, and a type after the items.
        {head + R"([{"ty":4,"shapes":[{"ty":"xx","nm":"A","ty":"rc","s":{"a":0,"k":[1,2]}},)"
                R"({"nm":"B\u00e9","ty":"yy"},{"n\u006d":"C","ty":"zz"},{"ty":5,"nm":"D"},)"
                R"({"ty":"zz","nm":["E"]},{"nm":"F","it":[{"ty":"qq","nm":"G"}],"ty":"gr"}]}]})",
         true},
        // Unnamed shapes of the same type text share what making them reads, named ones
        // do not: types that are not text and escaped types, each twice, around names.
        {head +
             R"([{"ty":4,"shapes":[{"ty":5},{"ty":"r\u0063","s":{"a":0,"k":[1,2]}},)"
             R"({"ty":"rc","nm":"Q"},{"ty":"rc"},{"ty":5,"nm":"E"},{"ty":5},)"
             R"({"ty":"r\u0063","nm":"\u0051"},{"ty":"r\u0063"},{"ty":"rc"},{"ty":"rc","nm":"S"}]}]})",
         true},
        // Groups read item by item: nested, with two transforms (the last counts) not at the
        // end, a transform of its type alone, items that are not objects or not shapes, and
        // groups whose items are in doubt ("it" twice, not an array, an escaped key).
        {head + R"([{"ty":4,"shapes":[{"ty":"gr","nm":"G1","it":[{"ty":"tr","o":{"k":10}},)" +
             rect + R"(,{"ty":"gr","it":[)" + fill + R"(,{"ty":"tr"},7,{"nm":"N"},)" + rect +
             R"(]},{"ty":"tr","p":{"a":0,"k":[3,4]},"o":{"a":0,"k":60}},)" + fill +
             R"(]},)"
             R"({"ty":"gr","it":[)" +
             rect + R"(],"it":[)" + fill + "," + rect +
             R"(]},{"ty":"gr","it":5},{"ty":"gr","it":[{"t\u0079":"tr","o":{"k":5}},)" + rect +
             R"(,{"ty":"tr","o":{"a":0,"k":30}}]}]}]})",
         true},
        // Layers, shapes and groups larger than the scanner walks again, nested deeper than
        // it keeps ends for.
        {head + R"([{"ty":4,"nm":")" + QByteArray(5000, 'n') + R"(","shapes":[{"ty":"gr","it":[)" +
             rect + R"(,{"ty":"gr","nm":")" + QByteArray(5000, 'g') + R"(","x":)" +
             QByteArray(100, '[') + QByteArray(100, ']') + R"(,"it":[)" + fill + "," + rect +
             R"(]}]},)" + rect + R"(]},{"ty":4,"shapes":[)" + fill + "]}]}",
         true},
    };
    for ( const auto& [text, in_pieces] : cases )
    {
        SCOPED_TRACE(text.toStdString());
        detail::LottiePieces pieces;
        // A false here is no failure of the import; it only says that this text is left to the
        // parser as a whole. The expectation keeps a case from passing without the code that it
        // was written for.
        EXPECT_EQ(detail::split_lottie(text, pieces), in_pieces);
        QByteArray whole = text;
        // In a text that is refused anyway the two imports take the same path, and the comparison
        // then only shows that the escaped key makes no difference.
        whole.replace("\"layers\":", "\"l\\u0061yers\":");
        QStringList messages, whole_messages;
        auto document = import_lottie(text, &messages, {}, true);
        auto whole_document = import_lottie(whole, &whole_messages, {}, true);
        EXPECT_EQ(messages, whole_messages);
        EXPECT_EQ(export_without_uuids(document.get()), export_without_uuids(whole_document.get()));
        // Compared as well because the exports of two documents without a composition are both
        // empty and say nothing on their own.
        EXPECT_EQ(main_comp(document.get()) == nullptr, main_comp(whole_document.get()) == nullptr);
    }
}

} // namespace
