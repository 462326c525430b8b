/*
 * Writes a model document as a flat stream of Rive records: a header, the images, then each
 * composition as an artboard with its shape tree, one animation and a small state machine. Records
 * refer to one another by their position within the artboard, so the id counter has to advance by
 * one for each shape, paint, stop, vertex or clip record, in the order they are written. Keyframes
 * cannot go out among the shapes; they are collected by object id while the tree is written and
 * follow the animation record. What Rive cannot hold is told through the left-out notes, and the
 * export goes on.
 */
#include "editor/core/io/rive/rive_exporter.hpp"

#include <cmath>

#include <QCoreApplication>
#include <QFileInfo>
#include <QVector2D>

#include "editor/core/io/base.hpp"
#include "editor/core/io/info_left_out.hpp"
#include "editor/core/io/motion_path.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/keyframe.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/brush_style.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

namespace kelvane::io::rive {

namespace {

// The context has to stay RiveExporter for the texts to find their translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("RiveExporter", text);
}

// The converter for values that the model and Rive keep in the same unit, such as opacity or
// stroke width. The time is part of the Convert signature and plays no part here.
QVariant unchanged(const QVariant& value, double)
{
    return value;
}

/// Rive turns by radians, the model by degrees.
QVariant radians(const QVariant& degrees, double)
{
    // 90 degrees comes out as about 1.5708.
    return degrees.toDouble() * M_PI / 180;
}

// Turns a picker into a converter that ignores the time. The model keeps a point, size or scale as
// one property where Rive has two numbers, so such a property is written twice, each time with
// another picker.
RiveExporter::Convert component(double (*pick)(const QVariant&))
{
    return [pick](const QVariant& value, double) { return QVariant(pick(value)); };
}

double point_x(const QVariant& v)
{
    return v.toPointF().x();
}
double point_y(const QVariant& v)
{
    return v.toPointF().y();
}
double size_w(const QVariant& v)
{
    return v.toSizeF().width();
}
double size_h(const QVariant& v)
{
    return v.toSizeF().height();
}
// The scale is held as a QVector2D, for which QVariant has no to-function of its own, hence
// value<>(). Its floats widen to double.
double scale_x(const QVariant& v)
{
    return v.value<QVector2D>().x();
}
double scale_y(const QVariant& v)
{
    return v.value<QVector2D>().y();
}

/// Rive's stroke caps and joins, in the order of its enumerations.
unsigned long long rive_cap(model::Stroke::Cap cap)
{
    // Any cap that is neither round nor square gives 0, the butt cap.
    return cap == model::Stroke::RoundCap ? 1 : cap == model::Stroke::SquareCap ? 2 : 0;
}

unsigned long long rive_join(model::Stroke::Join join)
{
    // Any join that is neither round nor bevel gives 0, the miter join.
    return join == model::Stroke::RoundJoin ? 1 : join == model::Stroke::BevelJoin ? 2 : 0;
}

} // namespace

// The format may be null, in which case the notes go nowhere. The callback keeps the bare pointer,
// so a format that is given has to outlive the exporter.
RiveExporter::RiveExporter(QIODevice* device, ImportExport* format)
    : serializer(device), format(format), left_out([format](const QString& text) {
          if ( format )
              format->warning(text);
      })
{}

// Writes the whole file. The images have to come before the compositions, because write_bitmap
// fills object_ids, from which write_shape takes the asset id of each image it places. The
// compositions go out in the order of the asset list, since nested artboards are referred to by
// their index in that list.
void RiveExporter::write_document(model::Document* doc)
{
    // Kept for write_shape, which searches this document's compositions for the index of a nested
    // one.
    document = doc;
    tell_info_left_out(left_out, doc);
    serializer.write_header(7, 0, 0);
    serializer.write_property_table({});
    write_object(TypeId::Backboard, {});
    for ( model::Bitmap* bitmap : doc->assets()->images()->values )
        write_bitmap(bitmap);
    for ( model::Composition* comp : doc->assets()->compositions()->values )
        write_composition(comp, QSizeF(comp->width.get(), comp->height.get()));
}

// Writes one record from property names and values. An unknown type writes nothing and returns
// false; a name the type does not have is dropped without a message. It leaves next_id alone, so a
// record that others number themselves by must be counted by the caller.
bool RiveExporter::write_object(TypeId type, const QVariantMap& properties)
{
    const ObjectType* resolved = types.get_type(type);
    if ( !resolved )
        return false;
    Object object(resolved);
    for ( auto it = properties.begin(); it != properties.end(); ++it )
        if ( const Property* prop = resolved->property(it.key()) )
            object.properties[prop] = it.value();
    serializer.write_object(object);
    return true;
}

// Prepares a record with the two properties that tree objects share, without writing it or taking
// an id. The parent is given by its id within the artboard, where 0 is the artboard itself.
Object RiveExporter::shape_object(TypeId type, model::DocumentNode* node,
                                  unsigned long long parent_id)
{
    Object object(types.get_type(type));
    object.set<QString>(QStringLiteral("name"), node->name.get());
    object.set<unsigned long long>(QStringLiteral("parentId"), parent_id);
    return object;
}

void RiveExporter::write_bitmap(model::Bitmap* bitmap)
{
    // A name, never a path: a linked image gives only its file's own name, so no local
    // folder ends up in the file.
    QString name = bitmap->name.get();
    // A bitmap without a name falls back to its file name: an image linked from art/sky.png is
    // written as sky.png.
    if ( name.isEmpty() )
        name = QFileInfo(bitmap->filename.get()).fileName();
    // The asset id comes from the counter, so the same document always writes the same bytes.
    const unsigned long long index = next_asset++;
    // Remembered by pointer, so that each image shape showing this bitmap can be given the same
    // number.
    object_ids[bitmap] = index;
    write_object(TypeId::ImageAsset,
                 {
                     {QStringLiteral("name"), name},
                     {QStringLiteral("width"), bitmap->width.get()},
                     {QStringLiteral("height"), bitmap->height.get()},
                     {QStringLiteral("assetId"), QVariant::fromValue<unsigned long long>(index)},
                 });
    // The contents record carries no id of the asset it belongs to, so it has to follow the asset
    // record directly. A bitmap without data keeps its asset record, and the numbers of the later
    // assets do not shift.
    const QByteArray data = bitmap->image_data();
    if ( !data.isEmpty() )
        write_object(TypeId::FileAssetContents, {{QStringLiteral("bytes"), data}});
}

