/*
 * Keeps the state of a small editor in one private object: a real document with one composition,
 * the tree model over it, the selection, colours, zoom, widget and tool. The setters only store,
 * and the queries read back what was stored, so a test steers the canvas by setting values here
 * first. The selection is kept raw in the order it was made and is reduced to its topmost nodes
 * only when cleaned_selection() is asked for.
 */
#include "test_selection_manager.hpp"

#include <algorithm>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/item_models/document_node_model.hpp"

namespace kelvane::gui::graphics::test {

class TestSelectionManager::Private
{
public:
    // Declared before the model that is set to show it, so the model is destroyed first, while the
    // document still exists.
    model::Document document;
    item_models::DocumentNodeModel model;
    // Becomes null by itself when the node is deleted, unlike the plain pointers of the selection.
    QPointer<model::VisualNode> current;
    model::Composition* composition = nullptr;
    std::vector<model::VisualNode*> selection;
    QColor primary = Qt::white;
    QColor secondary = Qt::black;
    qreal zoom = 1;
    QWidget* widget = nullptr;
    tools::Tool* tool = nullptr;
};

TestSelectionManager::TestSelectionManager() : d(std::make_unique<Private>())
{
    // The public pointer keeps naming this composition; set_current_composition() changes the
    // private one alone, so a test can set the current one to null and still reach the original.
    composition = d->composition = d->document.assets()->add_comp_no_undo();
    d->model.set_document(&d->document);
}

// Defaulted here and not in the header, because unique_ptr needs the complete Private type to
// delete it.
TestSelectionManager::~TestSelectionManager() = default;

model::Document* TestSelectionManager::document() const
{
    return &d->document;
}

model::VisualNode* TestSelectionManager::current_document_node() const
{
    return d->current.data();
}

void TestSelectionManager::set_current_document_node(model::VisualNode* node)
{
    d->current = node;
}

model::Composition* TestSelectionManager::current_composition() const
{
    return d->composition;
}

void TestSelectionManager::set_current_composition(model::Composition* composition)
{
    d->composition = composition;
}

QColor TestSelectionManager::current_color() const
{
    return d->primary;
}

void TestSelectionManager::set_current_color(const QColor& color)
{
    d->primary = color;
}

QColor TestSelectionManager::secondary_color() const
{
    return d->secondary;
}

void TestSelectionManager::set_secondary_color(const QColor& color)
{
    d->secondary = color;
}

QWidget* TestSelectionManager::as_widget()
{
    // Null until set_widget() has been called.
    return d->widget;
}

QPen TestSelectionManager::current_pen_style() const
{
    return QPen(d->secondary, 1);
}

qreal TestSelectionManager::current_zoom() const
{
    return d->zoom;
}

model::BrushStyle* TestSelectionManager::linked_brush_style(bool) const
{
    return nullptr;
}

void TestSelectionManager::switch_tool(tools::Tool* tool)
{
    d->tool = tool;
}

std::vector<model::VisualNode*> TestSelectionManager::cleaned_selection() const
{
    std::vector<model::VisualNode*> cleaned;
    for ( model::VisualNode* node : d->selection )
    {
        // A node is dropped when another selected node lies anywhere above it, not just as its
        // direct parent. With a group, its child and an unrelated shape selected, the group and
        // the shape remain, in selection order.
        bool ancestor_selected =
            std::any_of(d->selection.begin(), d->selection.end(), [node](model::VisualNode* other) {
                return other != node && node->is_descendant_of(other);
            });
        if ( !ancestor_selected )
            cleaned.push_back(node);
    }
    return cleaned;
}

void TestSelectionManager::set_selection(const std::vector<model::VisualNode*>& nodes)
{
    d->selection = nodes;
}

void TestSelectionManager::update_selection(const std::vector<model::VisualNode*>& selected,
                                            const std::vector<model::VisualNode*>& deselected)
{
    // Removal goes first, so a node in both lists is taken out and then appended at the end. Nodes
    // already selected are not added twice.
    for ( model::VisualNode* node : deselected )
        d->selection.erase(std::remove(d->selection.begin(), d->selection.end(), node),
                           d->selection.end());
    for ( model::VisualNode* node : selected )
        if ( std::find(d->selection.begin(), d->selection.end(), node) == d->selection.end() )
            d->selection.push_back(node);
}

item_models::DocumentNodeModel* TestSelectionManager::model() const
{
    // The pointer to the private object does not pass constness on, so a const manager still hands
    // out a changeable model.
    return &d->model;
}

std::vector<io::mime::MimeSerializer*> TestSelectionManager::supported_mimes() const
{
    std::vector<io::mime::MimeSerializer*> mimes;
    // The list stays empty when the registry knows no serializer under this slug.
    if ( auto native = io::IoRegistry::instance().serializer_from_slug(QStringLiteral("kelvane")) )
        mimes.push_back(native);
    return mimes;
}

const std::vector<model::VisualNode*>& TestSelectionManager::selection() const
{
    return d->selection;
}

void TestSelectionManager::set_zoom(qreal zoom)
{
    d->zoom = zoom;
}

void TestSelectionManager::set_widget(QWidget* widget)
{
    d->widget = widget;
}

tools::Tool* TestSelectionManager::active_tool() const
{
    return d->tool;
}

} // namespace kelvane::gui::graphics::test
