#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include "editor/core/io/raster/raster_format.hpp"
#include "editor/core/io/raster/spritesheet_format.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"

using namespace kelvane;
using io::raster::SheetLayout;
using io::raster::SpritesheetFormat;

namespace {

/// The colour the test composition shows at a frame: one full-frame rectangle whose red
/// channel counts frames.
QColor frame_color(int frame)
{
    return QColor(frame, 255 - frame, 100);
}

/// The image readers' allocation limit, in megabytes, for the life of the holder.
class AllocationLimit
{
public:
    explicit AllocationLimit(int megabytes) : before(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(before); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int before;
};

class SpriteSheet : public ::testing::Test
{
protected:
    SpriteSheet() : comp(document.assets()->add_comp_no_undo())
    {
        comp->width.set(40);
        comp->height.set(20);
        comp->animation->last_frame.set(180);
        // A styler paints the shapes that follow it in the list.
        auto fill = static_cast<model::Fill*>(
            comp->shapes.insert(std::make_unique<model::Fill>(&document), -1));
        // Hold keyframes give each frame its own flat colour.
        for ( int frame = 0; frame <= 180; ++frame )
            fill->color.set_keyframe(frame, frame_color(frame))
                ->set_transition(model::KeyframeTransition(QPointF(0, 0), QPointF(1, 1), true));
        auto rect = static_cast<model::Rect*>(
            comp->shapes.insert(std::make_unique<model::Rect>(&document), -1));
        rect->position.set(QPointF(20, 10));
        rect->size.set(QSizeF(40, 20));
    }

    QImage sheet(const QVariantMap& settings, const QString& name = QStringLiteral("sheet.png"))
    {
        return QImage::fromData(format->save(comp, settings, name));
    }

