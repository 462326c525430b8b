/*
 * Checks how traced images become shapes in a composition: what the wrapper's trace calls produce,
 * the tree that apply builds from them, where it is inserted and how undo takes it away. The
 * fixture supplies a document and a composition; a test either writes trace results by hand, to
 * pin down apply alone, or has the wrapper trace a small generated picture first. Results collect
 * in a vector owned by the test, which the trace calls fill and apply then reads. Applying changes
 * the composition and the document's undo stack together, so several tests compare both.
 */
#include <gtest/gtest.h>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/trace/trace_wrapper.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "flat_images.hpp"

using namespace kelvane;
using namespace kelvane::utils::trace;
using namespace kelvane::utils::trace::test;

namespace {

class TraceApplyTest : public testing::Test
{
protected:
    TraceApplyTest()
    {
        // Matches the 120 pixel picture and render size of the flat image test, so one traced unit
        // falls on one rendered pixel.
        comp.width.set(120);
        comp.height.set(120);
    }

    // One colour with two separate closed contours, the box and a copy 50 units to its right. The
    // expected child counts rest on this: a fill and two paths make 3, and a stroke makes 4.
    static TraceWrapper::TraceResult square_result(const QColor& color, const QRectF& box)
    {
        TraceWrapper::TraceResult result;
        result.color = color;
        math::bezier::Bezier bezier;
        bezier.add_point(box.topLeft());
        bezier.add_point(box.topRight());
        bezier.add_point(box.bottomRight());
        bezier.add_point(box.bottomLeft());
        bezier.set_closed(true);
        result.bezier.beziers().push_back(bezier);
        result.bezier.beziers().push_back(bezier.transformed(QTransform::fromTranslate(50, 0)));
        return result;
    }

    // Has to stay ahead of comp, which is built from its address and destroyed before it.
    model::Document document;
    model::Composition comp{&document};
};

TEST_F(TraceApplyTest, OneResultFillsTheGroupDirectly)
{
    TraceWrapper wrapper(&comp, QImage(10, 10, QImage::Format_ARGB32), "logo");
    // Both rounds apply to the same composition, so the second group must land after the first and
    // the totals below the loop count two.
    for ( double stroke_width : {0.0, 1.0} )
    {
        std::vector<TraceWrapper::TraceResult> results{
            square_result(QColor(10, 20, 30), QRectF(0, 0, 10, 10))};
        model::Group* group = wrapper.apply(results, stroke_width);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->name.get(), "Traced logo");
        EXPECT_EQ(comp.shapes[comp.shapes.size() - 1], group);

        // Steps past the styles as they are found, leaving index at the first path: 1 without a
        // stroke, 2 with one.
        int index = 0;
        auto* fill = qobject_cast<model::Fill*>(group->shapes[index++]);
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->color.get(), QColor(10, 20, 30));
        if ( stroke_width > 0 )
        {
            auto* stroke = qobject_cast<model::Stroke*>(group->shapes[index++]);
            ASSERT_TRUE(stroke);
            EXPECT_EQ(stroke->width.get(), 1.f);
            EXPECT_EQ(stroke->color.get(), QColor(10, 20, 30));
        }
        ASSERT_EQ(group->shapes.size(), index + 2);
        for ( int i = 0; i < 2; i++ )
        {
            auto* path = qobject_cast<model::Path*>(group->shapes[index + i]);
            ASSERT_TRUE(path);
            EXPECT_EQ(path->shape.get(), results[0].bezier.beziers()[i]);
            EXPECT_TRUE(path->closed.get());
        }
    }
    EXPECT_EQ(comp.shapes.size(), 2);
    // Commands count from zero, so this is the one pushed by the second round.
    EXPECT_EQ(document.undo_stack().command(1)->text(), "Create Traced logo");
}

