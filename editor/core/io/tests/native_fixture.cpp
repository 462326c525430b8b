/*
 * Builds the sample document that the native format tests share, and gives them helpers to load
 * JSON back and to upgrade a JSON tree. The layer, child_layer, rect and values pointers of the
 * fixture stay null until build_rich_composition() has run, so a test has to call it before using
 * them. The nodes are owned by the shape lists they are inserted into; the fixture keeps plain
 * pointers.
 */
#include "native_fixture.hpp"

#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::io::test {

void NativeFixture::build_rich_composition()
{
    comp->name.set("Main");
    comp->fps.set(30);
    comp->width.set(640);
    comp->height.set(360);
    comp->animation->last_frame.set(90);

    layer = add<model::Layer>(comp->shapes);
    layer->name.set("Base layer");
    layer->animation->first_frame.set(5);
    layer->animation->last_frame.set(80);
    layer->mask->mask.set(model::MaskSettings::Alpha);
    layer->mask->inverted.set(true);
    auto& position = layer->transform->position;
    position.set_keyframe(0, QPointF(10, 20));
    auto kf = position.set_keyframe(30, QPointF(100, 50));
    kf->set_point(math::bezier::Point(QPointF(100, 50), QPointF(80, 40), QPointF(120, 60),
                                      math::bezier::Smooth));
    // Eases the segment from frame 0 to frame 30: a transition belongs to the keyframe that starts
    // its segment.
    position.keyframe(0)->set_transition(
        model::KeyframeTransition(QPointF(0.25, 0.1), QPointF(0.75, 0.9)));
    layer->transform->scale.set(QVector2D(1.5f, 0.5f));
    // The third argument makes this a hold transition, so the rotation stays at 0 until it jumps
    // to 45 at frame 20.
    layer->transform->rotation.set_keyframe(0, 0.f)->set_transition(
        model::KeyframeTransition(QPointF(0, 0), QPointF(1, 1), true));
    layer->transform->rotation.set_keyframe(20, 45.f);
    layer->opacity.set(0.3f);

    rect = add<model::Rect>(layer->shapes);
    rect->position.set(QPointF(5, 6));
    rect->size.set_keyframe(0, QSizeF(10, 20));
    rect->size.set_keyframe(10, QSizeF(30, 40));
    auto ellipse = add<model::Ellipse>(layer->shapes);
    ellipse->size.set(QSizeF(7, 8));
    auto star = add<model::PolyStar>(layer->shapes);
    star->type.set(model::PolyStar::Polygon);
    star->points.set(6);
    auto path = add<model::Path>(layer->shapes);
    math::bezier::Bezier line;
    line.add_point(QPointF(0, 0))
        .add_point(QPointF(10, 0), QPointF(-2, -2), QPointF(2, 2))
        .add_point(QPointF(10, 10));
    line.set_closed(true);
    path->closed.set(true);
    path->shape.set_keyframe(0, QVariant::fromValue(line));
    // The second path keyframe is the same line with its first point moved from (0, 0) to (-5,
    // -5), so both shapes have three points.
    line.points()[0].pos = QPointF(-5, -5);
    path->shape.set_keyframe(12, QVariant::fromValue(line));

    child_layer = add<model::Layer>(comp->shapes);
    child_layer->name.set("Child layer");
    // Both layers are siblings in the composition; the parent is a reference between them, not
    // containment.
    child_layer->parent.set(layer);

    auto group = add<model::Group>(child_layer->shapes);
    group->name.set("Values group");
    values = add<model::test::IoValues>(group->shapes);
    values->color.set_keyframe(0, QColor(255, 0, 0, 128));
    values->color.set_keyframe(10, QColor(0, 0, 255));
    values->stops.set(
        QGradientStops{{0, QColor(Qt::white)}, {0.5, QColor(1, 2, 3, 15)}, {1, QColor(Qt::black)}});
    // The length is explicit because the first byte is zero. The 10 bytes are 2 + 6 + 1 and the
    // literal's closing zero. The literal is split since the b of "binary" would otherwise be read
    // as another hex digit of \x01.
    values->data.set(QByteArray("\x00\x01"
                                "binary\xff",
                                10));
    values->text.set(QStringLiteral("Ünïcode \"text\"\n"));
    values->count.set(-42);
    values->amount.set(0.3f);
    values->extent.set(QSizeF(1.5, 2.25));
    // Random on each run, so tests can compare this id but not expect a fixed text.
    values->link_id.set(QUuid::createUuid());
    // A reference to a node written before the referring node, and one written later.
    values->target.set(rect);
    auto later = add<model::test::IoValues>(child_layer->shapes);
    later->name.set("Later values");
    later->target.set(values);
    later->link_id.set(QUuid::createUuid());
}

QJsonObject NativeFixture::reload(model::Object* target, const QJsonObject& json, MessageLog* log)
{
    (void)log;
    ImportState state(&format, target->document(), KelvaneFormat::format_version);
    state.do_load_object(target, json, ImportState::UnresolvedPath(target));
    // Runs after the whole object is loaded, since a reference may name a node that appears later
    // in the JSON.
    state.resolve();
    return KelvaneFormat::to_json(target);
}

void upgrade_tree(ImportState& state, QJsonObject& json, bool self)
{
    // The object is upgraded before its members are visited, so the loop below sees the members
    // the upgrade left. Passing self as false skips only the root; the recursive calls use the
    // default, true.
    if ( self )
        state.version_fixup(json);
    for ( auto it = json.begin(); it != json.end(); ++it )
    {
        if ( it->isObject() )
        {
            // toObject() returns a copy, so the upgraded child has to be stored back through the
            // iterator. The array branch does the same for each element and then for the array.
            QJsonObject child = it->toObject();
            upgrade_tree(state, child);
            *it = child;
        }
        else if ( it->isArray() )
        {
            QJsonArray array = it->toArray();
            for ( auto element = array.begin(); element != array.end(); ++element )
            {
                // Plain values are passed over, and so is an array placed directly inside another
                // array.
                if ( !element->isObject() )
                    continue;
                QJsonObject child = element->toObject();
                upgrade_tree(state, child);
                *element = child;
            }
            *it = array;
        }
    }
}

} // namespace kelvane::io::test
