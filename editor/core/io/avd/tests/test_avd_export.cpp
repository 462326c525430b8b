// The drawable writer: exact text of a small drawing, names, timing, what is left out, and
// round trips through our reader, checked well-formed by xmllint.
#include <gtest/gtest.h>

#include <type_traits>

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

#include "avd_fixture.hpp"
#include "svg_fixture.hpp"

using namespace kelvane;
using namespace kelvane::model;

namespace {

// A document with one 512 by 512 composition of 90 frames at 60 per second, which is 1.5 seconds.
// Expected times in the tests follow from this: one frame is 1000 / 60 milliseconds.
struct Drawing
{
    Drawing()
    {
        comp = document.assets()->add_comp_no_undo();
        comp->name.set(QStringLiteral("Anim"));
        comp->width.set(512);
        comp->height.set(512);
        comp->fps.set(60);
        comp->get_animation()->last_frame.set(90);
    }

    // Appends a new element of type T and returns it with its own type, so a test can set
    // properties straight away. The name defaults to empty, which the tests use for styles and for
    // a group without a name.
    template <class T>
    T* add(ObjectListProperty<ShapeElement>& list, const QString& name = {})
    {
        auto added = static_cast<T*>(list.insert(std::make_unique<T>(&document), -1));
        added->name.set(name);
        // A layer spans the composition, as one added in the window does.
        if constexpr ( std::is_base_of_v<Layer, T> )
            added->animation->last_frame.set(comp->get_animation()->last_frame.get());
        return added;
    }
    Rect* rect(ObjectListProperty<ShapeElement>& list, const QString& name, QPointF pos,
               QSizeF size)
    {
        auto r = add<Rect>(list, name);
        r->position.set(pos);
        r->size.set(size);
        return r;
    }

    Document document;
    // Owned by the document, so it must not be used after the Drawing is gone.
    Composition* comp;
};

// Namespace processing is switched on, as the attributeNS lookups below depend on it. The check is
// an EXPECT because ASSERT cannot be used in a function that returns a value. Broken text
// therefore yields an empty document, with the text in the failure message.
QDomDocument parse(const QByteArray& text)
{
    QDomDocument dom;
    EXPECT_TRUE(dom.setContent(text, true)) << text.constData();
    return dom;
}

// Searches depth first, testing an element before its children. A target element has the same
// android:name as the group it animates, but the drawing is written ahead of the targets, so the
// drawing's element is found first. Without a match the result is a null element.
QDomElement find_named(const QDomElement& element, const QString& name)
{
    static const QString android = QStringLiteral("http://schemas.android.com/apk/res/android");
    if ( element.attributeNS(android, QStringLiteral("name")) == name )
        return element;
    for ( QDomElement child = element.firstChildElement(); !child.isNull();
          child = child.nextSiblingElement() )
    {
        QDomElement found = find_named(child, name);
        if ( !found.isNull() )
            return found;
    }
    return {};
}

// Reads an attribute in the android namespace. A missing attribute or a null element gives an
// empty string, so a comparison with a real value fails instead of crashing.
QString android(const QDomElement& element, const char* name)
{
    return element.attributeNS(QStringLiteral("http://schemas.android.com/apk/res/android"),
                               QString::fromLatin1(name));
}

} // namespace