// Writes one artboard with all that belongs to it. The shapes go first, because writing them is
// what fills pending_animations; the animation record comes next, and the keyed objects after it,
// as they belong to the animation they follow.
void RiveExporter::write_composition(model::Composition* composition, QSizeF size)
{
    unsigned long long index = next_artboard++;
    this->composition = composition;
    // Id 0 is the artboard, so its first child gets 1. Ids start over with each artboard, which is
    // why keyframes still held from the one before have to be cleared too: they would attach to
    // unrelated objects with the same numbers.
    next_id = 1;
    pending_animations.clear();

    // The artboards are laid out in a row with a gap of 24: index 2 with a width of 512 is placed
    // at x = 2 * (512 + 24) = 1072. If the type is unknown, nothing below is written either, since
    // it would have no artboard to belong to.
    if ( !write_object(TypeId::Artboard,
                       {
                           {QStringLiteral("name"), composition->name.get()},
                           {QStringLiteral("width"), size.width()},
                           {QStringLiteral("height"), size.height()},
                           {QStringLiteral("x"), double(index) * (size.width() + 24)},
                       }) )
        return;

    // Parent 0 hangs the top-level shapes directly on the artboard.
    write_children(composition->shapes, 0);

    write_animation(composition);
    for ( const auto& [id, objects] : pending_animations )
    {
        // The object's id goes out once, followed by its list: each keyed property and then the
        // keyframes of that property. The reader assigns by this order, so the list must not be
        // rearranged.
        write_object(TypeId::KeyedObject,
                     {{QStringLiteral("objectId"), QVariant::fromValue<unsigned long long>(id)}});
        for ( const Object& object : objects )
            serializer.write_object(object);
    }

    // A state machine with one layer that plays the artboard's single animation. States are
    // numbered by their order in the layer, so the animation state written first is state 0. The
    // transition belongs to the entry state before it and leads to state 0, which starts the
    // animation at once.
    write_object(TypeId::StateMachine, {});
    write_object(TypeId::StateMachineLayer, {});
    write_object(TypeId::AnimationState, {{QStringLiteral("animationId"), 0}});
    write_object(TypeId::EntryState, {});
    write_object(TypeId::StateTransition, {{QStringLiteral("stateToId"), 0}});
    write_object(TypeId::AnyState, {});
    write_object(TypeId::ExitState, {});
}

// Writes the animation record from the composition's frame rate and frame range. Frame numbers are
// not rescaled when the rate is rounded.
void RiveExporter::write_animation(model::Composition* composition)
{
    // Rive counts whole frames at a whole rate; keyframe frames are the model's, so the rate
    // they are counted at goes with them.
    const float rate = composition->fps.get();
    // The rate is at least 1, so a rate of 0.4 does not round down to zero. A rate of 29.97
    // becomes 30 and is told, as the difference of 0.03 is above the tolerance; float noise around
    // a whole rate stays below it.
    const unsigned long long fps = (unsigned long long)std::max(1.0, std::round(double(rate)));
    if ( std::abs(double(rate) - double(fps)) > 0.001 )
        left_out.tell(tr("Frame rates are exported to Rive in whole frames per second"));
    // Negative frames are held at 0 before the cast, since converting a negative double to an
    // unsigned type is undefined.
    const auto frame = [](float value) {
        return (unsigned long long)std::max(0.0, std::round(double(value)));
    };
    const unsigned long long first = frame(composition->animation->first_frame.get());
    // The end is never before the start, so the work area cannot have a negative length.
    const unsigned long long last =
        std::max(first, frame(composition->animation->last_frame.get()));
    QVariantMap values{
        {QStringLiteral("loopValue"), 1},
        {QStringLiteral("fps"), QVariant::fromValue(fps)},
        {QStringLiteral("duration"), QVariant::fromValue(last)},
    };
    // A timeline that starts later plays its work area only.
    if ( first > 0 )
    {
        // The duration still counts from frame 0: a range of 30 to 90 gives a duration of 90 with
        // a work area from 30 to 90. The keyframes can thus keep their own frame numbers.
        values[QStringLiteral("workStart")] = QVariant::fromValue(first);
        values[QStringLiteral("workEnd")] = QVariant::fromValue(last);
        values[QStringLiteral("enableWorkArea")] = true;
    }
    write_object(TypeId::LinearAnimation, values);
}

// Callers skip the last keyframe of a property, because its transition leads to no further value
// and easing there changes nothing.
void RiveExporter::tell_easing_left_out(const model::KeyframeBase* keyframe)
{
    if ( !keyframe->transition().straight() )
        left_out.tell(
            tr("Keyframe easing is not exported to Rive; values change evenly between keyframes"));
}