TEST_F(TraceApplyTest, SeveralResultsGetAGroupPerColourAndUndoAsOne)
{
    TraceWrapper wrapper(&comp, QImage(10, 10, QImage::Format_ARGB32), "three");
    std::vector<TraceWrapper::TraceResult> results{
        square_result(QColor(255, 0, 0), QRectF(0, 0, 5, 5)),
        square_result(QColor(0, 128, 0), QRectF(0, 10, 5, 5)),
        square_result(QColor(0, 0, 255), QRectF(0, 20, 5, 5)),
    };
    model::Group* group = wrapper.apply(results, 0);
    ASSERT_EQ(group->shapes.size(), 3);
    // Groups are named after their colour in hex, so a green of 128 reads as 80.
    const char* names[] = {"#ff0000", "#008000", "#0000ff"};
    for ( int i = 0; i < 3; i++ )
    {
        auto* color_group = qobject_cast<model::Group*>(group->shapes[i]);
        ASSERT_TRUE(color_group);
        EXPECT_EQ(color_group->name.get(), names[i]);
        EXPECT_EQ(color_group->group_color.get(), results[i].color);
        EXPECT_EQ(color_group->shapes.size(), 3);
    }

    // The three colour groups hang from a single parent made by a single command, so one undo must
    // remove them all and one redo bring them back.
    EXPECT_EQ(comp.shapes.size(), 1);
    document.undo_stack().undo();
    EXPECT_EQ(comp.shapes.size(), 0);
    document.undo_stack().redo();
    EXPECT_EQ(comp.shapes.size(), 1);

    // With no results apply still returns a group, an empty one, and adds it to the composition.
    std::vector<TraceWrapper::TraceResult> none;
    model::Group* empty = wrapper.apply(none, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->shapes.size(), 0);
    EXPECT_EQ(comp.shapes.size(), 2);
}

TEST_F(TraceApplyTest, PixelResultsBecomeRectangles)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(1, 2, Qt::red);
    TraceWrapper wrapper(&comp, image, "dots");
    std::vector<TraceWrapper::TraceResult> results;
    wrapper.trace_pixel(results);
    model::Group* group = wrapper.apply(results, 0);
    ASSERT_EQ(group->shapes.size(), 2);
    auto* rect = qobject_cast<model::Rect*>(group->shapes[1]);
    ASSERT_TRUE(rect);
    // A rectangle's position is its centre, so pixel (1, 2) with size 1 sits at (1.5, 2.5). The
    // transparent pixels yield no shape, which leaves just the fill and this rectangle.
    EXPECT_EQ(rect->position.get(), QPointF(1.5, 2.5));
    EXPECT_EQ(rect->size.get(), QSizeF(1, 1));
}

TEST_F(TraceApplyTest, TracedFlatImageRendersLikeTheOriginal)
{
    const std::vector<QColor> colors{Qt::white, QColor(200, 30, 30), QColor(30, 160, 40),
                                     QColor(20, 40, 200)};
    // Three blocks need a grid of 2 columns with cells of 60, so each block is 45 pixels wide and
    // starts 7 pixels into its cell.
    QImage image = flat_blocks(120, colors);
    TraceWrapper wrapper(&comp, image, "blocks");
    std::vector<QRgb> palette;
    std::vector<TraceWrapper::TraceResult> results;
    wrapper.trace_preset(TraceWrapper::Flat, 0, palette, results);
    ASSERT_TRUE(wrapper.apply(results, 0));

    // The white background has to come from a traced shape too. A pixel left uncovered stays
    // transparent, and compares as black below because QColor drops the alpha of a QRgb.
    QImage rendered = comp.render_image(0, QSize(120, 120), Qt::transparent);
    // Away from the block edges every pixel has the colour of the picture.
    int checked = 0;
    for ( int y = 2; y < 120; y += 5 )
        for ( int x = 2; x < 120; x += 5 )
        {
            // True when any pixel within 2 of the sample differs from it in the source picture,
            // where smoothed or slightly shifted edges may change the colour.
            bool near_edge = false;
            for ( int dy = -2; dy <= 2 && !near_edge; dy++ )
                for ( int dx = -2; dx <= 2 && !near_edge; dx++ )
                    near_edge = image.pixel(std::clamp(x + dx, 0, 119),
                                            std::clamp(y + dy, 0, 119)) != image.pixel(x, y);
            if ( near_edge )
                continue;
            checked++;
            EXPECT_EQ(QColor(rendered.pixel(x, y)), QColor(image.pixel(x, y))) << x << "," << y;
        }
    // Keeps the test from passing because nearly everything was skipped. Of 24 x 24 = 576 samples,
    // each of the three blocks rules out 36 along its edge, leaving 468.
    EXPECT_GT(checked, 300);
}

} // namespace

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/content/image.hpp"

