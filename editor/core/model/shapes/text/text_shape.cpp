#include "editor/core/model/shapes/text/text_shape.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include <QScopedValueRollback>

#include "editor/core/math/bezier/length_data.hpp"
#include "editor/core/math/bezier/solver.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/frame_workers.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/text/glyph_outline.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

namespace {

/**
 * Samples per segment of the arc-length table. Lengths between samples are interpolated
 * linearly in the curve parameter; with few samples, glyphs on a segment whose handles
 * sit on its ends (any straight line drawn point by point) would bunch up.
 */
constexpr int length_samples = 20;

/// Deeper reference chains than this are treated as leading back to the text.
constexpr int max_reference_depth = 64;

QPointF point_at_length(const math::bezier::MultiBezier& beziers,
                        const math::bezier::LengthData& table, double length)
{
    auto outer = table.at_length(length);
    if ( !outer.child || outer.index >= beziers.size() )
        return {};
    const math::bezier::Bezier& bezier = beziers.beziers()[outer.index];
    if ( bezier.segment_count() == 0 )
        return bezier.empty() ? QPointF() : bezier[0].pos;
    auto inner = outer.child->at_length(outer.length);
    double t = inner.ratio;
    if ( inner.child && !inner.child->leaf() )
        t = inner.child->at_length(inner.length).ratio;
    int segment = std::clamp(inner.index, 0, bezier.segment_count() - 1);
    return math::bezier::CubicBezierSolver<QPointF>(bezier.segment(segment)).solve(t);
}

/// The texts whose outline along a followed shape this thread is making. A followed shape
/// that leads back to one of them (a loop only a broken file makes) gets no outline from it.
thread_local std::vector<const TextShape*> outlines_in_progress;

/// Marks a text's outline as being made on this thread for as long as it lives.
class OutlineInProgress
{
public:
    explicit OutlineInProgress(const TextShape* text) { outlines_in_progress.push_back(text); }
    ~OutlineInProgress() { outlines_in_progress.pop_back(); }
    OutlineInProgress(const OutlineInProgress&) = delete;
    OutlineInProgress& operator=(const OutlineInProgress&) = delete;

    static bool holds(const TextShape* text)
    {
        return std::find(outlines_in_progress.begin(), outlines_in_progress.end(), text) !=
               outlines_in_progress.end();
    }
};

/// The contours of an outline, each closed where it comes back to its start: reading a painter
/// path closes those that another follows, and this the last one too.
math::bezier::MultiBezier closed_contours(const QPainterPath& outline)
{
    math::bezier::MultiBezier contours = math::bezier::MultiBezier::from_painter_path(outline);
    if ( !contours.empty() )
    {
        math::bezier::Bezier& last = contours.back();
        if ( !last.empty() && last[0].pos == last.back().pos )
            last.close();
    }
    return contours;
}

/// Computes the bounds a path keeps in its shared data on first request, so that threads
/// sharing it later only read them.
void settle_bounds(const QPainterPath& path)
{
    (void)path.boundingRect();
    (void)path.controlPointRect();
}

} // namespace

struct TextShape::LineGlyph
{
    QPainterPath outline;
    /// Where the glyph's origin lies along the line.
    double x = 0;
    double width = 0;
};

/**
 * What the outline is made from. The glyphs are made on first request (or in
 * prepare_painting() before frames are painted on workers, which then only read them) by
 * whichever thread asks first, under the lock: a file written on another thread reads them as
 * the document's own thread paints. The outlines of one time are kept only on the document's
 * own thread (FrameWorkers::keeps_per_time()). Changes to the text, its font or its followed
 * shape, made on the document's thread while nothing else reads it, empty them.
 */