// Sets one property on a record that is not written yet, and queues its keyframes under the
// object's id. Both the value and each keyframe go through the converter, so they end up in the
// same unit. The caller has to write the record itself, with the same id, and may call this
// several times for one object before that.
void RiveExporter::write_property(Object& object, const QString& name,
                                  const model::AnimatableBase& property, unsigned long long id,
                                  const Convert& convert)
{
    // The type may be null if the type system does not know it. The warning then shows 0 and an
    // empty type name instead of reading through the null pointer.
    const Property* prop = object.type ? object.type->property(name) : nullptr;
    auto describe = [&](const char* text) {
        const int key = object.type ? int(object.type->id) : 0;
        QString owner = property.object() ? property.object()->type_name_human() : QString();
        return tr(text)
            .arg(name)
            .arg(key)
            .arg(object.type ? object.type->name() : QString())
            .arg(owner);
    };
    if ( !prop )
    {
        if ( format )
            format->warning(describe("Unknown property %1 of %2 (%3, %4)"));
        return;
    }

    // The plain value is set before the keyframes are looked at, so it is in the record even when
    // the property turns out not to be animated or cannot be keyed.
    object.properties[prop] = convert(property.value(), 0);
    if ( property.keyframe_count() == 0 )
        return;

    // Whole-number properties are keyed with doubles too. A type that is neither a number nor a
    // color keeps the plain value set above, and its keyframes are left out with a warning.
    TypeId keyframe_type;
    if ( prop->type == PropertyType::Float || prop->type == PropertyType::VarUint )
        keyframe_type = TypeId::KeyFrameDouble;
    else if ( prop->type == PropertyType::Color )
        keyframe_type = TypeId::KeyFrameColor;
    else
    {
        if ( format )
            format->warning(describe("Unknown keyframe type for property %1 of %2 (%3, %4)"));
        return;
    }
    const ObjectType* kf_type = types.get_type(keyframe_type);

    // The properties of one object share this list and append to it in turn. Each keyed property
    // must stand directly before its own keyframes, as these carry no key of their own.
    std::vector<Object>& list = pending_animations[id];
    Object keyed(types.get_type(TypeId::KeyedProperty));
    keyed.set<unsigned long long>(QStringLiteral("propertyKey"), prop->id);
    list.push_back(keyed);
    for ( int i = 0; i < property.keyframe_count(); i++ )
    {
        // Keyframes keep the order of the model. Easing is looked at on all but the last one.
        const model::KeyframeBase* kf = property.keyframe(i);
        if ( i + 1 < property.keyframe_count() )
            tell_easing_left_out(kf);
        Object frame(kf_type);
        frame.set<unsigned long long>(QStringLiteral("interpolationType"), 1);
        // The converter gets the keyframe's own time, which matters where the result depends on a
        // second property at that moment, as the inner radius of a star does.
        frame.properties[kf_type->property(QStringLiteral("value"))] =
            convert(kf->value(), kf->time());
        // Times are rounded to whole frames and held at 0 from below: 12.6 becomes 13 and -3
        // becomes 0.
        frame.set<unsigned long long>(
            QStringLiteral("frame"),
            (unsigned long long)std::max(0.0, std::round(double(kf->time()))));
        list.push_back(frame);
    }
}

// Splits one position into x and y, which are keyed separately at the same frames. Each then runs
// evenly between its keyframes, so the point moves in a straight line and a curved path has to be
// told.
void RiveExporter::write_position(Object& object, const model::AnimatableBase& position,
                                  unsigned long long id)
{
    if ( position.object() && moves_along_curve(position.object()) )
        tell_curve_left_out();
    write_property(object, QStringLiteral("x"), position, id, component(point_x));
    write_property(object, QStringLiteral("y"), position, id, component(point_y));
}

// Writes position, rotation and scale onto a record that is not written yet. The origin is the
// point of the contents that Rive places at the position: zero for groups and nested artboards,
// the centre for images.
void RiveExporter::write_transform(Object& object, model::Transform* transform,
                                   unsigned long long id, const QPointF& origin)
{
    // Rive has no anchor point: it places children at position + R·S·(p - origin), the model
    // at position + R·S·(p - anchor), so the anchor moves into the position through the
    // current rotation and scale (exact while those are not animated).
    const QVector2D scale = transform->scale.get();
    // With the anchor at (10, 0), origin zero, scale 2 and a turn of 90 degrees, the scaled anchor
    // is (20, 0) and the shift (0, 20). A position of (100, 100) is then written as (100, 80), and
    // the anchor still lands on (100, 100). Scaling has to come before turning, as in R·S.
    const double angle = transform->rotation.get() * M_PI / 180;
    const QPointF anchor = transform->anchor_point.get() - origin;
    const QPointF scaled(anchor.x() * scale.x(), anchor.y() * scale.y());
    const QPointF shift(scaled.x() * std::cos(angle) - scaled.y() * std::sin(angle),
                        scaled.x() * std::sin(angle) + scaled.y() * std::cos(angle));
    if ( transform->position.curved() )
        tell_curve_left_out();
    // The shift is captured by value and taken off the plain value and each position keyframe
    // alike.
    write_property(
        object, QStringLiteral("x"), transform->position, id,
        [shift](const QVariant& v, double) { return QVariant(v.toPointF().x() - shift.x()); });
    write_property(
        object, QStringLiteral("y"), transform->position, id,
        [shift](const QVariant& v, double) { return QVariant(v.toPointF().y() - shift.y()); });
    write_property(object, QStringLiteral("rotation"), transform->rotation, id, radians);
    write_property(object, QStringLiteral("scaleX"), transform->scale, id, component(scale_x));
    write_property(object, QStringLiteral("scaleY"), transform->scale, id, component(scale_y));
}

// Finishes and writes the record of a group or layer, then its children. The caller has already
// taken the id, so the record must go out before any child takes the next one. The opacity and
// transform have to be set before that, as the record cannot be changed once it is written.
void RiveExporter::write_group_contents(Object& object, model::Group* group, unsigned long long id)
{
    write_property(object, QStringLiteral("opacity"), group->opacity, id, unchanged);
    write_transform(object, group->transform.get(), id);
    // With fewer than two position keyframes there is no motion to turn along, so nothing is told.
    if ( group->auto_orient.get() && group->transform->position.keyframe_count() > 1 )
        left_out.tell(tr("Turning along the motion path is not exported to Rive; layers keep "
                         "their own rotation"));
    serializer.write_object(object);
    // A plain group casts to null and takes the ordinary way. An empty layer does too, whatever
    // its mask setting, because write_masked_children reads the first shape as the mask.
    auto layer = qobject_cast<model::Layer*>(group);
    if ( layer && layer->mask->mask.get() != model::MaskSettings::NoMask && !layer->shapes.empty() )
        write_masked_children(layer, id);
    else
        write_children(group->shapes, id);
}

