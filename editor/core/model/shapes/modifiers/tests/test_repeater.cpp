/*
 * Checks the repeater in three forms that have to agree: the geometry it collects, what it paints,
 * and the groups it converts into. The fixture puts a repeater ahead of a rectangle in one
 * composition, so the repeater acts on what follows it in the list. Copy i is drawn with the
 * transform applied i + offset times and an opacity running from the start value to the end value.
 * The parameterized suite paints a repeater and its conversion side by side and compares the
 * pixels. The last test nests repeaters to check the limit on total output.
 */
#include "modifier_fixture.hpp"

#include <QImage>
#include <QPainter>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

class RepeaterTest : public ::testing::Test
{
protected:
    RepeaterTest()
    {
        repeater =
            static_cast<Repeater*>(comp.shapes.insert(std::make_unique<Repeater>(&document)));
        auto rect = std::make_unique<Rect>(&document);
        // Position is the centre, so the rectangle covers 0 to 10 on both axes and the first
        // untransformed copy starts at the origin.
        rect->position.set(QPointF(5, 5));
        rect->size.set(QSizeF(10, 10));
        this->rect = static_cast<Rect*>(comp.shapes.insert(std::move(rect)));
    }

    // The composition takes the document's address and owns both shapes, so the document comes
    // first and the two raw pointers only refer to them.
    Document document;
    Composition comp{&document};
    Repeater* repeater = nullptr;
    Rect* rect = nullptr;
};

TEST_F(RepeaterTest, ProcessCopiesThroughTheTransform)
{
    repeater->transform->position.set(QPointF(10, 0));
    repeater->copies.set(3);
    MultiBezier out = repeater->collect_shapes(0, QTransform());
    ASSERT_EQ(out.size(), 3);
    // Copy 0 stays in place and each later one moves 10 further: 0, 10 and 20.
    for ( int i = 0; i < 3; i++ )
        EXPECT_TRUE(near_point(out.beziers()[i].bounding_box().topLeft(), {10.0 * i, 0}));

    for ( int copies : {0, -4} )
    {
        repeater->copies.set(copies);
        // Zero and negative counts both give no curves at all, rather than the input.
        EXPECT_TRUE(repeater->process(0, single(square())).empty());
    }
}

TEST_F(RepeaterTest, CopiesTurnAboutTheAnchorFromTheOffset)
{
    // The players turn each copy about the anchor point, and the offset moves the first
    // copy on by whole (or partial) steps.
    repeater->transform->anchor_point.set(QPointF(10, 10));
    repeater->transform->rotation.set(90);
    repeater->copies.set(2);
    repeater->offset.set(1);
    MultiBezier out = repeater->collect_shapes(0, QTransform());
    ASSERT_EQ(out.size(), 2);
    // With an offset of 1 the first copy is already turned once: a quarter turn about (10, 10)
    // takes the box from x 0 to 10 over to x 10 to 20. The second copy is turned by 180 degrees.
    // Rounding to whole numbers removes the trigonometric error.
    EXPECT_EQ(out.beziers()[0].bounding_box().toRect(), QRect(10, 0, 10, 10));
    EXPECT_EQ(out.beziers()[1].bounding_box().toRect(), QRect(10, 10, 10, 10));

    repeater->transform->rotation.set(0);
    repeater->transform->position.set(QPointF(10, 0));
    repeater->offset.set(-0.5f);
    out = repeater->collect_shapes(0, QTransform());
    // Half a step back from the start is -0.5 * 10 = -5, and the next copy is one full step on, at
    // 5.
    EXPECT_TRUE(near_point(out.beziers()[0].bounding_box().topLeft(), {-5, 0}));
    EXPECT_TRUE(near_point(out.beziers()[1].bounding_box().topLeft(), {5, 0}));
}

TEST_F(RepeaterTest, CopiesAreTruncatedBetweenKeyframesAndBounded)
{
    repeater->copies.set_keyframe(0, 1);
    repeater->copies.set_keyframe(10, 4);
    // Halfway between 1 and 4 the count is 2.5, which is cut to 2 and not rounded up.
    EXPECT_EQ(repeater->process(5, single(square())).size(), 2);

    Repeater huge(&document);
    // Without the bound this count would ask for over two billion copies.
    huge.copies.set(std::numeric_limits<int>::max());
    EXPECT_EQ(huge.process(0, single(square())).size(), Repeater::max_copies_drawn);
}

TEST_F(RepeaterTest, MaxCopies)
{
    repeater->copies.set(3);
    EXPECT_EQ(repeater->max_copies(), 3);
    repeater->copies.set_keyframe(0, 2);
    repeater->copies.set_keyframe(10, 7);
    repeater->copies.set(3);
    // The maximum is taken over the keyframes, so setting the current value to 3 does not lower it
    // from 7.
    EXPECT_EQ(repeater->max_copies(), 7);
}

