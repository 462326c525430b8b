#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/trace/trace_wrapper.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

using namespace kelvane;
using namespace kelvane::model;
using utils::trace::TraceWrapper;

namespace {

/// A flat-colour picture written to PNG and read back: white with red, green and blue boxes.
QImage flat_png(const QTemporaryDir& dir)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(QRect(10, 10, 30, 30), QColor(255, 0, 0));
        painter.fillRect(QRect(50, 10, 30, 50), QColor(0, 160, 0));
        painter.fillRect(QRect(90, 40, 20, 30), QColor(0, 0, 255));
    }
    QString file = dir.filePath("flat.png");
    EXPECT_TRUE(image.save(file, "PNG"));
    return QImage(file);
}

QImage colours_image(int w, int h, int colours)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for ( int y = 0; y < h; y++ )
        for ( int x = 0; x < w; x++ )
            image.setPixel(x, y, qRgb((x * colours / w) * 5, 0, 0));
    return image;
}

class TraceTest : public ::testing::Test
{
protected:
    TraceTest()
    {
        comp = document.assets()->add_comp_no_undo();
    }

    Document document;
    Composition* comp = nullptr;
    QTemporaryDir dir;
};

TEST_F(TraceTest, PresetSuggestions)
{
    struct Row { QImage image; TraceWrapper::Preset preset; };
    QImage faint = colours_image(100, 100, 50);
    faint.fill(qRgba(10, 20, 30, 100));
    const Row rows[] = {
        {colours_image(100, 100, 50), TraceWrapper::Pixel},
        {colours_image(100, 200, 50), TraceWrapper::Complex},  // not Pixel: one side too long; 50 colours
        {colours_image(1025, 10, 2), TraceWrapper::Complex},
        {colours_image(1024, 10, 2), TraceWrapper::Complex},
        {colours_image(300, 300, 3), TraceWrapper::Flat},
        {faint, TraceWrapper::Pixel},
    };
    for ( const Row& row : rows )
    {
        TraceWrapper job(comp, row.image, "x");
        EXPECT_EQ(job.preset_suggestion(), row.preset) << row.image.width() << "x" << row.image.height();
        EXPECT_EQ(job.image().format(), QImage::Format_RGBA8888);
    }
}

TEST_F(TraceTest, FlatPresetTracesEachColour)
{
    TraceWrapper job(comp, flat_png(dir), "flat");
    std::vector<QRgb> colors;
    std::vector<TraceWrapper::TraceResult> results;
    job.trace_preset(TraceWrapper::Flat, 0, colors, results);
    EXPECT_EQ(colors, job.eem_colors());
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(job.options().min_area(), 16);

    auto find = [&results](QColor c) -> const TraceWrapper::TraceResult* {
        for ( const auto& r : results )
            if ( r.color == c )
                return &r;
        return nullptr;
    };
    struct Box { QColor color; QRectF rect; };
    const Box boxes[] = {
        {QColor(255, 0, 0), {10, 10, 30, 30}},
        {QColor(0, 160, 0), {50, 10, 30, 50}},
        {QColor(0, 0, 255), {90, 40, 20, 30}},
    };
    for ( const Box& box : boxes )
    {
        const auto* result = find(box.color);
        ASSERT_TRUE(result) << box.color.name().toStdString();
        ASSERT_EQ(result->bezier.size(), 1);
        QRectF traced = result->bezier.bounding_box();
        EXPECT_NEAR(traced.left(), box.rect.left(), 1);
        EXPECT_NEAR(traced.top(), box.rect.top(), 1);
        EXPECT_NEAR(traced.right(), box.rect.right(), 1);
        EXPECT_NEAR(traced.bottom(), box.rect.bottom(), 1);
    }

    // A second run appends.
    job.trace_closest(colors, results);
    EXPECT_EQ(results.size(), 8u);
}

TEST_F(TraceTest, PixelTraceMakesOpaqueRectangles)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for ( int y = 2; y < 4; y++ )
        for ( int x = 0; x < 8; x++ )
            image.setPixel(x, y, qRgba(255, 0, 0, 128));
    TraceWrapper job(comp, image, "px");
    std::vector<TraceWrapper::TraceResult> results;
    job.trace_pixel(results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].color, QColor(255, 0, 0));
    EXPECT_EQ(results[0].color.alpha(), 255);
    ASSERT_EQ(results[0].rects.size(), 1u);
    EXPECT_EQ(results[0].rects[0], QRectF(0, 2, 8, 2));
    EXPECT_TRUE(results[0].bezier.empty());
}

TEST_F(TraceTest, ApplyBuildsOneUndoableGroup)
{
    TraceWrapper job(comp, flat_png(dir), "flat");
    std::vector<TraceWrapper::TraceResult> single;
    job.trace_mono(QColor(0, 0, 0), false, 128, single);
    ASSERT_EQ(single.size(), 1u);

    Group* plain = job.apply(single, 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name.get(), "Traced flat");
    ASSERT_GE(plain->shapes.size(), 2);
    EXPECT_TRUE(qobject_cast<Fill*>(plain->shapes[0]));
    EXPECT_TRUE(qobject_cast<Path*>(plain->shapes[1]));

    Group* stroked = job.apply(single, 1);
    EXPECT_TRUE(qobject_cast<Stroke*>(stroked->shapes[1]));
    EXPECT_EQ(comp->shapes.size(), 2);

    std::vector<QRgb> colors{qRgb(255, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 255)};
    std::vector<TraceWrapper::TraceResult> three;
    job.trace_exact(colors, 0, three);
    Group* layered = job.apply(three, 0);
    ASSERT_EQ(layered->shapes.size(), 3);
    auto* red = qobject_cast<Group*>(layered->shapes[0]);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->name.get(), "#ff0000");
    EXPECT_EQ(red->group_color.get(), QColor(255, 0, 0));
    EXPECT_EQ(red->shapes.size(), 2);

    document.undo_stack().undo();
    EXPECT_EQ(comp->shapes.size(), 2);
    std::vector<TraceWrapper::TraceResult> none;
    EXPECT_EQ(job.apply(none, 0)->shapes.size(), 0);
}

TEST_F(TraceTest, ImageShapeJobLandsAfterTheImage)
{
    Bitmap* bitmap = document.assets()->add_image(flat_png(dir));
    comp->shapes.insert(std::make_unique<Rect>(&document));
    auto* image = static_cast<Image*>(comp->shapes.insert(std::make_unique<Image>(&document)));
    comp->shapes.insert(std::make_unique<Rect>(&document));
    ASSERT_TRUE(image->image.set(bitmap));
    image->transform->position.set(QPointF(7, 9));

    TraceWrapper job(image);
    EXPECT_EQ(job.size(), QSize(120, 80));
    std::vector<QRgb> colors;
    std::vector<TraceWrapper::TraceResult> results;
    job.trace_preset(job.preset_suggestion(), 8, colors, results);
    Group* group = job.apply(results, 0);
    ASSERT_TRUE(group);
    EXPECT_EQ(comp->shapes.size(), 4);
    EXPECT_EQ(comp->shapes[2], group);
    EXPECT_EQ(group->transform->position.get(), QPointF(7, 9));
    document.undo_stack().undo();
    EXPECT_EQ(comp->shapes.size(), 3);
}

} // namespace