TEST(AvdExport, SmallDrawingGivesExactText)
{
    Drawing d;
    auto layer = d.add<Layer>(d.comp->shapes, QStringLiteral("L"));
    auto fill = d.add<Fill>(layer->shapes);
    // Opaque red must come out as #ffff0000, with the alpha digits in front.
    fill->color.set(QColor(255, 0, 0));
    auto stroke = d.add<Stroke>(layer->shapes);
    // Fully transparent with small components: this checks the zero padding, as the expected text
    // is #000a0b0c.
    stroke->color.set(QColor(10, 11, 12, 0));
    stroke->width.set(4);
    stroke->cap.set(Stroke::RoundCap);
    stroke->join.set(Stroke::BevelJoin);
    stroke->miter_limit.set(4);
    auto trim = d.add<Trim>(layer->shapes);
    trim->start.set(0.25);
    trim->end.set(0.75);
    auto path = d.add<Path>(layer->shapes, QStringLiteral("P"));
    // A triangle whose points have no separate handles, so in the expected path data each control
    // point repeats an end point. Closing adds the third curve back to 0,0 before the Z.
    math::bezier::Bezier bezier;
    bezier.add_point(QPointF(0, 0));
    bezier.add_point(QPointF(10, 0));
    bezier.add_point(QPointF(10, 10));
    bezier.close();
    path->shape.set(bezier);
    // Three keyframes make two animators. Frames 0 to 30 last 500 ms, and frames 30 to 90 start at
    // 500 and last 1000 ms. The value at the first keyframe, 0, is also the static rotation of the
    // group.
    layer->transform->rotation.set_keyframe(0, 0);
    layer->transform->rotation.set_keyframe(30, 90);
    layer->transform->rotation.set_keyframe(90, 45);

    auto saved = avd_test::save_avd(d.comp);
    ASSERT_TRUE(saved.ok);
    // Everything in this drawing can be expressed in the format, so not a single message may
    // appear.
    EXPECT_TRUE(saved.messages.isEmpty()) << saved.messages.join(u'\n').toStdString();
    const QString expected = QStringLiteral(
        R"(<animated-vector xmlns="http://schemas.android.com/apk/res/android" xmlns:aapt="http://schemas.android.com/aapt" xmlns:android="http://schemas.android.com/apk/res/android">
    <aapt:attr name="android:drawable">
        <vector android:width="512dp" android:height="512dp" android:viewportWidth="512" android:viewportHeight="512" android:name="Anim">
            <group android:name="L" android:pivotX="0" android:pivotY="0" android:translateX="0" android:translateY="0" android:scaleX="1" android:scaleY="1" android:rotation="0">
                <path android:name="P" android:pathData="M 0,0 C 0,0 10,0 10,0 10,0 10,10 10,10 10,10 0,0 0,0 Z" android:fillColor="#ffff0000" android:fillAlpha="1" android:fillType="nonZero" android:strokeColor="#000a0b0c" android:strokeAlpha="1" android:strokeWidth="4" android:strokeMiterLimit="4" android:strokeLineCap="round" android:strokeLineJoin="bevel" android:trimPathStart="0.25" android:trimPathEnd="0.75" android:trimPathOffset="0"/>
            </group>
        </vector>
    </aapt:attr>
    <target android:name="L">
        <aapt:attr name="android:animation">
            <set>
                <objectAnimator android:propertyName="rotation" android:valueType="floatType" android:startOffset="0" android:valueFrom="0" android:valueTo="90" android:duration="500" android:interpolator="@android:anim/linear_interpolator"/>
                <objectAnimator android:propertyName="rotation" android:valueType="floatType" android:startOffset="500" android:valueFrom="90" android:valueTo="45" android:duration="1000" android:interpolator="@android:anim/linear_interpolator"/>
            </set>
        </aapt:attr>
    </target>
</animated-vector>
)");
    // The order of attributes carries no meaning in XML, so both sides are sorted first. Element
    // order, values and indentation still have to match.
    EXPECT_EQ(svg_test::sorted_attributes(QString::fromUtf8(saved.text)).toStdString(),
              svg_test::sorted_attributes(expected).toStdString());
}