class TextShape::TextPrivate
{
public:
    mutable std::mutex glyphs_mutex;
    mutable Font::CharDataCache glyph_cache;
    mutable std::optional<GlyphOutline> plain_glyphs;
    /// The whole outline, for those that ask for it as one path (not the painting).
    mutable std::optional<QPainterPath> plain_outline;
    mutable std::optional<std::vector<LineGlyph>> line_glyphs;
    /// The outline along the followed shape at along_time, for repaints of one frame.
    mutable QPainterPath along_outline;
    mutable std::optional<FrameTime> along_time;
    /// Set while a change is propagated, so shapes that follow each other stop telling.
    bool notifying = false;
    std::vector<QMetaObject::Connection> path_connections;

    void forget_outline()
    {
        const std::lock_guard lock(glyphs_mutex);
        plain_glyphs.reset();
        plain_outline.reset();
        line_glyphs.reset();
        along_time.reset();
        along_outline = QPainterPath();
    }
};

TextShape::TextShape(Document* document)
    : ShapeElement(document), td(std::make_unique<TextPrivate>())
{
    connect(font.get(), &Font::font_changed, this, &TextShape::on_font_changed);
}

TextShape::~TextShape()
{
    for ( const auto& connection : td->path_connections )
        disconnect(connection);
}

QString TextShape::type_name_human() const
{
    return tr("Text");
}

QIcon TextShape::tree_icon() const
{
    return theme_icon(QStringLiteral("font"));
}

QPainterPath TextShape::to_painter_path_impl(FrameTime) const
{
    return {};
}

const GlyphOutline& TextShape::plain_glyphs() const
{
    const std::lock_guard lock(td->glyphs_mutex);
    if ( !td->plain_glyphs )
    {
        // A frame worker would reach Qt's font engines and write what the others read.
        static const GlyphOutline unprepared;
        Q_ASSERT(!FrameWorkers::on_worker());
        if ( FrameWorkers::on_worker() )
            return unprepared;
        GlyphOutline outline;
        for ( const Font::LineData& line : font->layout(text.get()) )
            for ( const Font::GlyphData& glyph : line.glyphs )
                outline.add(font->path_for_glyph(glyph, td->glyph_cache, true), glyph.position);
        outline.finish();
        td->plain_glyphs = std::move(outline);
    }
    return *td->plain_glyphs;
}

QPainterPath TextShape::plain_outline() const
{
    // Frames painted at once on several threads would each store their own here.
    if ( !FrameWorkers::keeps_per_time(this) )
        return plain_glyphs().path();
    if ( !td->plain_outline )
    {
        td->plain_outline = plain_glyphs().path();
        settle_bounds(*td->plain_outline);
    }
    return *td->plain_outline;
}

const std::vector<TextShape::LineGlyph>& TextShape::line_glyphs() const
{
    const std::lock_guard lock(td->glyphs_mutex);
    if ( !td->line_glyphs )
    {
        static const std::vector<LineGlyph> unprepared;
        Q_ASSERT(!FrameWorkers::on_worker());
        if ( FrameWorkers::on_worker() )
            return unprepared;
        QString one_line = text.get();
        one_line.replace('\n', ' ');
        std::vector<LineGlyph> glyphs;
        for ( const Font::LineData& line : font->layout(one_line) )
        {
            for ( const Font::GlyphData& glyph : line.glyphs )
            {
                const QPainterPath& outline = font->path_for_glyph(glyph, td->glyph_cache, true);
                settle_bounds(outline);
                glyphs.push_back({outline, glyph.position.x(), outline.boundingRect().width()});
            }
        }
        td->line_glyphs = std::move(glyphs);
    }
    return *td->line_glyphs;
}

void TextShape::prepare_painting() const
{
    if ( path.get() )
        line_glyphs();
    else
        plain_glyphs();
}

QPainterPath TextShape::outline_along_path(FrameTime t) const
{
    const OutlineInProgress busy(this);
    const std::vector<LineGlyph>& glyphs = line_glyphs();
    math::bezier::MultiBezier beziers = path.get()->shapes(t);
    math::bezier::LengthData table(beziers, length_samples);
    const double total = table.length();
    const double offset = path_offset.get_at(t);

    GlyphOutline outline;
    for ( const LineGlyph& glyph : glyphs )
    {
        double start = offset + glyph.x;
        if ( start > total || start < 0 )
            continue;

        QPointF p1 = point_at_length(beziers, table, start);
        QPointF p2 = point_at_length(beziers, table, start + glyph.width);
        QTransform transform;
        transform.translate(p1.x(), p1.y());
        transform.rotate(std::atan2(p2.y() - p1.y(), p2.x() - p1.x()) * 57.29577951308232);
        outline.add(transform.map(glyph.outline));
    }
    return outline.path();
}

