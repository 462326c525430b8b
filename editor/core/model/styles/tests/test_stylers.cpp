/*
 * Checks fills and strokes both as model objects and by the pixels they produce. The first tests
 * work on properties, signals and the undo stack; the later ones build a small composition, render
 * it and probe single pixels chosen to lie well inside or outside an edge. Stylers go into a list
 * before the shapes they are to paint, since a styler affects what follows it. Coordinates in the
 * expectations follow from the centre and size given to each shape.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

using namespace kelvane::model;

namespace {

// The list takes ownership; the pointer returned is only borrowed, and the cast holds because the
// object inserted is a T.
template <class T>
T* add(ObjectListProperty<ShapeElement>& list, Document* document)
{
    return static_cast<T*>(list.insert(std::make_unique<T>(document)));
}

// Position is the middle of the rectangle: a centre of (40, 50) with size 60 × 60 spans 10 to 70
// across and 20 to 80 down.
Rect* add_rect(ObjectListProperty<ShapeElement>& list, Document* document, QPointF centre,
               QSizeF size)
{
    Rect* rect = add<Rect>(list, document);
    rect->position.set(centre);
    rect->size.set(size);
    return rect;
}

// Compares channel by channel, alpha included, so that rounding in blends and gradients does not
// fail a test.
bool near(QColor a, QColor b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// A macro rather than a function, so that a failure is reported at the line of the probe, with the
// colour found there.
#define EXPECT_PIXEL(image, x, y, expected)                                                        \
    EXPECT_TRUE(near((image).pixelColor(x, y), expected))                                          \
        << "at " << x << "," << y << ": "                                                          \
        << (image).pixelColor(x, y).name(QColor::HexArgb).toStdString()

struct Scene
{
    // Declared before comp, whose initialiser reads it.
    Document document;
    Composition* comp = document.assets()->add_comp_no_undo();
};

} // namespace

// Follows one fill through its choice of assets: none, a named colour, then two gradients,
// watching the colour it keeps for itself.
TEST(Styler, ValidUsesAndColourHandOver)
{
    Document document;
    Assets* assets = document.assets();
    Fill fill(&document);
    EXPECT_EQ(fill.valid_uses(), std::vector<DocumentNode*>{nullptr});
    EXPECT_EQ(fill.brush(0).style(), Qt::SolidPattern);
    EXPECT_FALSE(fill.brush(0).color().isValid() && fill.color.get().isValid());
    EXPECT_FLOAT_EQ(fill.opacity.get(), 1);

    Gradient* g1 = assets->add_gradient();
    Gradient* g2 = assets->add_gradient();
    NamedColor* red = assets->add_color(Qt::red);
    NamedColor* c2 = assets->add_color(Qt::green);
    NamedColor* c3 = assets->add_color(Qt::blue);
    // The order is part of the expectation: no asset first, then gradients, then colours, each in
    // the order they were added.
    EXPECT_EQ(fill.valid_uses(), (std::vector<DocumentNode*>{nullptr, g1, g2, red, c2, c3}));
    // A set of gradient colours is an asset too, but not one a styler can paint with directly.
    EXPECT_FALSE(fill.is_valid_use(assets->add_gradient_colors()));
    Document other;
    EXPECT_FALSE(fill.is_valid_use(other.assets()->add_color(Qt::red)));
    EXPECT_TRUE(fill.is_valid_use(nullptr));

    // Counted after the assets are made, so that the difference below is the work of set_use
    // alone.
    const int commands = document.undo_stack().count();
    int use_signals = 0;
    QObject::connect(&fill, &Styler::use_changed_from,
                     [&](BrushStyle*, BrushStyle*) { use_signals++; });
    fill.set_use(red);
    // One command, although the fill's own colour changes as well: that colour is set directly,
    // without a command.
    EXPECT_EQ(document.undo_stack().count(), commands + 1);
    EXPECT_EQ(fill.color.get(), QColor(Qt::red));
    EXPECT_EQ(fill.brush(0).color(), QColor(Qt::red));
    EXPECT_EQ(red->users().size(), 1u);
    document.undo();
    EXPECT_EQ(fill.use.get(), nullptr);
    // Undo takes back the reference but not the colour handed over, so the fill goes on painting
    // red.
    EXPECT_EQ(fill.color.get(), QColor(Qt::red));
    EXPECT_TRUE(red->users().empty());

    fill.set_use(g1);
    // The counter has run since the named colour was set; it restarts here to count the step from
    // one gradient to the other.
    use_signals = 0;
    fill.set_use(g2);
    EXPECT_EQ(use_signals, 1);
    // Neither side of this change is a named colour, so there is nothing to take over and red
    // stays.
    EXPECT_EQ(fill.color.get(), QColor(Qt::red));

    // A stop change of the used gradient's colours reaches the styler.
    GradientColors* stops = assets->gradient_colors()->values[0];
    g2->set_colors(stops);
    int announced = 0;
    QObject::connect(&fill, &Object::property_changed,
                     [&](const BaseProperty* prop, const QVariant&) {
                         // Other properties may announce themselves through the same signal; only
                         // the reference counts here.
                         if ( prop == &fill.use )
                             announced++;
                     });
    // The change passes from the stops through the gradient to the fill, which announces its use
    // property although the reference itself is the same.
    stops->colors.set(QGradientStops{{0, Qt::black}, {1, Qt::white}});
    EXPECT_EQ(announced, 1);
}

// A gradient without colours cannot stay in use, so clearing them also clears the fill's
// reference; both must travel together through undo and redo.
TEST(Styler, UndoRestoresAFillWhoseGradientLostItsColours)
{
    Scene scene;
    Assets* assets = scene.document.assets();
    GradientColors* stops = assets->add_gradient_colors();
    stops->colors.set(QGradientStops{{0, Qt::red}, {1, Qt::blue}});
    Gradient* gradient = assets->add_gradient();
    gradient->set_colors(stops);
    Fill* fill = add<Fill>(scene.comp->shapes, &scene.document);
    fill->set_use(gradient);
    ASSERT_EQ(fill->use.get(), gradient);

    gradient->set_colors(nullptr);
    EXPECT_EQ(fill->use.get(), nullptr);
    // A single undo has to bring back the gradient's colours and the fill's reference.
    scene.document.undo();
    EXPECT_EQ(gradient->colors.get(), stops);
    EXPECT_EQ(fill->use.get(), gradient);
    scene.document.redo();
    EXPECT_EQ(fill->use.get(), nullptr);
    scene.document.undo();
    EXPECT_EQ(fill->use.get(), gradient);

    // Removing the used gradient clears the fill, undo brings both back.
    EXPECT_FALSE(gradient->remove_if_unused(false));
    // The fill was the user that made the removal above fail.
    fill->set_use(nullptr);
    EXPECT_TRUE(gradient->remove_if_unused(false));
    EXPECT_EQ(assets->gradients()->values.size(), 0);
    // Reads the gradient after its removal from the list: the test relies on the object staying
    // alive for undo.
    EXPECT_EQ(gradient->colors.get(), nullptr);
    // Two undos, for the removal and for the cleared reference before it.
    scene.document.undo();
    scene.document.undo();
    EXPECT_EQ(assets->gradients()->values.size(), 1);
    EXPECT_EQ(gradient->colors.get(), stops);
}

TEST(Stroke, PensBoundsAndUndo)
{
    Scene scene;
    Stroke* stroke = add<Stroke>(scene.comp->shapes, &scene.document);
    EXPECT_FLOAT_EQ(stroke->width.get(), 1);
    EXPECT_EQ(stroke->cap.get(), Stroke::RoundCap);
    EXPECT_EQ(stroke->join.get(), Stroke::RoundJoin);
    EXPECT_FLOAT_EQ(stroke->miter_limit.get(), 0);
    // Nothing to stroke yet: no bounds, not a box of the pen's width at the origin.
    EXPECT_EQ(stroke->local_bounding_rect(0), QRectF());

    add_rect(scene.comp->shapes, &scene.document, QPointF(0, 0), QSizeF(100, 50));
    stroke->width.set(10);
    // The rectangle spans -50 to 50 by -25 to 25, and half the width, 5, is added on each side.
    EXPECT_EQ(stroke->local_bounding_rect(0), QRectF(-55, -30, 110, 60));
    stroke->visible.set(false);
    EXPECT_EQ(stroke->local_bounding_rect(0), QRectF());
    stroke->visible.set(true);

    QPen pen(QColor(Qt::magenta), 3.7);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    pen.setMiterLimit(4);
    stroke->set_pen_style(pen);
    // The whole number the pen reports, not its exact width.
    EXPECT_FLOAT_EQ(stroke->width.get(), pen.width());
    EXPECT_FLOAT_EQ(stroke->width.get(), 4);
    EXPECT_EQ(stroke->cap.get(), Stroke::SquareCap);
    EXPECT_EQ(stroke->join.get(), Stroke::BevelJoin);
    EXPECT_FLOAT_EQ(stroke->miter_limit.get(), 4);

    const int before = scene.document.undo_stack().count();
    stroke->set_pen_style_undoable(QPen(QColor(Qt::cyan), 6.5));
    // Five properties, each with a command of its own, even the cap and join that already have the
    // pen's values; hence the five undos below.
    EXPECT_EQ(scene.document.undo_stack().count(), before + 5);
    EXPECT_FLOAT_EQ(stroke->width.get(), 7);
    // Not set on the new pen: a square cap and a bevel join are what a QPen starts with.
    EXPECT_EQ(stroke->cap.get(), Stroke::SquareCap);
    for ( int i = 0; i < 5; i++ )
        scene.document.undo();
    EXPECT_FLOAT_EQ(stroke->width.get(), 4);
    EXPECT_EQ(stroke->color.get(), QColor(Qt::magenta));
    EXPECT_EQ(stroke->join.get(), Stroke::BevelJoin);
}

// Files give strokes of no width beside their fills; the painter would draw each as a line
// of one pixel.
TEST(Stroke, NoWidthDrawsNothing)
{
    Scene scene;
    scene.comp->width.set(100);
    scene.comp->height.set(100);
    Stroke* stroke = add<Stroke>(scene.comp->shapes, &scene.document);
    stroke->color.set(Qt::red);
    // The left edges of the two shapes lie at x = 30 and x = 40, where the pixels are probed
    // below.
    add_rect(scene.comp->shapes, &scene.document, QPointF(50, 50), QSizeF(40, 40));
    Ellipse* ellipse = add<Ellipse>(scene.comp->shapes, &scene.document);
    ellipse->position.set(QPointF(50, 50));
    ellipse->size.set(QSizeF(20, 20));

    stroke->width.set(0);
    QImage none = scene.comp->render_image(0, QSize(100, 100));
    // Same size and format as the render, so that the comparison comes down to the pixels.
    QImage clear(none.size(), none.format());
    clear.fill(Qt::transparent);
    EXPECT_EQ(none, clear);

    // Shows that the blank image came from the width and not from the scene: a line of width 2 on
    // the edge at 30 covers 29 to 31.
    stroke->width.set(2);
    QImage drawn = scene.comp->render_image(0, QSize(100, 100));
    EXPECT_PIXEL(drawn, 30, 50, QColor(Qt::red));
    EXPECT_PIXEL(drawn, 40, 50, QColor(Qt::red));
}

TEST(Fill, FillRulesAndEmptyGeometry)
{
    Scene scene;
    scene.comp->width.set(100);
    scene.comp->height.set(100);
    Fill* fill = add<Fill>(scene.comp->shapes, &scene.document);
    EXPECT_EQ(fill->local_bounding_rect(0), QRectF());
    fill->color.set(Qt::black);
    add_rect(scene.comp->shapes, &scene.document, QPointF(40, 50), QSizeF(60, 60));
    add_rect(scene.comp->shapes, &scene.document, QPointF(60, 50), QSizeF(60, 60));
    // The two squares span 10 to 70 and 30 to 90 across, together 10 to 90.
    EXPECT_EQ(fill->local_bounding_rect(0), QRectF(10, 20, 80, 60));

    QImage winding = scene.comp->render_image(0, QSize(100, 100));
    EXPECT_PIXEL(winding, 50, 50, QColor(Qt::black));
    fill->fill_rule.set(Fill::EvenOdd);
    QImage odd = scene.comp->render_image(0, QSize(100, 100));
    // Both squares are contours of one path, so their overlap from 30 to 70 is enclosed twice:
    // filled under the non-zero rule, a hole under even-odd. At x = 20 only one square encloses
    // the point.
    EXPECT_PIXEL(odd, 50, 50, QColor(Qt::transparent));
    EXPECT_PIXEL(odd, 20, 50, QColor(Qt::black));
}

// An even-odd outline handed on as a winding one (clip paths take it so) keeps a hole that
// runs the same way as what holds it, over the thousands of small outlines of text made into
// paths (the time it takes is in the outline benchmark).
TEST(Fill, EvenOddOutlineKeepsItsHolesOverManyOutlines)
{
    Scene scene;
    Fill* fill = add<Fill>(scene.comp->shapes, &scene.document);
    fill->fill_rule.set(Fill::EvenOdd);
    add_rect(scene.comp->shapes, &scene.document, QPointF(100, 100), QSizeF(200, 200));
    add_rect(scene.comp->shapes, &scene.document, QPointF(100, 100), QSizeF(20, 20));
    // Rows of 150 squares, one unit apart and half a unit wide, so none touches another or the
    // large square, which ends at x = 200.
    for ( int i = 0; i < 20000; i++ )
        add_rect(scene.comp->shapes, &scene.document, QPointF(300 + i % 150, i / 150),
                 QSizeF(0.5, 0.5));

    const QPainterPath outline = fill->to_painter_path(0);
    // Under this rule the hole can only stay open if the outline itself was rebuilt; the rule no
    // longer opens it.
    EXPECT_EQ(outline.fillRule(), Qt::WindingFill);
    EXPECT_TRUE(outline.contains(QPointF(50, 100)));
    EXPECT_FALSE(outline.contains(QPointF(100, 100))) << "the hole stays open";
    // The first small square is centred on (300, 0) and reaches a quarter of a unit each way.
    EXPECT_TRUE(outline.contains(QPointF(300.1, 0.1)));
}

TEST(Composition, RendersShapesWithGradientFillAndStroke)
{
    Scene scene;
    Document& document = scene.document;
    scene.comp->width.set(200);
    scene.comp->height.set(200);

    // A rectangle filled with a red-to-green gradient from its left edge to its right edge.
    Group* left = add<Group>(scene.comp->shapes, &document);
    // The ramp runs from x = 10 to x = 90, the sides of the rectangle, so pixel 12 is almost pure
    // red, 88 almost pure green and 50 an even mix.
    GradientColors* stops = document.assets()->add_gradient_colors();
    stops->colors.set(QGradientStops{{0, Qt::red}, {1, Qt::green}});
    Gradient* gradient = document.assets()->add_gradient();
    gradient->set_colors(stops);
    gradient->start_point.set(QPointF(10, 0));
    gradient->end_point.set(QPointF(90, 0));
    Fill* gradient_fill = add<Fill>(left->shapes, &document);
    gradient_fill->set_use(gradient);
    add_rect(left->shapes, &document, QPointF(50, 100), QSizeF(80, 160));

    // A yellow ellipse with a blue outline 10 wide, half of it at half opacity.
    Group* right = add<Group>(scene.comp->shapes, &document);
    Fill* yellow = add<Fill>(right->shapes, &document);
    yellow->color.set(Qt::yellow);
    Stroke* outline = add<Stroke>(right->shapes, &document);
    outline->set_use(document.assets()->add_color(Qt::blue, "Outline"));
    outline->width.set(10);
    Ellipse* ellipse = add<Ellipse>(right->shapes, &document);
    ellipse->position.set(QPointF(150, 100));
    ellipse->size.set(QSizeF(60, 60));

    // An empty size asks for the composition's own, 200 × 200.
    QImage image = scene.comp->render_image(0, QSize());
    ASSERT_EQ(image.size(), QSize(200, 200));
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    EXPECT_PIXEL(image, 12, 100, QColor(250, 5, 0));
    EXPECT_PIXEL(image, 88, 100, QColor(5, 250, 0));
    EXPECT_PIXEL(image, 50, 100, QColor(128, 128, 0));
    EXPECT_PIXEL(image, 150, 100, QColor(Qt::yellow));
    // The ellipse ends at x = 180 and its outline covers 175 to 185. This pixel is inside the
    // ellipse, where the yellow fill reaches too, so blue also shows that the stroke lies on top.
    EXPECT_PIXEL(image, 179, 100, QColor(Qt::blue));
    EXPECT_PIXEL(image, 150, 71, QColor(Qt::blue));
    EXPECT_PIXEL(image, 100, 10, QColor(Qt::transparent));
    // Above the rectangle, which starts at y = 20.
    EXPECT_PIXEL(image, 50, 10, QColor(Qt::transparent));

    // Half the size on a white background, a recoloured named colour.
    document.assets()->colors()->values[0]->color.set(Qt::black);
    yellow->opacity.set(0.5);
    QImage half = scene.comp->render_image(0, QSize(100, 100), Qt::white);
    // Pixel 89 stands for about 178 at full size, within the outline, which turned black through
    // the asset without being touched itself.
    EXPECT_PIXEL(half, 89, 50, QColor(Qt::black));
    // Yellow at half opacity over white: red and green stay at 255, blue comes to half of 255.
    EXPECT_PIXEL(half, 75, 50, QColor(255, 255, 128));
    EXPECT_PIXEL(half, 50, 5, QColor(Qt::white));
}

TEST(Composition, RenderScalesToTheRequestedSizeAndUsesTheCurrentTime)
{
    Scene scene;
    Fill* fill = add<Fill>(scene.comp->shapes, &scene.document);
    fill->color.set_keyframe(0, QColor(Qt::red));
    fill->color.set_keyframe(10, QColor(Qt::blue));
    // The left half of the 512 x 512 canvas.
    add_rect(scene.comp->shapes, &scene.document, QPointF(128, 256), QSizeF(256, 512));

    QImage wide = scene.comp->render_image(0, QSize(1024, 256));
    ASSERT_EQ(wide.size(), QSize(1024, 256));
    // The rectangle's right edge, the middle of the canvas, falls on the middle of the image at x
    // = 512, between the two probes.
    EXPECT_PIXEL(wide, 500, 128, QColor(Qt::red));
    EXPECT_PIXEL(wide, 530, 128, QColor(Qt::transparent));

    // One negative side makes the whole size unusable: the height of 300 is ignored and the canvas
    // size taken.
    QImage own = scene.comp->render_image(10, QSize(-1, 300));
    ASSERT_EQ(own.size(), QSize(512, 512));
    EXPECT_PIXEL(own, 250, 10, QColor(Qt::blue));

    // Without arguments the render follows the document's current time, here set to each keyframe
    // in turn.
    scene.document.set_current_time(0);
    EXPECT_PIXEL(scene.comp->render_image(), 100, 100, QColor(Qt::red));
    scene.document.set_current_time(10);
    EXPECT_PIXEL(scene.comp->render_image(), 100, 100, QColor(Qt::blue));
    // The bounds are those of the canvas, not of the rectangle that fills half of it.
    EXPECT_EQ(scene.comp->local_bounding_rect(3), QRectF(0, 0, 512, 512));
}