TEST(AvdExport, NamesAndWhatIsLeftOut)
{
    Drawing d;
    // A shape directly in the composition has no group to be written in, which gives the first of
    // the two expected warnings. The fill beside it gives none.
    d.add<Rect>(d.comp->shapes, QStringLiteral("Loose"));
    d.add<Fill>(d.comp->shapes);
    // Told once, however many there are.
    d.add<Image>(d.comp->shapes);
    d.add<Image>(d.comp->shapes);
    auto layer = d.add<Layer>(d.comp->shapes, QStringLiteral("L"));
    // This fill applies to both A and B, which is why they end up in one path, although Sub stands
    // between them in the list.
    d.add<Fill>(layer->shapes);
    d.rect(layer->shapes, QStringLiteral("A"), {5, 5}, {4, 4});
    auto sub = d.add<Group>(layer->shapes, QStringLiteral("Sub"));
    // The same name is used again in Other, to force a clash between two separate groups.
    d.rect(sub->shapes, QStringLiteral("Shape"), {5, 5}, {4, 4});
    d.rect(layer->shapes, QStringLiteral("B"), {9, 9}, {4, 4});
    auto other = d.add<Group>(d.comp->shapes, QStringLiteral("Other"));
    d.rect(other->shapes, QStringLiteral("Shape"), {5, 5}, {4, 4});
    // Left without a name on purpose, so that the writer has to make one up.
    auto unnamed = d.add<Group>(d.comp->shapes);
    auto hidden = d.add<Layer>(d.comp->shapes, QStringLiteral("Hidden"));
    // Two different switches are tested: Hidden is invisible, while Guide is visible but excluded
    // from rendering.
    hidden->visible.set(false);
    d.rect(hidden->shapes, QStringLiteral("H"), {5, 5}, {4, 4});
    auto guide = d.add<Layer>(d.comp->shapes, QStringLiteral("Guide"));
    guide->render.set(false);
    d.rect(guide->shapes, QStringLiteral("G"), {5, 5}, {4, 4});

    auto saved = avd_test::save_avd(d.comp);
    ASSERT_TRUE(saved.ok);
    // The whole list is compared, which also proves that the hidden and guide layers are dropped
    // without a message and that the second image adds none.
    EXPECT_EQ(saved.messages, (QStringList{QStringLiteral("W: Loose should be in a group"),
                                           QStringLiteral("W: Image is not supported")}));
    const QDomDocument dom = parse(saved.text);
    const QDomElement root = dom.documentElement();
    const QDomElement group = find_named(root, QStringLiteral("L"));
    ASSERT_FALSE(group.isNull());
    // The sub-group comes first, then one path for both shapes, with a forced suffix.
    const QDomElement first = group.firstChildElement();
    // The sub-group is the first child even though A was added before it.
    EXPECT_EQ(android(first, "name"), QStringLiteral("Sub"));
    EXPECT_EQ(android(first.firstChildElement(), "name"), QStringLiteral("Shape"));
    EXPECT_EQ(first.nextSiblingElement().tagName(), QStringLiteral("path"));
    // The merged path cannot take the name of a single shape, so it is named after its layer with
    // a number added.
    EXPECT_EQ(android(first.nextSiblingElement(), "name"), QStringLiteral("L_0"));
    // Animation targets are found by name, so two elements called Shape would be ambiguous. The
    // later one gets a suffix.
    EXPECT_FALSE(find_named(root, QStringLiteral("Shape_1")).isNull())
        << "the second Shape is told apart";
    EXPECT_TRUE(android(find_named(root, QStringLiteral("Other")).firstChildElement(), "pathData")
                    .startsWith(QLatin1String("M ")));
    // The made-up name is item_ followed by the element's uuid as 32 hex digits without dashes or
    // braces.
    EXPECT_FALSE(
        find_named(root, QStringLiteral("item_") + unnamed->uuid.get().toString(QUuid::Id128))
            .isNull());
    // Hidden and guide layers stay out of the drawing.
    EXPECT_TRUE(find_named(root, QStringLiteral("Hidden")).isNull());
    EXPECT_TRUE(find_named(root, QStringLiteral("Guide")).isNull());
}

