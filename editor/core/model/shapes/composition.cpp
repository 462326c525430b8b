#include "editor/core/model/shapes/composition.hpp"

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/shape_operator.hpp"
#include "editor/core/model/rasterizer/offscreen_budget.hpp"
#include "editor/core/utils/resource_limits.hpp"

#include <stdexcept>
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

Composition::Composition(Document* document) : VisualNode(document) {}

QString Composition::type_name_human() const
{
    return tr("Composition");
}

QIcon Composition::tree_icon() const
{
    return theme_icon(QStringLiteral("video-x-generic"));
}

int Composition::docnode_child_count() const
{
    return shapes.size();
}

DocumentNode* Composition::docnode_child(int index) const
{
    return shapes[index];
}

int Composition::docnode_child_index(DocumentNode* node) const
{
    // Each shape keeps its own place in its list: no search, however many siblings it has.
    return shape_index(shapes, node);
}

QRectF Composition::local_bounding_rect(FrameTime) const
{
    return rect();
}

void Composition::on_graphics_changed()
{
    for ( ShapeOperator* op : shapes.operators() )
        op->on_graphics_changed();
}

void Composition::on_property_changed(const BaseProperty* prop, const QVariant&)
{
    if ( prop == &width || prop == &height )
        forget_kept_bounds_below();
    if ( prop->traits().has(PropertyTraits::Visual) )
        propagate_bounding_rect_changed();
}

void Composition::forget_kept_bounds_below() const
{
    // Empty groups stand for the canvas: every group above one keeps bounds of its size.
    std::vector<const VisualNode*> pending{this};
    while ( !pending.empty() )
    {
        const VisualNode* at = pending.back();
        pending.pop_back();
        at->forget_kept_bounds();
        for ( int i = 0, count = at->docnode_child_count(); i < count; i++ )
            if ( const VisualNode* child = at->docnode_visual_child(i) )
                if ( child->node_kind() == NodeKind::Group )
                    pending.push_back(child);
    }
}

QImage Composition::render_image(float time, QSize image_size, const QColor& background) const
{
    if ( image_size.width() < 0 || image_size.height() < 0 )
        image_size = size();
    // A size from a script or a file can ask for gigabytes: refuse it before allocating.
    if ( !image_size.isEmpty() &&
         !utils::limits::render_size_allowed(image_size.width(), image_size.height()) )
        throw std::length_error(QStringLiteral("An image of %1 x %2 pixels is too large to render")
                                    .arg(image_size.width())
                                    .arg(image_size.height())
                                    .toStdString());

    QImage image(image_size, QImage::Format_RGBA8888);
    image.fill(background.isValid() ? background : QColor(Qt::transparent));

    const OffscreenFailureWatch watch;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(double(image.width()) / width.get(), double(image.height()) / height.get());
    paint(&painter, double(time), Render, nullptr);
    painter.end();
    // An image without what a mask or a translucent group paints is not the frame asked for.
    watch.throw_failure();
    return image;
}

QImage Composition::render_image() const
{
    float time = document() ? float(document()->current_time()) : float(this->time());
    return render_image(time, size(), QColor());
}

namespace {

/// Whether a reference belongs to a node that is still in the document's tree: a layer that
/// was removed (and is only kept for undo) does not keep what it showed in use.
bool in_document_tree(const ReferencePropertyBase* user, const Document* document)
{
    auto node = qobject_cast<const DocumentNode*>(user->object());
    if ( !node )
        return true;
    while ( DocumentNode* parent = node->docnode_parent() )
        node = parent;
    return node == static_cast<const DocumentNode*>(document->assets());
}

} // namespace

bool Composition::remove_if_unused(bool clean_lists)
{
    if ( !clean_lists || !document() )
        return false;
    for ( const ReferencePropertyBase* user : users() )
        if ( in_document_tree(user, document()) )
            return false;

    // The compositions list is the fifth list of the assets root; its elements are held
    // in its "values" property.
    ObjectListProperty<Composition>* values = nullptr;
    if ( DocumentNode* list = document()->assets()->docnode_child(4) )
        for ( BaseProperty* prop : list->properties() )
            if ( prop->name() == QLatin1String("values") )
                values = dynamic_cast<ObjectListProperty<Composition>*>(prop);

    document()->push_command(new command::RemoveObject<Composition>(this, values));
    return true;
}

} // namespace kelvane::model

KELVANE_OBJECT_REGISTER(kelvane::model::Composition)