QPainterPath TextShape::untranslated_path(FrameTime t) const
{
    if ( !path.get() )
        return plain_outline();
    if ( OutlineInProgress::holds(this) )
        return {};
    // Frames painted at once on several threads would each store their own time here.
    if ( !FrameWorkers::keeps_per_time(this) )
        return outline_along_path(t);
    // A NaN time never equals the kept one, so it is laid out every time.
    if ( !td->along_time || !(*td->along_time == t) )
    {
        td->along_outline = outline_along_path(t);
        td->along_time = t;
    }
    return td->along_outline;
}

QPainterPath TextShape::shape_data(FrameTime t) const
{
    if ( path.get() )
        return untranslated_path(t);
    return untranslated_path(t).translated(position.get_at(t));
}

QRectF TextShape::local_bounding_rect(FrameTime t) const
{
    if ( !path.get() )
        return plain_glyphs().bounding_rect(position.get_at(t));
    return shape_data(t).boundingRect();
}

void TextShape::add_shapes(FrameTime t, math::bezier::MultiBezier& out,
                           const QTransform& transform) const
{
    hand_shapes(t, transform, [&out](const math::bezier::Bezier& bezier) {
        out.beziers().push_back(bezier);
        return true;
    });
}

bool TextShape::feed_shapes(FrameTime t, const ShapeTake& take) const
{
    return hand_shapes(t, QTransform(), take);
}

bool TextShape::hand_shapes(FrameTime t, const QTransform& transform, const ShapeTake& take) const
{
    const bool plain = !path.get();
    const QPointF shift = plain ? position.get_at(t) : QPointF();
    // Each piece moved into place before it is read, as the beziers of the whole would be
    // moved after: each coordinate gets the same sum.
    const auto hand_piece = [&](QPainterPath piece) {
        piece.translate(shift);
        math::bezier::MultiBezier beziers = closed_contours(piece);
        if ( !transform.isIdentity() )
            beziers.transform(transform);
        for ( const math::bezier::Bezier& bezier : beziers )
            if ( !take(bezier) )
                return false;
        return true;
    };
    if ( plain )
        return plain_glyphs().for_each_piece(hand_piece);
    return hand_piece(untranslated_path(t));
}

QPointF TextShape::offset_to_next_character() const
{
    auto lines = font->layout(text.get());
    if ( lines.empty() )
        return {0, 0};
    return lines.back().advance;
}

namespace {

/// Puts the elements into the list last first, as each put ahead of the one before would go,
/// without moving along those already in the list every time.
void insert_last_first(ShapeListProperty& list, std::vector<std::unique_ptr<ShapeElement>> elements)
{
    for ( auto element = elements.rbegin(); element != elements.rend(); ++element )
        list.insert(std::move(*element), -1);
}

} // namespace

std::unique_ptr<Group> TextShape::line_to_group(const Font::LineData& line,
                                                Font::CharDataCache& cache, Document* target) const
{
    auto line_group = std::make_unique<Group>(target);
    line_group->name.set(line.text);
    std::vector<std::unique_ptr<ShapeElement>> glyphs;
    for ( const Font::GlyphData& glyph : line.glyphs )
    {
        QPainterPath glyph_path =
            font->path_for_glyph(glyph, cache, false).translated(glyph.position);
        math::bezier::MultiBezier contours =
            math::bezier::MultiBezier::from_painter_path(glyph_path);
        if ( contours.empty() )
            continue;

        if ( contours.size() == 1 )
        {
            auto single = std::make_unique<Path>(target);
            single->shape.set(contours.beziers()[0]);
            glyphs.push_back(std::move(single));
            continue;
        }

        auto glyph_group = std::make_unique<Group>(target);
        std::vector<std::unique_ptr<ShapeElement>> paths;
        for ( const math::bezier::Bezier& contour : contours )
        {
            auto contour_path = std::make_unique<Path>(target);
            contour_path->shape.set(contour);
            paths.push_back(std::move(contour_path));
        }
        insert_last_first(glyph_group->shapes, std::move(paths));
        glyphs.push_back(std::move(glyph_group));
    }
    insert_last_first(line_group->shapes, std::move(glyphs));
    return line_group;
}