// Checks the conversion from frames to milliseconds, frame * 1000 / fps, with rates that do not
// divide evenly and with a rate of zero.
TEST(AvdExport, TimesKeepFractionalFrameRates)
{
    struct Case
    {
        float fps;
        double frame;
        const char* offset;
    };
    // One frame at 24 is 1000 / 24 = 41.6667. Thirty frames at 29.97 are 1001.001, which six
    // digits shorten to 1001. For a rate of zero the expected 500 corresponds to 30 frames at 60
    // per second.
    const Case cases[] = {
        {24, 1, "41.6667"},
        {29.97f, 30, "1001"},
        {0, 30, "500"}, // a rate that cannot time anything: the editor's default
    };
    for ( const Case& c : cases )
    {
        Drawing d;
        d.comp->fps.set(c.fps);
        auto layer = d.add<Layer>(d.comp->shapes, QStringLiteral("L"));
        d.rect(layer->shapes, QStringLiteral("R"), {5, 5}, {4, 4});
        // The first animator starts at the first keyframe, so its startOffset is the time of
        // c.frame itself. The second keyframe is there to give it something to animate towards.
        layer->transform->rotation.set_keyframe(c.frame, 0);
        layer->transform->rotation.set_keyframe(c.frame * 2, 10);
        auto saved = avd_test::save_avd(d.comp);
        // Takes the first animator in document order. If none were written, the element would be
        // null and the offset empty, and the comparison below would fail.
        const QDomElement animator = parse(saved.text)
                                         .documentElement()
                                         .elementsByTagName(QStringLiteral("objectAnimator"))
                                         .at(0)
                                         .toElement();
        EXPECT_EQ(android(animator, "startOffset"), QString::fromLatin1(c.offset)) << c.fps;
    }
}

// One drawing covers three features at once: a parent's transform applied to a layer outside it, a
// mask turned into a clip, and a gradient written inline.
TEST(AvdExport, GradientsClipsAndParentsAreWritten)
{
    Drawing d;
    auto parent = d.add<Layer>(d.comp->shapes, QStringLiteral("P"));
    // Position and anchor differ so that the translation can be told from both: 110 - 10 = 100 and
    // 70 - 20 = 50, with the anchor itself as the pivot.
    parent->transform->position.set(QPointF(110, 70));
    parent->transform->anchor_point.set(QPointF(10, 20));
    auto masked = d.add<Layer>(d.comp->shapes, QStringLiteral("M"));
    // M stays a sibling of P in the composition and is linked to it just by this property. The
    // writer has to wrap M in a group that repeats P's transform.
    masked->parent.set(parent);
    // With a mask set, the first shape of the layer, here the Clip group, serves as the mask and
    // is not drawn.
    masked->mask->mask.set(MaskSettings::Alpha);
    auto clip = d.add<Group>(masked->shapes, QStringLiteral("Clip"));
    d.rect(clip->shapes, QStringLiteral("C1"), {5, 5}, {4, 4});
    d.rect(clip->shapes, QStringLiteral("C2"), {15, 5}, {4, 4});
    auto colors = d.document.assets()->add_gradient_colors();
    colors->colors.set(QGradientStops{{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}});
    auto gradient = d.document.assets()->add_gradient();
    gradient->colors.set(colors);
    gradient->type.set(Gradient::Conical);
    gradient->end_point.set(QPointF(100, 0));
    d.add<Fill>(masked->shapes)->use.set(gradient);
    d.rect(masked->shapes, QStringLiteral("R"), {50, 50}, {40, 40});

    auto saved = avd_test::save_avd(d.comp);
    const QDomElement root = parse(saved.text).documentElement();
    // The wrapping group has a suffixed name, P_0, which keeps it apart from the layer P.
    const QDomElement chain = find_named(root, QStringLiteral("P_0"));
    ASSERT_FALSE(chain.isNull());
    EXPECT_EQ(android(chain, "pivotX"), QStringLiteral("10"));
    EXPECT_EQ(android(chain, "translateX"), QStringLiteral("100"));
    EXPECT_EQ(android(chain, "translateY"), QStringLiteral("50"));
    const QDomElement layer = find_named(chain, QStringLiteral("M"));
    ASSERT_FALSE(layer.isNull());
    // The clip must be the first child, because a clip-path affects the siblings that come after
    // it.
    const QDomElement clip_path = layer.firstChildElement();
    EXPECT_EQ(clip_path.tagName(), QStringLiteral("clip-path"));
    // Each M begins a subpath, so two of them show that both rectangles were joined into one
    // clip-path. Two separate clip-paths would intersect, and these rectangles do not overlap.
    EXPECT_EQ(android(clip_path, "pathData").count(u'M'), 2);
    EXPECT_TRUE(find_named(layer, QStringLiteral("C1")).isNull() &&
                find_named(layer, QStringLiteral("Clip_1")).isNull())
        << "the mask only clips";
    const QDomElement path = find_named(layer, QStringLiteral("R"));
    // The colour must not be given twice: the aapt:attr child already supplies fillColor.
    EXPECT_FALSE(path.hasAttributeNS(QStringLiteral("http://schemas.android.com/apk/res/android"),
                                     QStringLiteral("fillColor")));
    const QDomElement aapt = path.firstChildElement();
    // The name on aapt:attr has no namespace prefix, so it is read with attribute() and not with
    // the android helper.
    EXPECT_EQ(aapt.attribute(QStringLiteral("name")), QStringLiteral("android:fillColor"));
    const QDomElement written = aapt.firstChildElement();
    EXPECT_EQ(android(written, "type"), QStringLiteral("sweep"));
    EXPECT_EQ(android(written, "endX"), QStringLiteral("100"));
    // The first and last items together show that the stops are written in order and with alpha.
    EXPECT_EQ(android(written.firstChildElement(), "color"), QStringLiteral("#ffff0000"));
    EXPECT_EQ(android(written.lastChildElement(), "offset"), QStringLiteral("1"));
}

