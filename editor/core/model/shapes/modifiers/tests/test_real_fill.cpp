#include "modifier_fixture.hpp"

#include <QImage>
#include <QPainter>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/modifiers/round_corners.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

TEST(ModifierWithFill, FillAfterTheModifierFillsTheTrimmedOutline)
{
    // [trim, fill, rect]: painting the list paints the trim, which paints the rectangle
    // (nothing by itself) and the fill, which fills the rectangle's trimmed outline.
    Document document;
    Composition comp(&document);
    auto* trim = static_cast<Trim*>(comp.shapes.insert(std::make_unique<Trim>(&document)));
    auto fill = std::make_unique<Fill>(&document);
    fill->color.set(QColor(255, 0, 0));
    comp.shapes.insert(std::move(fill));
    auto rect = std::make_unique<Rect>(&document);
    rect->position.set(QPointF(20, 20));
    rect->size.set(QSizeF(40, 40));
    comp.shapes.insert(std::move(rect));
    trim->end.set(0.5f);

    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        comp.paint(&painter, 0, VisualNode::Render);
    }
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 255);
    EXPECT_EQ(qAlpha(image.pixel(8, 8)), 0);

    // Converting the group keeps the fill that sits after the modifier, in a group of its
    // own with the trimmed outline it filled, after the trimmed output itself.
    auto group = std::make_unique<Group>(&document);
    Group* raw = group.get();
    for ( int i = 0; i < 3; i++ )
        raw->shapes.insert(comp.shapes.remove(0));
    comp.shapes.insert(std::move(group));
    auto converted = raw->to_path();
    auto* as_group = qobject_cast<Group*>(converted.get());
    ASSERT_TRUE(as_group);
    ASSERT_EQ(as_group->shapes.size(), 2);
    auto* trimmed = qobject_cast<Group*>(as_group->shapes[0]);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->shapes.size(), 1);
    auto* filled = qobject_cast<Group*>(as_group->shapes[1]);
    ASSERT_TRUE(filled);
    ASSERT_EQ(filled->shapes.size(), 2);
    EXPECT_TRUE(qobject_cast<Fill*>(filled->shapes[0]));

    // The converted group paints as the original did.
    comp.shapes.insert(std::move(converted));
    raw->visible.set(false);
    QImage again(40, 40, QImage::Format_ARGB32_Premultiplied);
    again.fill(Qt::transparent);
    {
        QPainter painter(&again);
        comp.paint(&painter, 0, VisualNode::Render);
    }
    EXPECT_EQ(again, image);
}

/// A layer over frames 0 to 100 holding [trim to half, half-transparent red fill, full
/// rectangle], optionally after a mask rectangle over the left half of the composition.
Layer* add_trimmed_layer(Composition& comp, bool masked)
{
    Document* document = comp.document();
    auto owned = std::make_unique<Layer>(document);
    Layer* layer = owned.get();
    comp.shapes.insert(std::move(owned));
    layer->animation->last_frame.set(100);
    if ( masked )
    {
        auto mask = std::make_unique<Rect>(document);
        mask->position.set(QPointF(25, 50));
        mask->size.set(QSizeF(50, 100));
        layer->shapes.insert(std::move(mask));
        layer->mask->mask.set(MaskSettings::Alpha);
    }
    auto trim = std::make_unique<Trim>(document);
    trim->end.set(0.5f);
    layer->shapes.insert(std::move(trim));
    auto fill = std::make_unique<Fill>(document);
    fill->color.set(QColor(255, 0, 0, 128));
    layer->shapes.insert(std::move(fill));
    auto rect = std::make_unique<Rect>(document);
    rect->position.set(QPointF(50, 50));
    rect->size.set(QSizeF(100, 100));
    layer->shapes.insert(std::move(rect));
    return layer;
}

