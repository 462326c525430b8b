#pragma once

#include <QPainterPath>

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/core/model/shapes/text/font.hpp"

namespace kelvane::model {

class Group;
class GlyphOutline;

/**
 * A string turned into geometry: its glyph outlines, united, placed at an animated position
 * or bent along another shape of the composition from an animated arc-length offset.
 *
 * The outline is handed to the stylers beside the text through add_shapes; the text paints
 * nothing by itself.
 */
class TextShape : public ShapeElement
{
    Q_OBJECT
    KELVANE_OBJECT(TextShape)

    KELVANE_PROPERTY(QString, text, QString(), &TextShape::on_text_changed, {},
                     PropertyTraits::Visual)
    KELVANE_ANIMATABLE(QPointF, position, QPointF(0, 0))
    KELVANE_SUBOBJECT(kelvane::model::Font, font)
    KELVANE_PROPERTY_REFERENCE(kelvane::model::ShapeElement, path, &TextShape::valid_paths,
                               &TextShape::is_valid_path, &TextShape::path_changed)
    KELVANE_ANIMATABLE(float, path_offset, 0.f, &TextShape::on_text_changed)

public:
    explicit TextShape(Document* document);
    ~TextShape() override;

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    QRectF local_bounding_rect(FrameTime t) const override;
    void add_shapes(FrameTime t, math::bezier::MultiBezier& out,
                    const QTransform& transform) const override;
    /// The outline a glyph (or a few that meet) at a time.
    bool feed_shapes(FrameTime t, const ShapeTake& take) const override;
    std::unique_ptr<ShapeElement> to_path() const override;
    /// The same shape tree made for target (null: belonging to no document), so that a reader
    /// such as an exporter converts the text without touching the text's own document.
    std::unique_ptr<ShapeElement> to_path(Document* target) const;
    /// Lays the text out and outlines its glyphs (joined where they meet, unless it follows a
    /// shape), which the outline at any time is then made from without the font.
    void prepare_painting() const override;

    /// The outline before position applies; made on the first request after a change, and
    /// along a followed shape for each time asked (the last one kept, but on frame workers).
    QPainterPath untranslated_path(FrameTime t) const;
    /// The outline in the shape's own coordinates.
    QPainterPath shape_data(FrameTime t) const;
    /// Where a character written after the text would start, from the text's origin.
    QPointF offset_to_next_character() const;

    std::vector<DocumentNode*> valid_paths() const;
    bool is_valid_path(DocumentNode* node) const;

    void on_text_changed();
    void on_font_changed();
    void path_changed(ShapeElement* new_path, ShapeElement* old_path);

protected:
    QPainterPath to_painter_path_impl(FrameTime t) const override;

private:
    struct LineGlyph;
    /// The glyphs of a text that follows no shape, joined where they meet; made once after
    /// each change.
    const GlyphOutline& plain_glyphs() const;
    /// Their outline as one path, made once after each change (but on frame workers).
    QPainterPath plain_outline() const;
    /// What add_shapes adds, handed to take a glyph's outline (or a few that meet) at a time.
    bool hand_shapes(FrameTime t, const QTransform& transform, const ShapeTake& take) const;
    /// The glyphs of the text written on one line, as it goes along a followed shape; made
    /// once after each change.
    const std::vector<LineGlyph>& line_glyphs() const;
    QPainterPath outline_along_path(FrameTime t) const;
    /// Whether the geometry of node would need this text's geometry to be computed.
    bool geometry_depends_on_self(const DocumentNode* node, int depth) const;
    std::unique_ptr<Group> line_to_group(const Font::LineData& line, Font::CharDataCache& cache,
                                         Document* target) const;

    class TextPrivate;
    std::unique_ptr<TextPrivate> td;
};

} // namespace kelvane::model
