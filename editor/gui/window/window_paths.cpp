#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui {

model::ShapeElement* KelvaneWindow::convert_to_path(model::ShapeElement*) { return nullptr; }
std::vector<model::ShapeElement*> KelvaneWindow::convert_to_path(const std::vector<model::ShapeElement*>&) { return {}; }
void KelvaneWindow::shape_to_composition(model::ShapeElement* shape) { d->shape_to_composition(shape); }

void KelvaneWindow::Private::align(AlignDirection direction, AlignPosition position, bool outside)
{
}

QPointF KelvaneWindow::Private::align_point(const QRectF& rect, AlignDirection direction, AlignPosition position)
{
    return {};
}

void KelvaneWindow::Private::convert_to_path(const std::vector<model::ShapeElement*>& shapes, std::vector<model::ShapeElement*>* out)
{
}

void KelvaneWindow::Private::to_path()
{
}

void KelvaneWindow::Private::add_composition()
{
}

void KelvaneWindow::Private::objects_to_new_composition(model::Composition* comp, const std::vector<model::VisualNode*>& objects, model::ObjectListProperty<model::ShapeElement>* layer_parent, int layer_index)
{
}

void KelvaneWindow::Private::shape_to_composition(model::ShapeElement* shape)
{
}

void KelvaneWindow::Private::text_put_on_path()
{
}

void KelvaneWindow::Private::text_remove_from_path()
{
}

} // namespace kelvane::gui
