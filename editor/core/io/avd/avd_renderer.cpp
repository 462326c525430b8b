// The drawable writer's walk: the vector element, layers with their parent chains and clips,
// groups and their shapes merged into one path, and document-unique names.
#include "editor/core/io/avd/avd_renderer_private.hpp"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>

#include "editor/core/io/info_left_out.hpp"
#include "editor/core/io/motion_path.hpp"
#include "editor/core/io/svg/parser_base.hpp"
#include "editor/core/io/svg/svg_renderer_private.hpp"
#include "editor/core/math/bezier/bezier.hpp"
#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::io::avd {

AvdRenderer::AvdRenderer(const std::function<void(const QString&)>& on_warning)
    : d(std::make_unique<Private>(on_warning))
{}

AvdRenderer::~AvdRenderer() = default;

void AvdRenderer::render(model::Composition* composition)
{
    d->render(composition);
}

QDomElement AvdRenderer::graphics()
{
    return d->vector_element;
}

namespace {

/// The frame rate at which drawables are read.
constexpr double reader_fps = 60;

/// The animated-vector root of a new document, and in holder the element for the drawing.
QDomElement file_root(QDomDocument& document, QDomElement& holder)
{
    QDomElement root = document.createElement(QStringLiteral("animated-vector"));
    document.appendChild(root);
    const auto& xmlns = svg::detail::xmlns;
    root.setAttribute(QStringLiteral("xmlns"), xmlns.at(QStringLiteral("android")));
    for ( const auto& [prefix, uri] : xmlns )
        if ( uri.contains(QLatin1String("android")) )
            root.setAttribute(QStringLiteral("xmlns:") + prefix, uri);
    holder = document.createElement(QStringLiteral("aapt:attr"));
    root.appendChild(holder);
    holder.setAttribute(QStringLiteral("name"), QStringLiteral("android:drawable"));
    return root;
}

} // namespace

QDomDocument AvdRenderer::single_file()
{
    QDomDocument document;
    QDomElement holder;
    QDomElement root = file_root(document, holder);
    holder.appendChild(d->vector_element);
    d->append_animators(root);
    return document;
}

bool AvdRenderer::write_file(model::Composition* composition, QIODevice* device)
{
    QDomDocument document;
    QDomElement root = file_root(document, d->holder);
    d->stream = std::make_unique<svg::StreamedText>(device, root, 4, false);
    d->render(composition);
    d->append_animators(root);
    const bool ok = d->stream->finish();
    d->stream.reset();
    return ok;
}

void AvdRenderer::Private::append_animators(QDomElement& root)
{
    hold_to_end();
    for ( const auto& [name, helper] : animators )
        if ( !helper.properties.empty() )
            root.appendChild(helper.render_object_animators());
}

void AvdRenderer::Private::stream_children(const QDomElement& parent)
{
    if ( stream )
        stream->write_children_of(parent);
}

void AvdRenderer::Private::warning(const char* text, const QString& subject) const
{
    left_out.tell(
        QCoreApplication::translate("QObject", text).replace(QLatin1String("%s"), subject));
}

double AvdRenderer::Private::to_milliseconds(double frame) const
{
    return frame * 1000.0 / fps;
}

void AvdRenderer::Private::render(model::Composition* composition)
{
    // The frame rate stays fractional (29.97 is not 29); a rate that cannot time anything
    // falls back to the editor's default instead of dividing by zero.
    const double rate = composition->fps.get();
    fps = std::isfinite(rate) && rate > 0 ? rate : 60;
    end_time = to_milliseconds(composition->animation->last_frame.get());
    tell_info_left_out(left_out, composition->document());
    vector_element = dom.createElement(QStringLiteral("vector"));
    vector_element.setAttribute(QStringLiteral("android:width"),
                                QStringLiteral("%1dp").arg(composition->width.get()));
    vector_element.setAttribute(QStringLiteral("android:height"),
                                QStringLiteral("%1dp").arg(composition->height.get()));
    vector_element.setAttribute(QStringLiteral("android:viewportWidth"),
                                QString::number(composition->width.get()));
    vector_element.setAttribute(QStringLiteral("android:viewportHeight"),
                                QString::number(composition->height.get()));
    vector_element.setAttribute(QStringLiteral("android:name"), unique_name(composition, false));
    if ( !holder.isNull() )
        holder.appendChild(vector_element);
    for ( model::ShapeElement* element : composition->shapes )
    {
        render_element(element, vector_element);
        stream_children(vector_element);
    }
    // The animators count milliseconds: a reader counts them in frames of its own rate.
    const bool animates = std::any_of(animators.begin(), animators.end(), [](const auto& named) {
        return !named.second.properties.empty();
    });
    if ( animates && fps != reader_fps )
        warning(QT_TRANSLATE_NOOP("QObject", "%s: the frame rate is not kept, a drawable times its "
                                             "animation in milliseconds"),
                composition->object_name());
}

