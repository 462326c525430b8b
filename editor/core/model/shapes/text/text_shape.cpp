#include "editor/core/model/shapes/text/text_shape.hpp"

#include <cmath>

#include "editor/core/math/bezier/length_data.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"

namespace kelvane::model {

using math::bezier::LengthData;
using math::bezier::MultiBezier;

namespace {

/**
 * The text shapes computing their outline on this thread. Texts following each other (or a
 * group holding them) would otherwise compute each other's geometry without end; a text met
 * again while its own outline is being computed adds nothing.
 */
thread_local std::vector<const TextShape*> active_texts;

class ActiveText
{
public:
    explicit ActiveText(const TextShape* text)
        : entered(std::find(active_texts.begin(), active_texts.end(), text) == active_texts.end())
    {
        if ( entered )
            active_texts.push_back(text);
    }
    ~ActiveText()
    {
        if ( entered )
            active_texts.pop_back();
    }
    ActiveText(const ActiveText&) = delete;
    ActiveText& operator=(const ActiveText&) = delete;

    const bool entered;
};

/// The point at arc length s of geometry; past the end, the end of the last segment.
QPointF point_at_length(const MultiBezier& geometry, const LengthData& table, double s)
{
    auto curve = table.at_length(s);
    if ( !curve.child || curve.index >= geometry.size() )
        return {};
    const math::bezier::Bezier& bezier = geometry.beziers()[curve.index];
    if ( bezier.segment_count() == 0 )
        return bezier.empty() ? QPointF() : bezier[0].pos;
    auto segment = curve.child->at_length(curve.length);
    int index = std::min(segment.index, bezier.segment_count() - 1);
    double t = segment.child ? segment.child->at_length(segment.length).ratio : 1;
    return math::bezier::CubicBezierSolver<QPointF>(bezier.segment(index)).solve(t);
}

} // namespace

TextShape::TextShape(Document* document)
    : ShapeElement(document)
{
    connect(font.get(), &Font::font_changed, this, &TextShape::on_font_changed);
}

QString TextShape::type_name_human() const
{
    return tr("Text");
}

QIcon TextShape::tree_icon() const
{
    return QIcon::fromTheme(QStringLiteral("font"));
}

QPainterPath TextShape::outline_in_lines() const
{
    QPainterPath outline;
    for ( const Font::LineData& line : font->layout(text.get()) )
        for ( const Font::GlyphData& glyph : line.glyphs )
            outline = outline.united(font->path_for_glyph(glyph.glyph, glyph_cache, true).translated(glyph.position));
    return outline;
}

QPainterPath TextShape::outline_along_path(FrameTime t) const
{
    QPainterPath outline;
    QString one_line = text.get();
    one_line.replace('\n', ' ');

    MultiBezier geometry = path.get()->shapes(t);
    if ( geometry.empty() )
        return outline;
    LengthData table(geometry, 5);
    const double total = table.length();
    const double offset = path_offset.get_at(t);

    for ( const Font::LineData& line : font->layout(one_line) )
    {
        for ( const Font::GlyphData& glyph : line.glyphs )
        {
            double s = offset + glyph.position.x();
            if ( s > total || s < 0 )
                continue;
            QPainterPath g = font->path_for_glyph(glyph.glyph, glyph_cache, true);
            double w = g.boundingRect().width();
            QPointF p1 = point_at_length(geometry, table, s);
            QPointF p2 = point_at_length(geometry, table, s + w);
            QTransform place;
            place.translate(p1.x(), p1.y());
            place.rotate(std::atan2(p2.y() - p1.y(), p2.x() - p1.x()) * 57.29577951308232);
            outline = outline.united(place.map(g));
        }
    }
    return outline;
}

const QPainterPath& TextShape::untranslated_path(FrameTime t) const
{
    if ( outline_valid )
        return outline_cache;

    ActiveText guard(this);
    if ( !guard.entered )
    {
        static const QPainterPath empty;
        return empty;
    }
    outline_cache = path.get() ? outline_along_path(t) : outline_in_lines();
    outline_valid = true;
    return outline_cache;
}

QPainterPath TextShape::shape_data(FrameTime t) const
{
    if ( path.get() )
        return untranslated_path(t);
    return untranslated_path(t).translated(position.get_at(t));
}

QRectF TextShape::local_bounding_rect(FrameTime t) const
{
    return shape_data(t).boundingRect();
}

void TextShape::add_shapes(FrameTime t, MultiBezier& out, const QTransform& transform) const
{
    MultiBezier geometry = MultiBezier::from_painter_path(shape_data(t));
    if ( !transform.isIdentity() )
        geometry.transform(transform);
    out.beziers().append(geometry.beziers());
}

QPointF TextShape::offset_to_next_character() const
{
    auto lines = font->layout(text.get());
    if ( lines.empty() )
        return {};
    return lines.back().advance;
}

std::unique_ptr<ShapeElement> TextShape::to_path() const
{
    auto group = std::make_unique<Group>(document());
    group->name.set(name.get());
    group->group_color.set(group_color.get());
    group->visible.set(visible.get());

    Font::CharDataCache cache;
    for ( const Font::LineData& line : font->layout(text.get()) )
    {
        auto line_group = std::make_unique<Group>(document());
        line_group->name.set(line.text);
        for ( const Font::GlyphData& glyph : line.glyphs )
        {
            QPainterPath outline = font->path_for_glyph(glyph.glyph, cache, false).translated(glyph.position);
            MultiBezier contours = MultiBezier::from_painter_path(outline);
            if ( contours.empty() )
                continue;
            if ( contours.size() == 1 )
            {
                auto glyph_path = std::make_unique<Path>(document());
                glyph_path->shape.set(contours.back());
                glyph_path->closed.set(contours.back().closed());
                line_group->shapes.insert(std::move(glyph_path), 0);
                continue;
            }
            auto glyph_group = std::make_unique<Group>(document());
            for ( const math::bezier::Bezier& contour : contours )
            {
                auto contour_path = std::make_unique<Path>(document());
                contour_path->shape.set(contour);
                contour_path->closed.set(contour.closed());
                glyph_group->shapes.insert(std::move(contour_path), 0);
            }
            line_group->shapes.insert(std::move(glyph_group), 0);
        }
        group->shapes.insert(std::move(line_group), 0);
    }

    group->set_time(time());
    for ( int i = 0; i < position.keyframe_count(); i++ )
    {
        const auto* kf = position.keyframe(i);
        auto* added = group->transform->position.set_keyframe(kf->time(), kf->get(), nullptr, false);
        if ( added )
            added->set_transition(kf->transition());
    }
    group->transform->position.set(position.get());
    return group;
}

std::vector<DocumentNode*> TextShape::valid_paths() const
{
    std::vector<DocumentNode*> out{nullptr};
    if ( ShapeListProperty* list = owner() )
        for ( ShapeElement* element : *list )
            if ( element != this )
                out.push_back(element);
    return out;
}

bool TextShape::is_valid_path(DocumentNode* node) const
{
    if ( !node )
        return true;
    if ( node == this )
        return false;
    auto* shape = qobject_cast<ShapeElement*>(node);
    return shape && shape->owner_composition() == owner_composition();
}

void TextShape::on_text_changed()
{
    outline_valid = false;
    outline_cache = QPainterPath();
    propagate_bounding_rect_changed();
}

void TextShape::on_font_changed()
{
    glyph_cache.clear();
    on_text_changed();
}

void TextShape::path_changed(ShapeElement* new_path, ShapeElement* old_path)
{
    on_text_changed();
    if ( old_path )
        disconnect(old_path, nullptr, this, nullptr);
    if ( new_path )
    {
        connect(new_path, &Object::visual_property_changed, this, &TextShape::on_text_changed);
        connect(new_path, &VisualNode::bounding_rect_changed, this, &TextShape::on_text_changed);
    }
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::TextShape)