    model::Document document;
    model::Composition* comp;
    SpritesheetFormat* format = SpritesheetFormat::autoreg.registered;
};

} // namespace

TEST_F(SpriteSheet, IdentityAndSettings)
{
    EXPECT_EQ(format->name(), "Sprite Sheet");
    EXPECT_EQ(format->slug(), "spritesheet");
    EXPECT_FALSE(format->can_open());
    EXPECT_TRUE(format->can_save());
    EXPECT_EQ(format->priority(), -2);
    EXPECT_EQ(io::IoRegistry::instance().from_slug("spritesheet"), format);
    EXPECT_EQ(io::IoRegistry::instance().exporters().back(), format);

    QStringList expected{"png"};
    for ( const QByteArray& name : QImageWriter::supportedImageFormats() )
        if ( name != "jpg" && name != "svg" )
            expected.push_back(QString::fromLatin1(name));
    EXPECT_EQ(format->extensions(), expected);
    EXPECT_TRUE(format->extensions().contains("jpeg"));

    struct Case
    {
        QSize size;
        float first;
        float last;
        int columns;
        QSize frame;
    };
    // The default column count is the square root of the frame span, rounded up. The frames
    // take the composition's size, less where the sheet would be too large to open again
    // under the readers' limit: 7168 x 6656 pixels of 512 x 512 frames take 182 megabytes.
    const AllocationLimit limit(128);
    const Case cases[] = {
        {{512, 512}, 0, 180, 14, {429, 429}}, {{1024, 512}, 0, 180, 14, {607, 303}},
        {{40, 20}, 0, 16, 4, {40, 20}},       {{40, 20}, 10, 11.5f, 1, {40, 20}},
        {{1, 1}, 0, 9000, 64, {1, 1}},
    };
    for ( const Case& c : cases )
    {
        comp->width.set(c.size.width());
        comp->height.set(c.size.height());
        comp->animation->first_frame.set(0);
        comp->animation->last_frame.set(c.last);
        comp->animation->first_frame.set(c.first);
        auto group = format->save_settings(comp);
        QStringList slugs;
        for ( const auto& setting : group->settings() )
            slugs.push_back(setting.slug);
        EXPECT_EQ(slugs, (QStringList{"frame_width", "frame_height", "columns", "frame_step"}));
        EXPECT_EQ(group->get_default("frame_width").toInt(), c.frame.width());
        EXPECT_EQ(group->get_default("frame_height").toInt(), c.frame.height());
        EXPECT_EQ(group->get_default("columns").toInt(), c.columns) << c.last;
        EXPECT_EQ(group->get_default("frame_step").toInt(), 1);
    }
}

TEST_F(SpriteSheet, LayoutOfTheExampleSheet)
{
    // Frames 0-180 of 512 × 512 pixels in 14 columns: 181 frames in 13 rows.
    SheetLayout layout = SheetLayout::compute(0, 180, 1, 14, 512, 512);
    EXPECT_EQ(layout.frames, 181);
    EXPECT_EQ(layout.rows, 13);
    EXPECT_EQ(layout.width, 7168);
    EXPECT_EQ(layout.height, 6656);
    EXPECT_EQ(layout.cell(20), QPoint(3072, 512));
    EXPECT_TRUE(layout.fits());

    // The largest settings do not wrap around.
    SheetLayout huge = SheetLayout::compute(0, 100000, 1, 64, 999999, 999999);
    EXPECT_EQ(huge.width, 63999936);
    EXPECT_EQ(huge.height, qint64(1563) * 999999);
    EXPECT_FALSE(huge.fits());
    EXPECT_EQ(SheetLayout::compute(0, 10, 2, 4, 1, 1).frames, 6);
    EXPECT_EQ(SheetLayout::compute(5, 4, 1, 4, 1, 1).frames, 0);
}

TEST_F(SpriteSheet, FramesLandInTheirCells)
{
    struct Case
    {
        float first;
        float last;
        int step;
        int columns;
        QSize frame;
        QSize sheet;
        std::vector<int> frames; // frame shown in each cell, in cell order
    };
    const Case cases[] = {
        // The example sheet at a smaller frame size: frame 20 in column 6, row 1.
        {0, 180, 1, 14, {8, 4}, {112, 52}, {0, 1, 2, 13, 14, 20, 180}},
        {0, 10, 2, 4, {40, 20}, {160, 40}, {0, 2, 4, 6, 8, 10}},
        {30, 40, 1, 11, {20, 20}, {220, 20}, {30, 31, 40}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.sheet.width());
        comp->animation->first_frame.set(0);
        comp->animation->last_frame.set(c.last);
        comp->animation->first_frame.set(c.first);
        QImage image = sheet({{"frame_width", c.frame.width()},
                              {"frame_height", c.frame.height()},
                              {"columns", c.columns},
                              {"frame_step", c.step}});
        ASSERT_EQ(image.size(), c.sheet);
        for ( int frame : c.frames )
        {
            const int index = (frame - int(c.first)) / c.step;
            const QPoint corner(index % c.columns * c.frame.width(),
                                index / c.columns * c.frame.height());
            // Both corners of the cell show the frame: each frame fills its cell, no more.
            EXPECT_EQ(image.pixelColor(corner), frame_color(frame)) << frame;
            EXPECT_EQ(image.pixelColor(corner + QPoint(c.frame.width() - 1, c.frame.height() - 1)),
                      frame_color(frame));
        }
    }
    // Cells of a short last row stay transparent.
    comp->animation->first_frame.set(0);
    comp->animation->last_frame.set(180);
    QImage partial =
        sheet({{"frame_width", 8}, {"frame_height", 4}, {"columns", 14}, {"frame_step", 1}});
    EXPECT_EQ(partial.pixelColor(103, 48), frame_color(180));
    EXPECT_EQ(partial.pixelColor(111, 51).alpha(), 0);
}

TEST_F(SpriteSheet, RefusedSettingsWriteNothing)
{
    const QVariantMap good{
        {"frame_width", 8}, {"frame_height", 4}, {"columns", 14}, {"frame_step", 1}};
    struct Case
    {
        QVariantMap settings;
        QString filename;
        QString message;
    };
    QVariantMap no_columns = good, oversized = good, too_many_pixels = good;
    no_columns["columns"] = 0;
    oversized["frame_width"] = 999999;
    oversized["columns"] = 64;
    // Sides a painter takes, but gigabytes of pixels: 14 × 13 cells of 2000 × 2000.
    too_many_pixels["frame_width"] = 2000;
    too_many_pixels["frame_height"] = 2000;
    const Case cases[] = {
        {{}, "sheet.png", {}},
        {no_columns, "sheet.png", {}},
        {oversized, "sheet.png",
         "A sprite sheet of 63999936 × 12 pixels is too large; the largest side is 32767 pixels"},
        {good, "sheet.nothing", "Unsupported image format"},
        {too_many_pixels, "sheet.png",
         "An image of 28000 x 26000 pixels is too large to render: the most is 268435456 pixels"},
    };
    for ( const Case& c : cases )
    {
        QStringList messages;
        auto connection = QObject::connect(
            format, &io::ImportExport::message,
            [&messages](const QString& text, app::log::Severity) { messages.push_back(text); });
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_FALSE(format->save(buffer, c.filename, comp, c.settings));
        EXPECT_TRUE(data.isEmpty());
        EXPECT_EQ(messages.join('\n').toStdString(), c.message.toStdString());
        QObject::disconnect(connection);
    }
}

// A sheet written with the default options opens again, in the editor's own raster import as
// in any image reader; options that make one too large to open are warned of, before saving
// and as it is saved. The readers' limit is made small here, so the sheets stay small too.
// A sheet with transparent parts written in a format without transparency is told so, once;
// they were written black without a word.
TEST_F(SpriteSheet, TransparencyAFormatCannotKeepIsTold)
{
    struct Case
    {
        const char* file;
        double rect_width;
        int warnings;
    };
    const Case cases[] = {
        {"sheet.jpg", 20, 1}, {"sheet.png", 20, 0}, {"sheet.jpg", 40, 0}, {"sheet.ppm", 20, 1}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QVariantMap settings;
    const auto group = format->save_settings(comp);
    for ( const auto& setting : group->settings() )
        settings[setting.slug] = setting.default_value;
    // A column of frames leaves no cell empty.
    settings["columns"] = 1;
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.rect_width));
        static_cast<model::Rect*>(comp->shapes[1])->size.set(QSizeF(c.rect_width, 20));
        QStringList messages;
        auto connection = QObject::connect(
            format, &io::ImportExport::message,
            [&messages](const QString& text, app::log::Severity) { messages.push_back(text); });
        ASSERT_TRUE(io::save_file(format, dir.filePath(c.file), comp, settings));
        QObject::disconnect(connection);
        EXPECT_EQ(messages
                      .filter(QStringLiteral("keeps no transparency: the output is black where the "
                                             "animation is transparent"))
                      .size(),
                  c.warnings)
            << messages.join('\n').toStdString();
    }
}