namespace {

bool is_styler(const model::ShapeElement* element)
{
    return qobject_cast<const model::Styler*>(element);
}

bool is_outline(const model::ShapeElement* element)
{
    return qobject_cast<const model::Shape*>(element);
}

/// Whether every paint of the list paints every outline of it, as the paints of a Rive
/// shape do: no outline comes before a paint.
bool paints_alike(const model::ObjectListProperty<model::ShapeElement>& shapes, int first)
{
    // A fill, a rectangle and an ellipse in this order pass. With a stroke between the rectangle
    // and the ellipse the list fails, since the stroke paints the ellipse alone while in one Rive
    // shape it would paint both. A list without paints or without outlines passes.
    bool outline_seen = false;
    for ( int i = first; i < shapes.size(); i++ )
    {
        if ( is_styler(shapes[i]) && outline_seen )
            return false;
        outline_seen = outline_seen || is_outline(shapes[i]);
    }
    return true;
}

} // namespace

// Writes the children of one parent from index first on; a masked layer passes 1 to step over its
// mask. While a clip source is being written the paints are dropped anyway, so their order does
// not matter and no runs are needed. A fill, a stroke, a rectangle and an ellipse go out as fill,
// stroke, ellipse, rectangle.
void RiveExporter::write_children(const model::ObjectListProperty<model::ShapeElement>& shapes,
                                  unsigned long long parent_id, int first)
{
    if ( !clip_source && !paints_alike(shapes, first) )
    {
        write_paint_runs(shapes, parent_id, first);
        return;
    }
    // Rive draws the first drawable child on top, the model the last one: drawables go out
    // in reverse. Paints apply to the whole shape in Rive and keep their order.
    for ( int i = first; i < shapes.size(); i++ )
        if ( is_styler(shapes[i]) )
            write_shape(shapes[i], parent_id);
    for ( int i = shapes.size() - 1; i >= first; i-- )
        if ( !is_styler(shapes[i]) )
            write_shape(shapes[i], parent_id);
}

// Used when the paints of a list do not all paint the same outlines. A fill, a rectangle, a stroke
// and an ellipse give two shapes: first the stroke with the ellipse, then the fill with the
// ellipse and the rectangle. An outline is written again for each run before it, each time with an
// id and keyframes of its own.
void RiveExporter::write_paint_runs(const model::ObjectListProperty<model::ShapeElement>& shapes,
                                    unsigned long long parent_id, int first)
{
    // A model paint paints the outlines after it only. Each run of paints becomes a Rive
    // shape of its own holding those outlines, drawn where the run is drawn; the top one
    // goes out first.
    for ( int i = shapes.size() - 1; i >= first; i-- )
    {
        if ( !is_styler(shapes[i]) )
        {
            // Outlines are painted by the runs before them, not drawn by themselves.
            if ( !is_outline(shapes[i]) )
                write_shape(shapes[i], parent_id);
            continue;
        }
        // The run reaches back over neighbouring paints but not past first, so a mask before it is
        // not taken in. A fill and a stroke side by side share one holder.
        int run = i;
        while ( run > first && is_styler(shapes[run - 1]) )
            --run;
        // The holder takes its id before its contents do, so the id matches its place in the
        // stream.
        const unsigned long long id = next_id++;
        Object holder(types.get_type(TypeId::Shape));
        holder.set<unsigned long long>(QStringLiteral("parentId"), parent_id);
        serializer.write_object(holder);
        // Paints keep their order and outlines go out in reverse, the same as in write_children.
        // Only outlines after the run count, since those before it are not painted by it.
        for ( int paint = run; paint <= i; paint++ )
            write_shape(shapes[paint], id);
        for ( int outline = shapes.size() - 1; outline > i; outline-- )
            if ( is_outline(shapes[outline]) )
                write_shape(shapes[outline], id);
        // The loop's own step then moves on to the element before the run; without this the other
        // paints of the run would be written again.
        i = run;
    }
    // Outlines before every paint stay in the file, painted by none.
    for ( int i = first; i < shapes.size() && !is_styler(shapes[i]); i++ )
        if ( is_outline(shapes[i]) )
            write_shape(shapes[i], parent_id);
}

namespace {

/// Whether a group holds paints or outlines of its own, which only a Rive shape can hold.
bool holds_paint(const model::Group* group)
{
    // Only direct children count. Paints inside a nested group are held by the shape that group
    // becomes.
    for ( model::ShapeElement* child : group->shapes )
        if ( qobject_cast<model::Styler*>(child) || qobject_cast<model::Shape*>(child) )
            return true;
    return false;
}

/// The fill rule a mask covers by: that of its first fill.
int mask_fill_rule(model::ShapeElement* element)
{
    // Gives 1 for even-odd, 0 for any other rule and -1 if there is no fill at all. Groups are
    // searched depth first, so a fill in a nested group is found before a later one beside that
    // group. The -1 lets the search go on, and the caller turns it into 0.
    if ( auto fill = qobject_cast<model::Fill*>(element) )
        return fill->fill_rule.get() == model::Fill::EvenOdd ? 1 : 0;
    if ( auto group = qobject_cast<model::Group*>(element) )
        for ( model::ShapeElement* child : group->shapes )
            if ( int rule = mask_fill_rule(child); rule >= 0 )
                return rule;
    return -1;
}

/// Whether a mask covers anything partly: a clip keeps all it covers or nothing.
bool covers_partly(model::ShapeElement* element)
{
    if ( auto fill = qobject_cast<model::Fill*>(element) )
    {
        // The fill's own color counts only when no brush style is in use. A gradient counts as
        // partial whatever its stops are, and another style is judged by the fill's opacity alone.
        model::BrushStyle* use = fill->use.get();
        const QColor color = use ? QColor() : fill->color.get();
        return fill->opacity.get() < 1 || qobject_cast<model::Gradient*>(use) ||
               (!use && color.alpha() < 255);
    }
    auto group = qobject_cast<model::Group*>(element);
    if ( !group )
        return false;
    // A group's opacity acts on all it holds, so the children need not be looked at.
    if ( group->opacity.get() < 1 )
        return true;
    for ( model::ShapeElement* child : group->shapes )
        if ( covers_partly(child) )
            return true;
    return false;
}

} // namespace