namespace {

/// Hidden elements and guide layers stay out of the drawing, as they do in every other output.
bool is_drawn(model::ShapeElement* element)
{
    if ( !element->visible.get() )
        return false;
    if ( auto layer = qobject_cast<model::Layer*>(element) )
        return layer->render.get();
    return true;
}

/// How far from the origin an inverted mask's clip reaches, past any drawing.
constexpr double outside_extent = 1e5;

/// The layer's mask child: it only clips, it is not drawing of its own.
model::ShapeElement* mask_child(model::Group* group)
{
    auto layer = qobject_cast<model::Layer*>(group);
    if ( !layer || layer->mask->mask.get() == model::MaskSettings::NoMask || layer->shapes.empty() )
        return nullptr;
    return layer->shapes[0];
}

/// Whether element clips by more than the path data of its shapes: a group below it, or
/// itself, transforms or masks what it holds, or fills it by the even-odd rule, which a
/// drawable's clip path cannot say.
bool clips_by_outline(model::ShapeElement* element)
{
    auto group = qobject_cast<model::Group*>(element);
    if ( !group )
        return false;
    if ( !group->transform->transform_matrix(0).isIdentity() || mask_child(group) )
        return true;
    for ( model::ShapeElement* child : group->shapes )
    {
        auto fill = qobject_cast<model::Fill*>(child);
        // Text has no path data of its own: its glyphs are in the outline.
        if ( (fill && fill->fill_rule.get() == model::Fill::EvenOdd) ||
             qobject_cast<model::TextShape*>(child) || clips_by_outline(child) )
            return true;
    }
    return false;
}

void collect_shapes(model::ShapeElement* element, std::vector<model::Shape*>& out)
{
    if ( auto shape = qobject_cast<model::Shape*>(element) )
        out.push_back(shape);
    else if ( auto group = qobject_cast<model::Group*>(element) )
        for ( model::ShapeElement* child : group->shapes )
            collect_shapes(child, out);
}

} // namespace

void AvdRenderer::Private::render_element(model::ShapeElement* element, QDomElement& parent)
{
    if ( !is_drawn(element) )
        return;
    if ( auto layer = qobject_cast<model::Layer*>(element) )
    {
        QDomElement target = render_layer_parents(layer, parent);
        render_group(layer, target);
        // A drawable draws every element all the time: a layer's own time range has no place.
        model::Composition* owner = layer->owner_composition();
        if ( owner && (layer->animation->first_frame.get() > owner->animation->first_frame.get() ||
                       layer->animation->last_frame.get() < owner->animation->last_frame.get()) )
            warning(QT_TRANSLATE_NOOP("QObject", "%s: the layer is drawn over the whole animation"),
                    layer->object_name());
    }
    else if ( auto group = qobject_cast<model::Group*>(element) )
    {
        render_group(group, parent);
    }
    else if ( qobject_cast<model::Shape*>(element) )
    {
        warning(QT_TRANSLATE_NOOP("QObject", "%s should be in a group"), element->object_name());
    }
    else if ( !qobject_cast<model::Styler*>(element) && !qobject_cast<model::Trim*>(element) )
    {
        warning(QT_TRANSLATE_NOOP("QObject", "%s is not supported"), element->type_name_human());
    }
}

QDomElement AvdRenderer::Private::render_layer_parents(model::Layer* layer, QDomElement& parent)
{
    model::Layer* parent_layer = layer->parent.get();
    if ( !parent_layer )
        return parent;
    QDomElement outer = render_layer_parents(parent_layer, parent);
    QDomElement group = dom.createElement(QStringLiteral("group"));
    outer.appendChild(group);
    const QString name = unique_name(parent_layer, true);
    group.setAttribute(QStringLiteral("android:name"), name);
    render_transform(parent_layer->transform.get(), group, name);
    return group;
}