TEST_F(SpriteSheet, DefaultSheetOpensAgainAndLargerOnesAreWarnedOf)
{
    const AllocationLimit limit(1);
    comp->width.set(400);
    comp->height.set(200);
    QVariantMap defaults;
    const auto group = format->save_settings(comp);
    for ( const auto& setting : group->settings() )
        defaults[setting.slug] = setting.default_value;
    QVariantMap chosen = defaults;
    chosen["frame_width"] = 400;
    chosen["frame_height"] = 200;

    struct Case
    {
        const char* name;
        QVariantMap settings;
        bool opens;
    };
    const Case cases[] = {{"defaults", defaults, true}, {"full size", chosen, false}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        const QString warning = format->save_warning(comp, c.settings);
        EXPECT_EQ(warning.isEmpty(), c.opens) << warning.toStdString();
        QStringList messages;
        auto connection = QObject::connect(
            format, &io::ImportExport::message,
            [&messages](const QString& text, app::log::Severity) { messages.push_back(text); });
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".png");
        ASSERT_TRUE(io::save_file(format, path, comp, c.settings));
        QObject::disconnect(connection);
        EXPECT_EQ(messages, c.opens ? QStringList() : QStringList{warning});

        QImageReader reader(path);
        const QSize written = reader.size();
        EXPECT_EQ(!reader.read().isNull(), c.opens) << written.width() << " x " << written.height();
        model::Document back;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(io::raster::RasterFormat::autoreg.registered->open(file, path, &back, {}),
                  c.opens);
        if ( model::Composition* read = io::first_composition(&back); c.opens && read )
        {
            EXPECT_EQ(QSize(read->width.get(), read->height.get()), written);
        }
    }
    // The message names the size and the limit.
    EXPECT_EQ(format->save_warning(comp, chosen).toStdString(),
              "A sprite sheet of 5600 × 2600 pixels is too large to open again: image readers open "
              "pictures of up to 1 megabytes. Smaller frames, more of a time step or fewer frames "
              "give a sheet that opens.");
}