// Writes a layer whose first shape masks the others. The layer must have at least one shape. The
// mask goes out as a clip source and a clipping shape under the layer's node, and the other shapes
// follow as ordinary children of the same node.
void RiveExporter::write_masked_children(model::Layer* layer, unsigned long long id)
{
    model::ShapeElement* mask = layer->shapes[0];
    // A hidden inverted mask does not come in here: it is written below as a clip that is switched
    // off. A visible one is left out together with its shape, so the children start at index 1.
    if ( layer->mask->inverted.get() && mask->visible.get() )
    {
        // A clipping shape keeps what lies inside its outline, never what lies outside.
        left_out.tell(
            tr("Inverted masks are not exported to Rive; what they mask is drawn unmasked"));
        write_children(layer->shapes, id, 1);
        return;
    }
    // Rive clips by outlines: the mask's shapes clip wholly, whatever their paint.
    if ( covers_partly(mask) )
        left_out.tell(
            tr("Masks are exported to Rive as clips: what they cover partly shows wholly"));
    // The source goes first, and its id is then known to the clip. The clip is not written through
    // write_shape, so its own id has to be counted by hand below; otherwise the ids of all later
    // children would be one too low.
    const unsigned long long source = write_clip_source(mask, id);
    Object clip(types.get_type(TypeId::ClippingShape));
    clip.set<unsigned long long>(QStringLiteral("parentId"), id);
    clip.set<unsigned long long>(QStringLiteral("sourceId"), source);
    clip.set<unsigned long long>(QStringLiteral("fillRule"),
                                 (unsigned long long)std::max(0, mask_fill_rule(mask)));
    // A hidden mask masks nothing.
    clip.set<bool>(QStringLiteral("isVisible"), mask->visible.get());
    ++next_id;
    serializer.write_object(clip);
    write_children(layer->shapes, id, 1);
}

// Writes the mask's outlines without paints and returns the id of the shape that holds them. The
// flag is put back to its former value, not to false, so that a masked layer inside a mask does
// not switch it off for the rest of the outer mask.
unsigned long long RiveExporter::write_clip_source(model::ShapeElement* mask,
                                                   unsigned long long parent_id)
{
    const bool outer = clip_source;
    clip_source = true;
    // Both branches give the next id to the record they write first, so it can be read before
    // anything is written.
    const unsigned long long source = next_id;
    if ( qobject_cast<model::Group*>(mask) )
    {
        // A group or layer already becomes a node with its outlines below it, so it can serve as
        // the source itself.
        write_shape(mask, parent_id);
    }
    else
    {
        // Rive clips by the shapes under the source: a lone outline gets one to be in.
        ++next_id;
        serializer.write_object(shape_object(TypeId::Shape, mask, parent_id));
        write_shape(mask, source);
    }
    clip_source = outer;
    return source;
}

void RiveExporter::tell_curve_left_out()
{
    left_out.tell(tr("Curved motion paths are not exported to Rive; positions move in straight "
                     "lines between keyframes"));
}

// Told once the layer is about to be written; the layer goes out all the same. The composition is
// the one write_composition is working on, and without one the time range is not compared.
void RiveExporter::tell_layer_left_out(model::Layer* layer)
{
    if ( layer->parent.get() )
        left_out.tell(tr("Parent layers are not exported to Rive; layers move on their own"));
    const model::AnimationContainer* range = layer->animation.get();
    const model::AnimationContainer* timeline =
        composition ? composition->animation.get() : nullptr;
    // Only a range narrower than the timeline changes what is seen. On a timeline of 0 to 180 a
    // layer of 0 to 90 is told, and one of 0 to 200 is not.
    if ( timeline && (range->first_frame.get() > timeline->first_frame.get() ||
                      range->last_frame.get() < timeline->last_frame.get()) )
        left_out.tell(tr("Layer time ranges are not exported to Rive; layers show throughout"));
}

namespace {

/// Whether a radial gradient's focal point leaves its centre at any of their keyframes.
bool focal_off_centre(const model::Gradient* gradient)
{
    // Compares the two points at one moment. Distances up to 0.001 count as no distance, so
    // rounding noise raises no note.
    const auto apart = [gradient](double time) {
        const QPointF offset =
            gradient->highlight.get_at(time) - gradient->start_point.get_at(time);
        return std::hypot(offset.x(), offset.y()) > 0.001;
    };
    if ( apart(gradient->time()) )
        return true;
    // The keyframe times of both points are tried, because either one can move away while the
    // other rests. The casts give both members the common base type that the list needs.
    for ( const model::AnimatableBase* point :
          {static_cast<const model::AnimatableBase*>(&gradient->highlight),
           static_cast<const model::AnimatableBase*>(&gradient->start_point)} )
        for ( int i = 0; i < point->keyframe_count(); i++ )
            if ( apart(point->keyframe(i)->time()) )
                return true;
    return false;
}

} // namespace

// Says what the choice of type in write_styler changes: all gradients that are not radial become
// linear there, conical ones included. The focal point is looked at for radial gradients only.
void RiveExporter::tell_gradient_left_out(const model::Gradient* gradient)
{
    if ( gradient->type.get() == model::Gradient::Conical )
        left_out.tell(
            tr("Conical gradients are not exported to Rive; they are written as linear ones"));
    else if ( gradient->type.get() == model::Gradient::Radial && focal_off_centre(gradient) )
        left_out.tell(tr("Radial gradient focal points are not exported to Rive; the gradients "
                         "spread from their centres"));
}