TEST_F(RepeaterTest, PaintingFadesEachCopy)
{
    auto fill = std::make_unique<Fill>(&document);
    fill->color.set(QColor(0, 0, 255));
    // Index 1 places the fill between the repeater and the rectangle, so it is repeated and has
    // the rectangle to fill.
    comp.shapes.insert(std::move(fill), 1);
    repeater->copies.set(3);
    repeater->end_opacity.set(0.5f);
    repeater->transform->position.set(QPointF(20, 0));

    QImage image(80, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        comp.paint(&painter, 0, VisualNode::Render);
    }
    // Copy i sits at x = 20 i with 1, 0.75 and 0.5 of the full opacity, each its own fade.
    const int expected[] = {255, 191, 128};
    for ( int i = 0; i < 3; i++ )
        EXPECT_NEAR(qAlpha(image.pixel(20 * i + 5, 5)), expected[i], 2) << i;
    // A fourth copy would cover x from 60 to 70, so this pixel shows that painting stops after
    // three.
    EXPECT_EQ(qAlpha(image.pixel(65, 5)), 0);
}

TEST_F(RepeaterTest, ConvertsToTransformedGroups)
{
    repeater->copies.set(3);
    repeater->end_opacity.set(0.5f);
    repeater->transform->position.set(QPointF(10, 0));
    repeater->transform->scale.set(QVector2D(0.5f, 0.5f));
    repeater->name.set("rep");

    auto converted = repeater->to_path();
    auto* outer = qobject_cast<Group*>(converted.get());
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->name.get(), "rep");
    ASSERT_EQ(outer->shapes.size(), 3);
    const float opacities[] = {1, 0.75f, 0.5f};
    // Scale builds up by multiplication, 0.5 to the power i, while position grows by addition, 10
    // * i, and is not shrunk by the scale.
    const float scales[] = {1, 0.5f, 0.25f};
    for ( int i = 0; i < 3; i++ )
    {
        auto* copy = qobject_cast<Group*>(outer->shapes[i]);
        ASSERT_TRUE(copy);
        EXPECT_FLOAT_EQ(copy->opacity.get(), opacities[i]);
        EXPECT_EQ(copy->transform->position.get(), QPointF(10.0 * i, 0));
        EXPECT_FLOAT_EQ(copy->transform->scale.get().x(), scales[i]);
        EXPECT_EQ(copy->shapes.size(), 1);
    }
    // The repeater and the rectangle stay where they were.
    EXPECT_EQ(comp.shapes.size(), 2);

    repeater->copies.set(0);
    auto empty = repeater->to_path();
    // With no copies the conversion still returns a group, just an empty one.
    EXPECT_EQ(qobject_cast<Group*>(empty.get())->shapes.size(), 0);
}

QImage paint_composition(const Composition& comp, FrameTime t)
{
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    comp.paint(&painter, t, VisualNode::Render);
    return image;
}

/// The share of pixels with a channel more than a quarter of the range apart.
double far_pixels(const QImage& a, const QImage& b)
{
    // Both images are taken to have the same size, as the loops run over the first one's.
    int far = 0;
    for ( int y = 0; y < a.height(); y++ )
        for ( int x = 0; x < a.width(); x++ )
        {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for ( int shift : {0, 8, 16, 24} )
                if ( std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)) > 64 )
                {
                    far++;
                    // A pixel counts once, however many of its channels differ.
                    break;
                }
        }
    return double(far) / (a.width() * a.height());
}

struct ConversionCase
{
    // Becomes the suffix of the test name, so it has to be unique within the suite and made of
    // characters that can appear in an identifier.
    const char* name;
    std::function<void(Repeater*)> setup;
    // Cases without animation leave this out and are compared at frame 0 alone.
    std::vector<FrameTime> frames{0};
};

class RepeaterConversion : public ::testing::TestWithParam<ConversionCase>
{};