namespace {

/// A composition that shows the same picture at every frame: an ellipse whose edges fall
/// between pixels at the sheet's scale, in a layer over the whole range.
class StillSheet : public ::testing::Test
{
protected:
    StillSheet() : comp(document.assets()->add_comp_no_undo())
    {
        comp->width.set(30);
        comp->height.set(20);
        comp->animation->last_frame.set(12);
        auto layer = std::make_unique<model::Layer>(&document);
        layer->animation->last_frame.set(13);
        this->layer = layer.get();
        fill = static_cast<model::Fill*>(
            layer->shapes.insert(std::make_unique<model::Fill>(&document), -1));
        fill->color.set(QColor(200, 40, 90));
        auto ellipse = std::make_unique<model::Ellipse>(&document);
        ellipse->position.set(QPointF(13.3, 9.7));
        ellipse->size.set(QSizeF(21.1, 13.7));
        layer->shapes.insert(std::move(ellipse), -1);
        comp->shapes.insert(std::move(layer), -1);
    }

    static QVariantMap settings()
    {
        return {{"frame_width", 17}, {"frame_height", 11}, {"columns", 4}, {"frame_step", 3}};
    }

    QImage sheet() { return QImage::fromData(format->save(comp, settings(), "sheet.png")); }

    /// Frame time painted alone as a cell paints it, at the top left of a sheet-sized image.
    QImage painted_alone(float time, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        {
            model::ClipScope cell(&painter, QRect(0, 0, 17, 11), Qt::ReplaceClip);
            painter.scale(17.0 / 30, 11.0 / 20);
            comp->paint(&painter, time, model::VisualNode::Render);
        }
        painter.end();
        return image.copy(0, 0, 17, 11);
    }

    model::Document document;
    model::Composition* comp;
    model::Layer* layer = nullptr;
    model::Fill* fill = nullptr;
    SpritesheetFormat* format = SpritesheetFormat::autoreg.registered;
};

} // namespace

TEST_F(StillSheet, EveryCellHoldsTheFrameOfItsTime)
{
    // Frames 0, 3, 6, 9, 12 in rows of 4: the last row's other cells stay transparent.
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        const QImage image = sheet().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(68, 22));
        for ( int i = 0; i < 5; i++ )
        {
            const QImage cell = image.copy(i % 4 * 17, i / 4 * 11, 17, 11);
            EXPECT_EQ(cell, painted_alone(float(i * 3), image.size())) << i;
        }
        QImage clear(51, 11, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        EXPECT_EQ(image.copy(17, 11, 51, 11), clear);
    };
    check("still");
    // What moves in the span: a layer range that starts or ends inside it (on a frame painted
    // or between two), a keyframe on a transform, on a styler, or on an asset a styler uses.
    layer->animation->first_frame.set(6);
    check("layer shown from frame 6");
    layer->animation->first_frame.set(4);
    check("layer shown from frame 4");
    layer->animation->first_frame.set(0);
    layer->animation->last_frame.set(9);
    check("layer shown until frame 9");
    layer->animation->last_frame.set(8);
    check("layer shown until frame 8");
    layer->animation->last_frame.set(13);
    layer->transform->position.set_keyframe(0, QPointF(0, 0));
    layer->transform->position.set_keyframe(12, QPointF(9, 4));
    check("moving layer");
    layer->transform->position.clear_keyframes();
    fill->opacity.set_keyframe(0, 1);
    fill->opacity.set_keyframe(12, 0.2f);
    check("fading fill");
    fill->opacity.clear_keyframes();
    model::NamedColor* color = document.assets()->add_color(QColor(10, 200, 30), "swatch");
    fill->use.set(color);
    color->color.set_keyframe(0, QColor(10, 200, 30));
    color->color.set_keyframe(12, QColor(250, 0, 30));
    check("fill of a changing swatch");
}