// A drawable's radial gradient has a centre and a radius only: a focal point is left out,
// and said to be.
TEST(AvdExport, FocalPointIsToldLeftOut)
{
    Drawing d;
    auto colors = d.document.assets()->add_gradient_colors();
    colors->colors.set(QGradientStops{{0, QColor(255, 0, 0)}, {1, QColor(0, 0, 255)}});
    auto gradient = d.document.assets()->add_gradient();
    // The name is set because the warning starts with it.
    gradient->name.set(QStringLiteral("Glow"));
    gradient->colors.set(colors);
    gradient->type.set(Gradient::Radial);
    gradient->start_point.set(QPointF(50, 50));
    gradient->end_point.set(QPointF(90, 50));
    // Ten units right of and above the start point at 50,50. A highlight equal to the start point
    // would give no warning.
    gradient->highlight.set(QPointF(60, 40));
    auto group = d.add<Group>(d.comp->shapes, QStringLiteral("G"));
    d.add<Fill>(group->shapes)->use.set(gradient);
    d.rect(group->shapes, QStringLiteral("R"), {50, 50}, {40, 40});

    auto saved = avd_test::save_avd(d.comp);
    ASSERT_TRUE(saved.ok);
    // The comparison covers the complete list, so the radial gradient may cause this one message
    // and no other.
    EXPECT_EQ(saved.messages, QStringList{QStringLiteral(
                                  "W: Glow: the focal point of a radial gradient is not written")});
}