// Writes the color or gradient record below a fill or stroke that has just been written. It takes
// its own id first, so it has to be called before anything else is numbered.
void RiveExporter::write_styler(model::Styler* styler, unsigned long long parent_id)
{
    unsigned long long id = next_id++;
    model::BrushStyle* use = styler->use.get();
    if ( auto gradient = qobject_cast<model::Gradient*>(use) )
    {
        tell_gradient_left_out(gradient);
        TypeId kind = gradient->type.get() == model::Gradient::Radial ? TypeId::RadialGradient
                                                                      : TypeId::LinearGradient;
        // The record is named after the gradient, while its opacity is that of the fill or stroke
        // using it.
        Object paint = shape_object(kind, gradient, parent_id);
        write_property(paint, QStringLiteral("opacity"), styler->opacity, id, unchanged);
        // The points and stops go too: a gradient without them paints nothing in a player.
        write_property(paint, QStringLiteral("startX"), gradient->start_point, id,
                       component(point_x));
        write_property(paint, QStringLiteral("startY"), gradient->start_point, id,
                       component(point_y));
        write_property(paint, QStringLiteral("endX"), gradient->end_point, id, component(point_x));
        write_property(paint, QStringLiteral("endY"), gradient->end_point, id, component(point_y));
        serializer.write_object(paint);
        if ( model::GradientColors* colors = gradient->colors.get() )
        {
            for ( const auto& [offset, color] : colors->colors.get() )
            {
                // Stops are children of the gradient record. They are written straight to the
                // serializer, so each one is counted here to keep the ids of the following shapes
                // right.
                Object stop(types.get_type(TypeId::GradientStop));
                stop.set<unsigned long long>(QStringLiteral("parentId"), id);
                stop.set<double>(QStringLiteral("position"), offset);
                stop.set<QColor>(QStringLiteral("colorValue"), color);
                serializer.write_object(stop);
                ++next_id;
            }
        }
    }
    else if ( auto named = qobject_cast<model::NamedColor*>(use) )
    {
        // Each use of a named color gets a record of its own, with the color's keyframes queued
        // under that record's id.
        Object paint = shape_object(TypeId::SolidColor, named, parent_id);
        write_property(paint, QStringLiteral("colorValue"), named->color, id, unchanged);
        serializer.write_object(paint);
    }
    else
    {
        // Reached with no brush style, or with one that is neither a gradient nor a named color:
        // the color of the fill or stroke itself is written.
        Object paint = shape_object(TypeId::SolidColor, styler, parent_id);
        write_property(paint, QStringLiteral("colorValue"), styler->color, id, unchanged);
        serializer.write_object(paint);
    }
}

namespace {

/// A vertex's tangents as Rive keeps them: angle (radians) and length of each handle.
struct VertexHandles
{
    double in_rotation, in_distance, out_rotation, out_distance;

    // The model keeps tangent ends as points in the path's own coordinates, so the position is
    // taken off first. A vertex at (10, 10) with its outgoing end at (10, 30) gets the offset (0,
    // 20), that is an angle of about 1.5708 and a length of 20. A handle of no length gets the
    // angle 0.
    explicit VertexHandles(const math::bezier::Point& point)
    {
        const QPointF out = point.tan_out - point.pos;
        const QPointF in = point.tan_in - point.pos;
        out_rotation = std::atan2(out.y(), out.x());
        out_distance = std::hypot(out.x(), out.y());
        in_rotation = std::atan2(in.y(), in.x());
        in_distance = std::hypot(in.x(), in.y());
    }

    // The order has to match detached_properties, as write_path uses one index for both. The index
    // runs from 0 to 5 and is not checked.
    double value(int index, const QPointF& pos) const
    {
        const double values[] = {pos.x(),     pos.y(),      in_rotation,
                                 in_distance, out_rotation, out_distance};
        return values[index];
    }
};

// Entry p names the property whose number VertexHandles::value(p) returns.
const char* const detached_properties[] = {"x",          "y",           "inRotation",
                                           "inDistance", "outRotation", "outDistance"};

} // namespace