QDomElement AvdRenderer::Private::render_group(model::Group* group, QDomElement& parent)
{
    QDomElement element = dom.createElement(QStringLiteral("group"));
    parent.appendChild(element);
    const QString name = unique_name(group, false);
    element.setAttribute(QStringLiteral("android:name"), name);
    render_transform(group->transform.get(), element, name);
    if ( group->auto_orient.get() && group->transform->position.keyframe_count() > 1 )
        warning(QT_TRANSLATE_NOOP("QObject", "%s: the turn along the motion path is not written"),
                group->object_name());
    // Layers nested anywhere keep their clip, not only those at the top.
    if ( model::ShapeElement* mask = mask_child(group) )
    {
        const bool inverted = static_cast<model::Layer*>(group)->mask->inverted.get();
        QDomElement clip = render_clip_path(mask, inverted);
        if ( !clip.isNull() )
            element.appendChild(clip);
    }
    group_opacities.push_back(&group->opacity);

    model::Fill* fill = nullptr;
    model::Stroke* stroke = nullptr;
    model::Trim* trim = nullptr;
    std::vector<model::Group*> groups;
    std::vector<model::Shape*> shapes;
    // A drawable has no text: its outlines are written as paths, made here for the writing.
    std::vector<std::unique_ptr<model::Path>> outlines;
    model::ShapeElement* clip_only = mask_child(group);
    for ( model::ShapeElement* child : group->shapes )
    {
        if ( child == clip_only || !is_drawn(child) )
            continue;
        // A drawable path has one fill and one stroke: the last of each in the group is kept.
        if ( auto as_fill = qobject_cast<model::Fill*>(child) )
            fill = keep_one(fill, as_fill);
        else if ( auto as_stroke = qobject_cast<model::Stroke*>(child) )
            stroke = keep_one(stroke, as_stroke);
        else if ( auto as_trim = qobject_cast<model::Trim*>(child) )
            trim = as_trim;
        else if ( auto as_group = qobject_cast<model::Group*>(child) )
            groups.push_back(as_group);
        else if ( auto as_shape = qobject_cast<model::Shape*>(child) )
            shapes.push_back(as_shape);
        else if ( auto text = qobject_cast<model::TextShape*>(child) )
        {
            if ( text->position.animated() )
                warning(QT_TRANSLATE_NOOP("QObject", "%s: the text is written where it starts"),
                        text->object_name());
            math::bezier::MultiBezier outline;
            text->add_shapes(0, outline, QTransform());
            for ( const math::bezier::Bezier& bezier : outline )
            {
                // Outside the document, which an export does not change.
                outlines.push_back(std::make_unique<model::Path>(nullptr));
                outlines.back()->shape.set(bezier);
                shapes.push_back(outlines.back().get());
            }
        }
        else
            warning(QT_TRANSLATE_NOOP("QObject", "%s are not supported"), child->type_name_human());
    }

    for ( model::Group* child : groups )
    {
        render_group(child, element);
        stream_children(element);
    }
    // A drawable trims each outline of its path on its own: trimming them as one cannot be said.
    if ( trim && trim->multiple.get() == model::Trim::Simultaneously && shapes.size() > 1 )
        warning(QT_TRANSLATE_NOOP("QObject",
                                  "%s: the shapes are trimmed each on its own, not as one path"),
                trim->object_name());
    if ( !shapes.empty() )
    {
        const QString path_name =
            shapes.size() == 1 ? unique_name(shapes[0], false) : unique_name(group, true);
        render_shapes(shapes, path_name, element, fill, stroke, trim);
    }
    group_opacities.pop_back();
    return element;
}

template <class StylerType>
StylerType* AvdRenderer::Private::keep_one(StylerType* kept, StylerType* next)
{
    if ( kept )
        warning(QT_TRANSLATE_NOOP("QObject",
                                  "%s is left out: a drawable path has one fill and one stroke"),
                kept->object_name());
    return next;
}