// Writes a drawing, reads it back and compares it twice: first property by property, then as
// rendered pixels.
TEST(AvdExport, RoundTripKeepsValuesAndAnimation)
{
    Drawing d;
    auto layer = d.add<Layer>(d.comp->shapes, QStringLiteral("L"));
    layer->animation->last_frame.set(90);
    // A non-zero anchor makes the check meaningful, since the format stores a pivot and a
    // translation and the reader has to add them up again.
    layer->transform->anchor_point.set(QPointF(100, 100));
    layer->transform->position.set_keyframe(0, QPointF(100, 100));
    layer->transform->position.set_keyframe(60, QPointF(300, 200));
    // Different factors for the two axes, so a swap of x and y would be noticed.
    layer->transform->scale.set(QVector2D(2, 0.5));
    auto fill = d.add<Fill>(layer->shapes);
    fill->color.set_keyframe(0, QColor(200, 40, 40));
    // The second colour is half transparent, so the alpha channel has to survive the animation as
    // well.
    fill->color.set_keyframe(60, QColor(40, 40, 200, 128));
    fill->fill_rule.set(Fill::EvenOdd);
    auto stroke = d.add<Stroke>(layer->shapes);
    stroke->width.set_keyframe(0, 2);
    // Ends at frame 30, earlier than the other animations, to check that each property keeps its
    // own timing.
    stroke->width.set_keyframe(30, 6);
    stroke->color.set(QColor(0, 128, 0));
    auto ellipse = d.add<Ellipse>(layer->shapes, QStringLiteral("E"));
    ellipse->position.set(QPointF(100, 100));
    ellipse->size.set_keyframe(0, QSizeF(50, 50));
    ellipse->size.set_keyframe(60, QSizeF(150, 80));

    auto saved = avd_test::save_avd(d.comp);
    ASSERT_TRUE(saved.ok);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The tool is optional. Where it is not installed, this step is skipped and the rest of the
    // test still runs.
    if ( !xmllint.isEmpty() )
    {
        QFile out(dir.filePath(QStringLiteral("out.xml")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(saved.text);
        // Closing flushes the text to disk before the other process reads it.
        out.close();
        QProcess lint;
        lint.start(xmllint, {QStringLiteral("--noout"), out.fileName()});
        // Waits at most 60 seconds, so a stuck process fails the test instead of hanging it.
        ASSERT_TRUE(lint.waitForFinished(60000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
    }

    // The data comes from memory. The path is just the name the reader is given, and the file need
    // not exist when xmllint was skipped.
    auto opened = avd_test::open_avd(saved.text, dir.filePath(QStringLiteral("out.xml")));
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.warnings().isEmpty()) << opened.warnings().join(u'\n').toStdString();
    EXPECT_EQ(opened.comp()->width.get(), 512);
    // The animation lasts as long as the document, past its last keyframe at 60.
    EXPECT_EQ(opened.comp()->animation->last_frame.get(), d.comp->animation->last_frame.get());
    // The reader puts the content in a layer of its own, so the original layer L is found one
    // level deeper, as a group.
    auto outer = qobject_cast<Layer*>(opened.comp()->shapes[0]);
    ASSERT_TRUE(outer);
    auto group = qobject_cast<Group*>(outer->shapes[0]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->transform->anchor_point.get(), QPointF(100, 100));
    EXPECT_EQ(group->transform->scale.get(), QVector2D(2, 0.5));
    ASSERT_EQ(group->transform->position.keyframe_count(), 2);
    // 60 frames were written as 1000 ms and must return as frame 60.
    EXPECT_EQ(group->transform->position.keyframe(1)->time(), 60);
    // The written translation ends at 200,100, and adding the pivot of 100,100 restores the
    // position.
    EXPECT_EQ(group->transform->position.keyframe(1)->value().toPointF(), QPointF(300, 200));
    // A path element is read as a group holding the fill, the stroke and the outline in that
    // order, which the indexes 0, 1 and 2 below rely on.
    auto path = qobject_cast<Group*>(group->shapes[0]);
    ASSERT_TRUE(path);
    auto read_fill = qobject_cast<Fill*>(path->shapes[0]);
    // The colour, first of the attributes that end last, holds its value to the document's end.
    ASSERT_EQ(read_fill->color.keyframe_count(), 3);
    EXPECT_EQ(read_fill->color.keyframe(1)->value().value<QColor>(), QColor(40, 40, 200, 128));
    EXPECT_EQ(read_fill->color.keyframe(2)->value().value<QColor>(), QColor(40, 40, 200, 128));
    EXPECT_EQ(read_fill->fill_rule.get(), Fill::EvenOdd);
    auto read_stroke = qobject_cast<Stroke*>(path->shapes[1]);
    EXPECT_EQ(read_stroke->color.get(), QColor(0, 128, 0));
    // The width has no extra keyframe, as the colour already holds the length.
    ASSERT_EQ(read_stroke->width.keyframe_count(), 2);
    EXPECT_EQ(read_stroke->width.keyframe(1)->time(), 30);
    EXPECT_FLOAT_EQ(read_stroke->width.keyframe(1)->value().toFloat(), 6);
    // An ellipse has no counterpart in the format, so it returns as a plain path. Its animated
    // size has become two keyframes of the outline.
    auto outline = qobject_cast<Path*>(path->shapes[2]);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->shape.keyframe_count(), 2);

    // The drawing itself matches at the start and halfway, where every symmetric easing
    // agrees: easing is not written, the platform plays its default.
    for ( double frame : {0.0, 30.0} )
    {
        const QImage ours = d.comp->render_image(frame, QSize(128, 128), Qt::transparent);
        const QImage back = opened.comp()->render_image(frame, QSize(128, 128), Qt::transparent);
        double total = 0;
        for ( int y = 0; y < 128; y++ )
            for ( int x = 0; x < 128; x++ )
                total += std::abs(qAlpha(ours.pixel(x, y)) - qAlpha(back.pixel(x, y)));
        // The mean difference per pixel must stay below 3 of 255, which leaves room for
        // antialiasing and rounding but not for a displaced shape.
        EXPECT_LT(total / (128 * 128), 3.0) << "frame " << frame;
    }
}

// Drawings the drawable format holds only as outlines: text, and clips by the even-odd rule
// or through another clip. Written and read back, they draw as the SVG they came from.
TEST(AvdExport, OutlinesStandInForTextAndEvenOddClips)
{
    // In turn: filled and stroked text, a clip by the even-odd rule, the same clip inside a second
    // one, and a clip made of text. The star crosses itself, so even-odd leaves its middle open
    // while the non-zero rule would fill it, and a lost rule shows up in the picture.
    const char* bodies[] = {
        "<text x='10' y='60' font-size='40' fill='green' stroke='navy'>Ab</text>",
        "<clipPath id='star'><path d='M 50 5 L 76 85 L 8 35 L 92 35 L 24 85 Z' "
        "clip-rule='evenodd'/></clipPath>"
        "<rect width='100' height='100' fill='green' clip-path='url(#star)'/>",
        "<clipPath id='star'><path d='M 50 5 L 76 85 L 8 35 L 92 35 L 24 85 Z' "
        "clip-rule='evenodd'/></clipPath><clipPath id='disc'><circle cx='50' cy='50' "
        "r='30'/></clipPath><g clip-path='url(#disc)'><rect width='100' height='100' "
        "fill='green' clip-path='url(#star)'/></g>",
        "<clipPath id='t'><text x='10' y='70' font-size='60'>H</text></clipPath>"
        "<rect width='100' height='100' fill='green' clip-path='url(#t)'/>",
    };
    for ( const char* body : bodies )
    {
        // Each body is wrapped in a 100 by 100 root, so the render size below maps one unit to one
        // pixel.
        const auto direct = svg_test::import_svg(
            QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>") + body +
            "</svg>");
        ASSERT_TRUE(direct.ok) << body;
        const auto saved = avd_test::save_avd(direct.comp());
        ASSERT_TRUE(saved.ok) << body;
        // Nothing may be reported as left out, since the outlines are meant to replace these
        // features completely.
        EXPECT_TRUE(saved.messages.isEmpty()) << body << saved.messages.join(u'\n').toStdString();
        const auto back = avd_test::open_avd(saved.text);
        ASSERT_TRUE(back.ok) << body;
        const QSize size(100, 100);
        // Both documents go through the same renderer, so the difference comes from the conversion
        // alone. That is why the limit can be as tight as a quarter of the usual tolerance.
        EXPECT_LE(
            svg_test::difference_over_white(svg_test::render_for_reference(back.comp(), size),
                                            svg_test::render_for_reference(direct.comp(), size)),
            svg_test::suite_tolerance / 4)
            << body;
    }
}
