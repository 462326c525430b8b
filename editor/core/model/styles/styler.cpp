/*
 * Turns the geometry a styler affects into painter paths and supplies the brush that colours it. A
 * painting subclass asks for a path, which comes from the shapes directly or through a modifier,
 * and for a brush, which comes from the used asset or else from the styler's own colour. The rest
 * keeps the reference to that asset in step: which nodes may be used, and what listeners are told
 * when the asset is swapped or changes in place.
 */
#include "editor/core/model/styles/styler.hpp"

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/visual_node.hpp"

namespace kelvane::model {

namespace {

/// The transforms of the groups between a styler and a modifier that paints it, from the
/// styler's frame to the modifier's; identity when the styler sits in the modifier's list.
QTransform frame_within(const ShapeElement* styler, const Modifier* modifier, FrameTime t)
{
    QTransform matrix;
    const DocumentNode* target = modifier->docnode_parent();
    for ( const DocumentNode* node = styler->docnode_parent(); node; node = node->docnode_parent() )
    {
        // Tested before multiplying, so the transform of the modifier's own parent stays out of
        // the result.
        if ( node == target )
            return matrix;
        // Innermost group first: with Qt's row vectors the left factor applies first.
        if ( auto visual = dynamic_cast<const VisualNode*>(node) )
            matrix *= visual->group_transform_matrix(t);
    }
    // The modifier's parent is not above the styler, so whatever was gathered on the way up is
    // dropped.
    return QTransform();
}

} // namespace

Styler::Styler(Document* document) : ShapeOperator(document) {}

bool Styler::paints_nothing(FrameTime t) const
{
    // Written as a negated comparison so that a NaN opacity counts as nothing too.
    if ( ShapeOperator::paints_nothing(t) || !(opacity.get_at(t) > 0) )
        return true;
    // The used brush is not examined: even a wholly transparent one counts as painting.
    if ( use.get() )
        return false;
    const QColor paint = color.get_at(t);
    return paint.isValid() && paint.alpha() == 0;
}

// Opacity is not part of the brush; the stroke, for one, multiplies it into the painter.
QBrush Styler::brush(FrameTime t) const
{
    if ( BrushStyle* style = use.get() )
        return style->brush_style(t);
    return QBrush(color.get_at(t), Qt::SolidPattern);
}

std::vector<DocumentNode*> Styler::valid_uses() const
{
    std::vector<DocumentNode*> uses{nullptr};
    Assets* assets = detail::defs(document());
    if ( !assets || !assets->gradients() )
        return uses;
    for ( Gradient* gradient : assets->gradients()->values )
        uses.push_back(gradient);
    for ( NamedColor* named : assets->colors()->values )
        uses.push_back(named);
    return uses;
}

// Compares pointers against this document's own lists, so an equal colour of another document is
// refused.
bool Styler::is_valid_use(DocumentNode* node) const
{
    if ( !node )
        return true;
    Assets* assets = detail::defs(document());
    if ( !assets || !assets->gradients() )
        return false;
    for ( Gradient* gradient : assets->gradients()->values )
        if ( gradient == node )
            return true;
    for ( NamedColor* named : assets->colors()->values )
        if ( named == node )
            return true;
    return false;
}

void Styler::add_shapes(FrameTime, math::bezier::MultiBezier&, const QTransform&) const {}

void Styler::on_update_style()
{
    emit property_changed(&use, use.value());
}

void Styler::on_use_changed(BrushStyle* new_use, BrushStyle* old_use)
{
    if ( old_use )
        disconnect(old_use, &BrushStyle::style_changed, this, &Styler::on_update_style);
    // The unique connection keeps a repeated call with the same style from announcing each change
    // twice.
    if ( new_use )
        connect(new_use, &BrushStyle::style_changed, this, &Styler::on_update_style,
                Qt::UniqueConnection);

    // The new named colour wins, else the old one: going from a red asset to a gradient or to none
    // leaves the styler's own colour red.
    QColor taken;
    if ( auto named = qobject_cast<NamedColor*>(new_use) )
        taken = named->color.get();
    else if ( auto named = qobject_cast<NamedColor*>(old_use) )
        taken = named->color.get();
    if ( taken.isValid() )
        color.set(taken);

    emit use_changed(new_use);
    emit use_changed_from(old_use, new_use);
}

QPainterPath Styler::collected_path(FrameTime t) const
{
    return painted_path(collect_shapes(t, QTransform()));
}

QPainterPath Styler::painted_path(const math::bezier::MultiBezier& shapes) const
{
    QPainterPath path;
    if ( paints_area_only() )
    {
        for ( const math::bezier::Bezier& bezier : shapes.beziers() )
            bezier.add_area_to_painter_path(path);
    }
    else
    {
        for ( const math::bezier::Bezier& bezier : shapes.beziers() )
            bezier.add_to_painter_path(path);
    }
    return path;
}

math::bezier::MultiBezier Styler::paint_shapes(FrameTime t, Modifier* modifier) const
{
    if ( !modifier )
        return collect_shapes(t, QTransform());
    if ( paints_own_shapes_through_modifier() )
        return modifier->collect_shapes_from(affected(), t, QTransform());
    // The modifier's geometry carries the transforms of the groups it reaches through, which
    // the painter of a styler inside one of them has already taken.
    math::bezier::MultiBezier shapes = modifier->collect_shapes(t, QTransform());
    const QTransform within = frame_within(this, modifier, t);
    if ( within.isIdentity() )
        return shapes;
    // A group scaled to zero has no inverse, and nothing of it would show.
    if ( !within.isInvertible() )
        return {};
    // With a group moved right by 30, a modifier's point at x = 40 becomes 10 here, and the
    // painter adds the 30 back.
    shapes.transform(within.inverted());
    return shapes;
}

QPainterPath Styler::paint_path(FrameTime t, Modifier* modifier) const
{
    return painted_path(paint_shapes(t, modifier));
}

} // namespace kelvane::model