// Writes a path, its vertices as children and, if the shape is animated, the keyframes of each
// vertex. The path's id is already taken by the caller, so its record goes first.
void RiveExporter::write_path(model::Path* path, unsigned long long id,
                              unsigned long long parent_id)
{
    Object object = shape_object(TypeId::PointsPath, path, parent_id);
    object.set<bool>(QStringLiteral("isClosed"), path->closed.get());
    serializer.write_object(object);

    // A single keyframe has nothing to change to, so such a path is written as a still one.
    const bool animated = path->shape.keyframe_count() > 1;
    // The vertices take consecutive ids from here on, so vertex i can be found later as first + i.
    const unsigned long long first = next_id;
    for ( const math::bezier::Point& point : path->shape.get().points() )
    {
        const VertexHandles handles(point);
        const auto zero = [](double v) { return std::abs(v) <= 1e-12; };
        // An animated path uses detached vertices throughout, because the keyframes below address
        // both handles separately and take their property ids from that type.
        TypeId kind = TypeId::CubicDetachedVertex;
        if ( !animated )
        {
            // In a still path a smooth point needs one angle and two lengths, a symmetrical one a
            // single angle and length. A corner becomes straight only if both handles have no
            // length; with one handle left it stays detached.
            if ( point.type == math::bezier::Smooth )
                kind = TypeId::CubicAsymmetricVertex;
            else if ( point.type == math::bezier::Symmetrical )
                kind = TypeId::CubicMirroredVertex;
            else if ( zero(handles.out_distance) && zero(handles.in_distance) )
                kind = TypeId::StraightVertex;
        }
        Object vertex(types.get_type(kind));
        vertex.set<unsigned long long>(QStringLiteral("parentId"), id);
        vertex.set<double>(QStringLiteral("x"), point.pos.x());
        vertex.set<double>(QStringLiteral("y"), point.pos.y());
        if ( kind == TypeId::CubicDetachedVertex )
        {
            vertex.set<double>(QStringLiteral("inRotation"), handles.in_rotation);
            vertex.set<double>(QStringLiteral("inDistance"), handles.in_distance);
            vertex.set<double>(QStringLiteral("outRotation"), handles.out_rotation);
            vertex.set<double>(QStringLiteral("outDistance"), handles.out_distance);
        }
        else if ( kind == TypeId::CubicAsymmetricVertex )
        {
            vertex.set<double>(QStringLiteral("rotation"), handles.out_rotation);
            vertex.set<double>(QStringLiteral("outDistance"), handles.out_distance);
            vertex.set<double>(QStringLiteral("inDistance"), handles.in_distance);
        }
        else if ( kind == TypeId::CubicMirroredVertex )
        {
            vertex.set<double>(QStringLiteral("rotation"), handles.out_rotation);
            vertex.set<double>(QStringLiteral("distance"), handles.out_distance);
        }
        serializer.write_object(vertex);
        ++next_id;
    }

    if ( !animated )
        return;

    // One model property fans out into six keyed properties on every vertex.
    const ObjectType* detached = types.get_type(TypeId::CubicDetachedVertex);
    const ObjectType* frame_type = types.get_type(TypeId::KeyFrameDouble);
    const Property* value_prop = frame_type->property(QStringLiteral("value"));
    // The number of vertices comes from the path's current shape, not from the keyframes.
    for ( unsigned long long i = 0; i < next_id - first; i++ )
    {
        // The keyframes are read time by time, but Rive wants them property by property, so six
        // lists are filled side by side and joined afterwards.
        std::vector<Object> lists[6];
        for ( int k = 0; k < path->shape.keyframe_count(); k++ )
        {
            const model::KeyframeBase* kf = path->shape.keyframe(k);
            // The easing belongs to the whole shape, so it is looked at with the first vertex and
            // not again for each one.
            if ( i == 0 && k + 1 < path->shape.keyframe_count() )
                tell_easing_left_out(kf);
            const math::bezier::Bezier bez = kf->value().value<math::bezier::Bezier>();
            // A keyframe with fewer points has nothing for this vertex, so it is reported and
            // passed over; the vertex keeps its other keyframes. With 5 vertices and a keyframe of
            // 4 points, this happens for index 4.
            if ( qsizetype(i) >= bez.points().size() )
            {
                if ( format )
                    format->error(tr("Bezier has mismatching number of points"));
                continue;
            }
            const math::bezier::Point& point = bez.points()[qsizetype(i)];
            const VertexHandles handles(point);
            for ( int p = 0; p < 6; p++ )
            {
                Object frame(frame_type);
                frame.set<unsigned long long>(QStringLiteral("interpolationType"), 1);
                frame.set<unsigned long long>(
                    QStringLiteral("frame"),
                    (unsigned long long)std::max(0.0, std::round(double(kf->time()))));
                frame.properties[value_prop] = handles.value(p, point.pos);
                lists[p].push_back(frame);
            }
        }
        // Each keyed property goes directly before its own frames, as in write_property.
        std::vector<Object>& pending = pending_animations[first + i];
        for ( int p = 0; p < 6; p++ )
        {
            Object keyed(types.get_type(TypeId::KeyedProperty));
            keyed.set<unsigned long long>(
                QStringLiteral("propertyKey"),
                detached->property(QString::fromLatin1(detached_properties[p]))->id);
            pending.push_back(keyed);
            pending.insert(pending.end(), lists[p].begin(), lists[p].end());
        }
    }
}

// Writes a star or a polygon, which differ in the record type and in the inner radius that only a
// star has.
void RiveExporter::write_polystar(model::PolyStar* star, unsigned long long id,
                                  unsigned long long parent_id)
{
    const bool is_star = star->type.get() == model::PolyStar::Star;
    Object object = shape_object(is_star ? TypeId::Star : TypeId::Polygon, star, parent_id);
    // An animated roundness counts even when its current value is 0, since it may leave 0 later.
    const auto rounds = [](const model::AnimatableBase& roundness) {
        return roundness.animated() || roundness.value().toDouble() != 0;
    };
    if ( rounds(star->outer_roundness) || (is_star && rounds(star->inner_roundness)) )
        left_out.tell(tr("Star roundness is not exported to Rive; stars keep sharp corners"));
    write_position(object, star->position, id);
    write_property(object, QStringLiteral("points"), star->points, id, unchanged);
    // Rive takes the full width and height, the model a radius: an outer radius of 50 gives 100 by
    // 100.
    const auto doubled = [](const QVariant& v, double) { return QVariant(v.toDouble() * 2); };
    write_property(object, QStringLiteral("width"), star->outer_radius, id, doubled);
    write_property(object, QStringLiteral("height"), star->outer_radius, id, doubled);
    // Rive's stars point up; the node they are turns them to the star's angle.
    write_property(object, QStringLiteral("rotation"), star->angle, id, radians);
    if ( is_star )
    {
        // Rive keeps the inner radius as a share of the outer one.
        write_property(object, QStringLiteral("innerRadius"), star->inner_radius, id,
                       [star](const QVariant& v, double time) {
                           // An inner radius of 20 with an outer one of 50 gives 0.4. The outer
                           // radius is taken at the time of the inner radius's keyframe, so the
                           // share is right at that frame. An outer radius close to zero gives 0
                           // instead of a division by it.
                           const double outer = star->outer_radius.get_at(time);
                           return QVariant(std::abs(outer) <= 0.00001 ? 0.0 : v.toDouble() / outer);
                       });
    }
    serializer.write_object(object);
}