namespace {

// The image sits at index 1 between two rectangles, so a result at index 2 tells insertion right
// after the image from insertion at the end of the group.
TEST_F(TraceApplyTest, ImageShapeJobGoesRightAfterTheImage)
{
    auto holder = std::make_unique<model::Group>(&document);
    model::Group* group = holder.get();
    comp.shapes.insert(std::move(holder), -1);
    group->shapes.insert(std::make_unique<model::Rect>(&document), -1);
    auto image_shape = std::make_unique<model::Image>(&document);
    model::Image* image = image_shape.get();
    group->shapes.insert(std::move(image_shape), -1);
    group->shapes.insert(std::make_unique<model::Rect>(&document), -1);

    model::Bitmap* bitmap = document.assets()->add_image(flat_blocks(60, {Qt::white, Qt::black}));
    ASSERT_TRUE(bitmap);
    ASSERT_TRUE(image->image.set(bitmap));
    image->name.set("scan");
    // A transform other than the identity, so that the matrix comparison further down shows the
    // traced group really takes over the image's placement.
    image->transform->position.set(QPointF(7, 9));
    image->transform->rotation.set(30);

    TraceWrapper wrapper(image);
    EXPECT_EQ(wrapper.size(), QSize(60, 60));
    EXPECT_EQ(wrapper.name(), "scan");
    EXPECT_EQ(wrapper.composition(), &comp);
    EXPECT_EQ(wrapper.image_shape(), image);

    std::vector<QRgb> palette;
    std::vector<TraceWrapper::TraceResult> results;
    wrapper.trace_preset(TraceWrapper::Flat, 0, palette, results);
    // One result for the white background and one for the black block.
    EXPECT_EQ(results.size(), 2u);
    // Compared as a difference, so the check holds whatever the setup above put on the stack.
    const int undo_before = document.undo_stack().count();
    model::Group* traced = wrapper.apply(results, 0);
    ASSERT_TRUE(traced);
    EXPECT_EQ(document.undo_stack().count(), undo_before + 1);
    ASSERT_EQ(group->shapes.size(), 4);
    EXPECT_EQ(group->shapes[2], traced);
    EXPECT_EQ(traced->name.get(), "Traced scan");
    EXPECT_EQ(traced->transform->transform_matrix(0), image->transform->transform_matrix(0));

    document.undo_stack().undo();
    EXPECT_EQ(group->shapes.size(), 3);
    EXPECT_EQ(group->shapes[1], image);
}

TEST_F(TraceApplyTest, ImageShapeWithoutBitmapTracesNothing)
{
    auto image_shape = std::make_unique<model::Image>(&document);
    model::Image* image = image_shape.get();
    comp.shapes.insert(std::move(image_shape), -1);
    TraceWrapper wrapper(image);
    EXPECT_TRUE(wrapper.image().isNull());
    std::vector<QRgb> palette;
    std::vector<TraceWrapper::TraceResult> results;
    wrapper.trace_preset(TraceWrapper::Flat, 0, palette, results);
    wrapper.trace_preset(TraceWrapper::Complex, 4, palette, results);
    wrapper.trace_preset(TraceWrapper::Pixel, 0, palette, results);
    wrapper.trace_mono(Qt::black, false, 128, results);
    // The three presets leave no result for a null image, while trace_mono still leaves one, whose
    // bezier is empty.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].bezier.empty());
    EXPECT_EQ(wrapper.preset_suggestion(), TraceWrapper::Pixel);
}

} // namespace