QDomElement AvdRenderer::Private::render_clip_path(model::ShapeElement* element, bool inverted)
{
    std::vector<model::Shape*> shapes;
    if ( qobject_cast<model::Group*>(element) || qobject_cast<model::Shape*>(element) )
    {
        collect_shapes(element, shapes);
    }
    else
    {
        warning(QT_TRANSLATE_NOOP("QObject", "%s cannot be a clip path"), element->object_name());
        return {};
    }
    QDomElement clip = dom.createElement(QStringLiteral("clip-path"));
    const QString name = unique_name(element, false);
    clip.setAttribute(QStringLiteral("android:name"), name);
    if ( inverted || clips_by_outline(element) )
    {
        // A clip path has no transform, mask, fill rule or inversion of its own: the outline
        // it clips by is written, which is then still. An inverted mask clips by everything
        // outside its outline, as far as anything can be drawn.
        QPainterPath clip_outline = element->to_clip(0);
        if ( inverted )
        {
            QPainterPath everywhere;
            everywhere.addRect(
                QRectF(-outside_extent, -outside_extent, 2 * outside_extent, 2 * outside_extent));
            clip_outline = everywhere.subtracted(clip_outline);
        }
        // Drawables clip by the non-zero rule.
        const math::bezier::MultiBezier outline =
            math::bezier::MultiBezier::from_painter_path(model::even_odd_as_winding(clip_outline));
        std::vector<QVariant> beziers;
        for ( const auto& bezier : outline )
            beziers.push_back(QVariant::fromValue(bezier));
        clip.setAttribute(QStringLiteral("android:pathData"), paths_to_path_data(beziers));
        return clip;
    }
    render_shapes_to_path_data(shapes, name, clip);
    return clip;
}

void AvdRenderer::Private::render_shapes(const std::vector<model::Shape*>& shapes,
                                         const QString& name, QDomElement& parent,
                                         model::Fill* fill, model::Stroke* stroke,
                                         model::Trim* trim)
{
    if ( shapes.empty() )
        return;
    for ( model::Shape* shape : shapes )
        if ( moves_along_curve(shape) )
            warning(
                QT_TRANSLATE_NOOP("QObject", "%s: the motion path is written as straight lines"),
                shape->object_name());
    QDomElement path = dom.createElement(QStringLiteral("path"));
    parent.appendChild(path);
    path.setAttribute(QStringLiteral("android:name"), name);
    render_shapes_to_path_data(shapes, name, path);
    render_fill(fill, name, path);
    render_stroke(stroke, name, path);
    render_trim(trim, name, path);
}

void AvdRenderer::Private::render_shapes_to_path_data(const std::vector<model::Shape*>& shapes,
                                                      const QString& name, QDomElement& element)
{
    std::vector<const model::AnimatableBase*> properties;
    std::vector<std::unique_ptr<model::ShapeElement>> converted;
    for ( model::Shape* shape : shapes )
    {
        if ( auto path = qobject_cast<model::Path*>(shape) )
        {
            properties.push_back(&path->shape);
            continue;
        }
        // Converted outside the document, which an export does not change.
        converted.push_back(shape->to_path(nullptr));
        collect_paths(converted.back().get(), properties);
    }
    animator(name).render_properties(element, properties, [](const std::vector<QVariant>& values) {
        return Attributes{{QStringLiteral("pathData"), paths_to_path_data(values)}};
    });
}

QString AvdRenderer::Private::paths_to_path_data(const std::vector<QVariant>& beziers)
{
    math::bezier::MultiBezier shape;
    for ( const QVariant& value : beziers )
        shape.beziers().push_back(value.value<math::bezier::Bezier>());
    return svg::path_data(shape).first;
}

void AvdRenderer::Private::collect_paths(model::ShapeElement* element,
                                         std::vector<const model::AnimatableBase*>& out)
{
    if ( auto path = qobject_cast<model::Path*>(element) )
        out.push_back(&path->shape);
    else if ( auto group = qobject_cast<model::Group*>(element) )
        for ( model::ShapeElement* child : group->shapes )
            collect_paths(child, out);
}

QString AvdRenderer::Private::unique_name(model::DocumentNode* node, bool force_suffix)
{
    QString base = node->name.get();
    if ( base.isEmpty() )
        base = QStringLiteral("item_") + node->uuid.get().toString(QUuid::Id128);
    QString candidate = base;
    if ( force_suffix )
        candidate = base + u'_' + QString::number(name_counter++);
    while ( names.count(candidate) )
        candidate = base + u'_' + QString::number(name_counter++);
    names.insert(candidate);
    return candidate;
}

} // namespace kelvane::io::avd