// Writes one element and all below it. The id is taken at the top, so each branch has to write
// exactly one record of its own before anything else takes an id. Dropped paints return before
// that and use up no number.
void RiveExporter::write_shape(model::ShapeElement* element, unsigned long long parent_id)
{
    // A mask's paints do not show: its outlines clip.
    if ( clip_source && qobject_cast<model::Styler*>(element) )
        return;
    unsigned long long id = next_id++;

    // Layers have to be asked for before groups, because a layer is also a group and would be
    // caught by the next branch.
    if ( auto layer = qobject_cast<model::Layer*>(element) )
    {
        tell_layer_left_out(layer);
        // Only a shape holds paints and the outlines they paint: a player refuses a file whose
        // node holds them.
        Object object =
            shape_object(holds_paint(layer) ? TypeId::Shape : TypeId::Node, layer, parent_id);
        write_group_contents(object, layer, id);
    }
    else if ( auto group = qobject_cast<model::Group*>(element) )
    {
        Object object = shape_object(TypeId::Shape, group, parent_id);
        write_group_contents(object, group, id);
    }
    else if ( auto rect = qobject_cast<model::Rect*>(element) )
    {
        Object object = shape_object(TypeId::Rectangle, rect, parent_id);
        write_position(object, rect->position, id);
        write_property(object, QStringLiteral("width"), rect->size, id, component(size_w));
        write_property(object, QStringLiteral("height"), rect->size, id, component(size_h));
        // The model has one radius for the whole rectangle, so it is written to all four corners,
        // keyframes included.
        for ( const char* corner :
              {"cornerRadiusTL", "cornerRadiusTR", "cornerRadiusBL", "cornerRadiusBR"} )
            write_property(object, QString::fromLatin1(corner), rect->rounded, id, unchanged);
        serializer.write_object(object);
    }
    else if ( auto ellipse = qobject_cast<model::Ellipse*>(element) )
    {
        Object object = shape_object(TypeId::Ellipse, ellipse, parent_id);
        write_position(object, ellipse->position, id);
        write_property(object, QStringLiteral("width"), ellipse->size, id, component(size_w));
        write_property(object, QStringLiteral("height"), ellipse->size, id, component(size_h));
        serializer.write_object(object);
    }
    else if ( auto star = qobject_cast<model::PolyStar*>(element) )
    {
        write_polystar(star, id, parent_id);
    }
    else if ( auto path = qobject_cast<model::Path*>(element) )
    {
        write_path(path, id, parent_id);
    }
    else if ( auto fill = qobject_cast<model::Fill*>(element) )
    {
        Object object = shape_object(TypeId::Fill, fill, parent_id);
        object.set<bool>(QStringLiteral("isVisible"), fill->visible.get());
        object.set<unsigned long long>(QStringLiteral("fillRule"),
                                       fill->fill_rule.get() == model::Fill::EvenOdd ? 1 : 0);
        serializer.write_object(object);
        // The paint hangs on this fill by its id, so it follows once the fill record itself is
        // written.
        write_styler(fill, id);
    }
    else if ( auto stroke = qobject_cast<model::Stroke*>(element) )
    {
        Object object = shape_object(TypeId::Stroke, stroke, parent_id);
        write_property(object, QStringLiteral("thickness"), stroke->width, id, unchanged);
        object.set<bool>(QStringLiteral("isVisible"), stroke->visible.get());
        object.set<unsigned long long>(QStringLiteral("cap"), rive_cap(stroke->cap.get()));
        object.set<unsigned long long>(QStringLiteral("join"), rive_join(stroke->join.get()));
        // Rive cuts every miter join at four times the width, as its reader takes it.
        if ( stroke->join.get() == model::Stroke::MiterJoin && stroke->miter_limit.get() != 4 )
            left_out.tell(tr("Miter limits are not exported to Rive; miter joins are cut at "
                             "four times the stroke width"));
        serializer.write_object(object);
        write_styler(stroke, id);
    }
    else if ( auto image = qobject_cast<model::Image*>(element) )
    {
        Object object = shape_object(TypeId::Image, image, parent_id);
        // Rive places an image by its centre.
        const model::Bitmap* bitmap = image->image.get();
        // Without a bitmap the size is invalid and the origin stays zero. A bitmap of 200 by 100
        // gives the origin (100, 50): unscaled, unturned and with its anchor at zero, the image is
        // written 100 further right and 50 further down than the model's position.
        const QSize size = bitmap ? bitmap->size() : QSize();
        write_transform(object, image->transform.get(), id,
                        size.isValid() ? QPointF(size.width() * 0.5, size.height() * 0.5)
                                       : QPointF());
        // Only bitmaps that write_bitmap has numbered are found. Otherwise the image is written
        // without an asset, which keeps its id in place.
        auto found = object_ids.find(image->image.get());
        if ( found != object_ids.end() )
            object.set<unsigned long long>(QStringLiteral("assetId"), found->second);
        serializer.write_object(object);
    }
    else if ( auto precomp = qobject_cast<model::PreCompLayer*>(element) )
    {
        if ( precomp->timing->start_time.get() != 0 || precomp->timing->stretch.get() != 1 )
            left_out.tell(tr("Pre-composition start times and stretches are not exported to Rive"));
        Object object = shape_object(TypeId::NestedArtboard, precomp, parent_id);
        write_transform(object, precomp->transform.get(), id);
        write_property(object, QStringLiteral("opacity"), precomp->opacity, id, unchanged);
        if ( model::Composition* shown = precomp->composition.get(); shown && document )
        {
            // The index in this list is the artboard's number, as write_document writes the
            // artboards in the same order. A composition that is not in the list leaves the
            // reference unset.
            auto& comps = document->assets()->compositions()->values;
            for ( int i = 0; i < comps.size(); i++ )
                if ( comps[i] == shown )
                    object.set<unsigned long long>(QStringLiteral("artboardId"),
                                                   (unsigned long long)i);
        }
        serializer.write_object(object);
    }
    else
    {
        // Classes without a Rive form still take their id so the numbering stays in step.
        left_out.tell(tr("%1 is not exported to Rive").arg(element->type_name_human()));
        serializer.write_object(shape_object(TypeId::Shape, element, parent_id));
    }
}

} // namespace kelvane::io::rive