// The groups a repeater converts into draw what the repeater draws, each copy with its fill
// under its stroke as the list paints them: about the anchor, scaled, from the offset, and
// between keyframes.
TEST_P(RepeaterConversion, DrawsAsTheRepeater)
{
    Document document;
    Composition comp(&document);
    // The test builds its own list of repeater, fill, stroke and rectangle, since a parameterized
    // test cannot use the fixture above.
    auto* repeater =
        static_cast<Repeater*>(comp.shapes.insert(std::make_unique<Repeater>(&document)));
    auto* fill = static_cast<Fill*>(comp.shapes.insert(std::make_unique<Fill>(&document)));
    fill->color.set(QColor(0, 0, 255));
    auto* stroke = static_cast<Stroke*>(comp.shapes.insert(std::make_unique<Stroke>(&document)));
    stroke->color.set(QColor(0, 0, 0));
    stroke->width.set(6);
    auto* rect = static_cast<Rect*>(comp.shapes.insert(std::make_unique<Rect>(&document)));
    rect->position.set(QPointF(30, 30));
    rect->size.set(QSizeF(30, 20));
    GetParam().setup(repeater);

    Composition converted(&document);
    // The conversion goes into a second composition of the same document, so each can be painted
    // without the other.
    converted.shapes.insert(repeater->to_path());
    for ( FrameTime t : GetParam().frames )
    {
        comp.set_time(t);
        converted.set_time(t);
        const QImage drawn = paint_composition(comp, t);
        // The images have 160 * 160 = 25600 pixels, so at most 51 may differ strongly. That leaves
        // room for antialiased edges but not for a misplaced copy.
        EXPECT_LT(far_pixels(paint_composition(converted, t), drawn), 0.002) << "frame " << t;
        // The stroke's inner half shows over the fill of the first copy.
        if ( repeater->transform->position.keyframe_count() == 0 && repeater->offset.get() == 0 )
        {
            // The rectangle's left edge is at 30 - 15 = 15 and the stroke of width 6 covers x from
            // 12 to 18, so x = 16 lies in its inner half, where a fill painted on top would show
            // blue.
            EXPECT_EQ(QColor(drawn.pixel(16, 30)), QColor(Qt::black)) << "frame " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeaterConversion,
    ::testing::Values(ConversionCase{"MovesAndFades",
                                     [](Repeater* r) {
                                         r->copies.set(3);
                                         r->transform->position.set(QPointF(30, 10));
                                         // Over three copies the opacity runs 1, 0.7, 0.4, and
                                         // neighbouring copies touch, so the paint order matters
                                         // as well.
                                         r->end_opacity.set(0.4f);
                                     }},
                      ConversionCase{"TurnsAboutTheAnchor",
                                     [](Repeater* r) {
                                         r->copies.set(4);
                                         r->transform->anchor_point.set(QPointF(70, 70));
                                         r->transform->rotation.set(45);
                                     }},
                      ConversionCase{"ScalesAboutTheAnchor",
                                     [](Repeater* r) {
                                         r->copies.set(3);
                                         r->transform->anchor_point.set(QPointF(40, 40));
                                         r->transform->position.set(QPointF(30, 20));
                                         // The scale compounds to 1, 0.7 and 0.49, with the anchor
                                         // and the position both different from zero.
                                         r->transform->scale.set(QVector2D(0.7f, 0.7f));
                                     }},
                      ConversionCase{"TurnsAndScalesUnevenly",
                                     [](Repeater* r) {
                                         r->copies.set(3);
                                         r->transform->anchor_point.set(QPointF(50, 50));
                                         r->transform->position.set(QPointF(15, 10));
                                         r->transform->rotation.set(30);
                                         // Turning and uneven scaling do not commute, so a
                                         // conversion that applied them in another order would
                                         // draw a different shape here.
                                         r->transform->scale.set(QVector2D(1.3f, 0.8f));
                                     }},
                      ConversionCase{"StartsFromTheOffset",
                                     [](Repeater* r) {
                                         r->copies.set(3);
                                         r->transform->position.set(QPointF(25, 0));
                                         r->transform->rotation.set(10);
                                         // The copies stand at 1.5, 2.5 and 3.5 steps, so even the
                                         // first is moved by 37.5 and turned by 15 degrees.
                                         r->offset.set(1.5f);
                                     }},
                      ConversionCase{"Animated",
                                     [](Repeater* r) {
                                         r->copies.set(3);
                                         r->transform->anchor_point.set(QPointF(40, 40));
                                         r->transform->position.set_keyframe(0, QPointF(0, 0));
                                         r->transform->position.set_keyframe(10, QPointF(30, 20));
                                         r->transform->rotation.set_keyframe(0, 0);
                                         r->transform->rotation.set_keyframe(10, 40);
                                         // The half step multiplies animated values: at frame 10
                                         // the copies are turned by 20, 60 and 100 degrees.
                                         r->offset.set(0.5f);
                                         r->start_opacity.set_keyframe(0, 1);
                                         r->start_opacity.set_keyframe(10, 0.5f);
                                     },
                                     {0, 5, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

/// Two repeaters of 10,000 copies each, one inside the other, would ask for 10^8 shapes:
/// one output budget bounds the geometry and the painting alike.
TEST_F(RepeaterTest, NestedRepeatersStayWithinTheOutputBudget)
{
    repeater->copies.set(10000);
    // Inserted at index 1, the inner repeater sits between the outer one and the rectangle, so the
    // outer one repeats the inner one's output.
    auto inner =
        static_cast<Repeater*>(comp.shapes.insert(std::make_unique<Repeater>(&document), 1));
    inner->copies.set(10000);
    inner->transform->position.set(QPointF(0.01, 0));

    MultiBezier out = repeater->collect_shapes(0, QTransform());
    EXPECT_LE(Modifier::point_count(out), Modifier::max_output_points);
    // More curves than either repeater could make alone, so the budget cuts the product short and
    // does not drop a whole level.
    EXPECT_GT(out.size(), 10000);

    auto fill = std::make_unique<Fill>(&document);
    fill->color.set(QColor(0, 0, 255));
    // The fill goes in after the geometry check, at index 2, so that both repeaters act on it.
    comp.shapes.insert(std::move(fill), 2);
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        comp.paint(&painter, 0, VisualNode::Render);
    }
    // The pixel lies inside the unmoved rectangle, so cutting the output short must still leave
    // the first copies painted, at full opacity.
    EXPECT_EQ(qAlpha(image.pixel(8, 8)), 255);
}