TEST(ModifierWithFill, MaskedLayerPaintsTheTrimmedFillOnceAsUnmasked)
{
    Document document;
    Composition comp(&document);
    comp.width.set(100);
    comp.height.set(100);

    Layer* plain = add_trimmed_layer(comp, false);
    QImage unmasked = comp.render_image(0, QSize(100, 100));
    ASSERT_EQ(comp.shapes[0], plain);
    comp.shapes.remove(0);
    add_trimmed_layer(comp, true);
    QImage masked = comp.render_image(0, QSize(100, 100));

    // The trim is in effect: half the outline leaves part of the left half unfilled.
    int filled_left = 0, empty_left = 0;
    for ( int y = 0; y < 100; y++ )
    {
        for ( int x = 0; x < 100; x++ )
        {
            QColor expected = x < 50 ? unmasked.pixelColor(x, y) : QColor(Qt::transparent);
            // Leave the antialiased column at the mask edge out of the comparison.
            if ( x < 48 || x > 51 )
            {
                ASSERT_EQ(masked.pixelColor(x, y).rgba(), expected.rgba()) << x << ", " << y;
            }
            if ( x < 48 )
                (unmasked.pixelColor(x, y).alpha() > 0 ? filled_left : empty_left)++;
        }
    }
    EXPECT_GT(filled_left, 0);
    EXPECT_GT(empty_left, 0);
    // A fill painted twice would be more opaque than one coat of alpha 128.
    for ( int y = 0; y < 100; y++ )
        for ( int x = 0; x < 48; x++ )
            ASSERT_LE(masked.pixelColor(x, y).alpha(), 129) << x << ", " << y;
}

/**
 * A group built from a layout string, one letter an element: R red fill, B blue fill,
 * S green stroke, M rounded corners (radius keyframed 0 to 9 over frames 0 to 10), and
 * r a rectangle, each rectangle in its own place.
 */
Group* add_layout(Composition& comp, const QString& layout)
{
    Document* document = comp.document();
    auto owned = std::make_unique<Group>(document);
    Group* group = owned.get();
    comp.shapes.insert(std::move(owned));
    int rects = 0;
    for ( QChar letter : layout )
    {
        if ( letter == 'R' || letter == 'B' )
        {
            auto fill = std::make_unique<Fill>(document);
            fill->color.set(letter == 'R' ? QColor(255, 0, 0) : QColor(0, 0, 255));
            group->shapes.insert(std::move(fill));
        }
        else if ( letter == 'S' )
        {
            auto stroke = std::make_unique<Stroke>(document);
            stroke->color.set(QColor(0, 160, 0));
            stroke->width.set(3);
            group->shapes.insert(std::move(stroke));
        }
        else if ( letter == 'M' )
        {
            auto round = std::make_unique<RoundCorners>(document);
            round->radius.set_keyframe(0, 0.f);
            round->radius.set_keyframe(10, 9.f);
            group->shapes.insert(std::move(round));
        }
        else
        {
            auto rect = std::make_unique<Rect>(document);
            rect->position.set(QPointF(20 + 30 * (rects % 3), 20 + 30 * (rects / 3)));
            rect->size.set(QSizeF(24, 24));
            group->shapes.insert(std::move(rect));
            rects++;
        }
    }
    return group;
}

TEST(ModifierWithFill, ConvertingToPathsKeepsWhatEachStylerPainted)
{
    // Layouts written as the files have them: stylers after the modifier that paint only
    // some of its input, or all of it, next to stylers ahead of it.
    for ( const QString layout : {"RrMrBr", "RrMrrBrr", "MSBrr", "RMBrSr", "BMrRr"} )
    {
        SCOPED_TRACE(layout.toStdString());
        Document document;
        Composition comp(&document);
        comp.width.set(100);
        comp.height.set(100);
        Group* original = add_layout(comp, layout);

        std::vector<QImage> before;
        for ( float frame : {0.f, 5.f, 10.f} )
            before.push_back(comp.render_image(frame, QSize(100, 100)));

        std::unique_ptr<ShapeElement> converted = original->to_path();
        ASSERT_TRUE(qobject_cast<Group*>(converted.get()));
        comp.shapes.remove(0);
        comp.shapes.insert(std::move(converted));
        int index = 0;
        for ( float frame : {0.f, 5.f, 10.f} )
        {
            QImage after = comp.render_image(frame, QSize(100, 100));
            int differing = 0;
            for ( int y = 0; y < 100; y++ )
                for ( int x = 0; x < 100; x++ )
                {
                    QRgb a = before[index].pixel(x, y), b = after.pixel(x, y);
                    int diff =
                        std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                    // Baked keyframes interpolate the rounded outline, so edges may move a little
                    if ( diff > 8 )
                        differing++;
                }
            EXPECT_LE(differing, 60) << "frame " << frame;
            index++;
        }
    }
}

} // namespace