std::unique_ptr<ShapeElement> TextShape::to_path() const
{
    return to_path(document());
}

std::unique_ptr<ShapeElement> TextShape::to_path(Document* owner) const
{
    auto group = std::make_unique<Group>(owner);
    group->name.set(name.get());
    group->group_color.set(group_color.get());
    group->visible.set(visible.get());

    Font::CharDataCache cache;
    for ( const Font::LineData& line : font->layout(text.get()) )
        group->shapes.insert(line_to_group(line, cache, owner), 0);

    group->set_time(time());
    AnimatedProperty<QPointF>& target = group->transform->position;
    for ( int i = 0; i < position.keyframe_count(); i++ )
    {
        const KeyframeBase* source = position.keyframe(i);
        if ( KeyframeBase* copy = target.set_keyframe(source->time(), source->value()) )
            copy->set_transition(source->transition());
    }
    target.set(position.get());
    return group;
}

std::vector<DocumentNode*> TextShape::valid_paths() const
{
    std::vector<DocumentNode*> result{nullptr};
    if ( ShapeListProperty* list = owner() )
    {
        for ( ShapeElement* sibling : *list )
            if ( sibling != this )
                result.push_back(sibling);
    }
    return result;
}

bool TextShape::geometry_depends_on_self(const DocumentNode* node, int depth) const
{
    if ( depth > max_reference_depth )
        return true;
    if ( node == this )
        return true;

    // A node holding the text draws the text's geometry.
    for ( const DocumentNode* up = docnode_parent(); up; up = up->docnode_parent() )
        if ( up == node )
            return true;

    // A text inside the node (or the node itself) may follow something that leads back here.
    std::vector<const DocumentNode*> pending{node};
    while ( !pending.empty() )
    {
        const DocumentNode* current = pending.back();
        pending.pop_back();
        if ( auto other = qobject_cast<const TextShape*>(current) )
        {
            if ( ShapeElement* followed = other->path.get() )
                if ( geometry_depends_on_self(followed, depth + 1) )
                    return true;
        }
        for ( DocumentNode* child : current->docnode_children() )
            pending.push_back(child);
    }
    return false;
}

bool TextShape::is_valid_path(DocumentNode* node) const
{
    if ( !node )
        return true;
    if ( node == this )
        return false;
    auto shape = qobject_cast<ShapeElement*>(node);
    if ( !shape || shape->owner_composition() != owner_composition() )
        return false;
    return !geometry_depends_on_self(shape, 0);
}

void TextShape::on_text_changed()
{
    if ( td->notifying )
        return;
    const QScopedValueRollback<bool> busy(td->notifying, true);
    td->forget_outline();
    propagate_bounding_rect_changed();
}

void TextShape::on_font_changed()
{
    {
        const std::lock_guard lock(td->glyphs_mutex);
        td->glyph_cache.clear();
    }
    on_text_changed();
}

void TextShape::path_changed(ShapeElement* new_path, ShapeElement* old_path)
{
    for ( const auto& connection : td->path_connections )
        disconnect(connection);
    td->path_connections.clear();
    Q_UNUSED(old_path);

    if ( new_path )
    {
        td->path_connections.push_back(
            connect(new_path, &Object::visual_property_changed, this, &TextShape::on_text_changed));
        td->path_connections.push_back(connect(new_path, &VisualNode::bounding_rect_changed, this,
                                               &TextShape::on_text_changed));
    }
    on_text_changed();
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::TextShape)
