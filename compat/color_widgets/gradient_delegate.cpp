/*
 * Shows and edits gradients in item views, leaving other values to ReadOnlyColorDelegate. A
 * gradient arrives either as a plain stop list or as a brush holding a gradient; both are reduced
 * to stops for painting and for the editor. Finished edits are committed while the editor stays
 * open, and setModelData writes back the same kind of value the model supplied.
 */
#include "compat/color_widgets/gradient_delegate.hpp"

#include "compat/color_widgets/gradient_editor.hpp"

#include <QBrush>
#include <QLinearGradient>

#include <optional>

namespace color_widgets {

namespace {

bool is_stop_list(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QGradientStops>();
}

// Returns nothing for other types and for brushes without a gradient, which sends the caller to
// the base class. An empty stop list is still a gradient here.
std::optional<QGradientStops> stops_of(const QVariant& value)
{
    if ( is_stop_list(value) )
        return value.value<QGradientStops>();
    if ( value.metaType().id() == QMetaType::QBrush )
        if ( const QGradient* gradient = value.value<QBrush>().gradient() )
            return gradient->stops();
    return std::nullopt;
}

} // namespace

GradientDelegate::GradientDelegate(QObject* parent) : ReadOnlyColorDelegate(parent) {}

GradientDelegate::~GradientDelegate() = default;

void GradientDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    auto stops = stops_of(index.data(Qt::DisplayRole));
    if ( !stops )
    {
        ReadOnlyColorDelegate::paint(painter, option, index);
        return;
    }
    // The model's gradient may be laid out on any box; the bar spans the cell whatever it was.
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setStops(*stops);
    paintItem(painter, option, index, gradient);
}

QWidget* GradientDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if ( !stops_of(index.data(Qt::EditRole)) )
        return ReadOnlyColorDelegate::createEditor(parent, option, index);
    auto editor = new GradientEditor(Qt::Horizontal, parent);
    // createEditor is const but emitting commitData is not, hence the cast.
    auto self = const_cast<GradientDelegate*>(this);
    // Each finished edit (a dragged stop released, a stop added or recoloured) is written back.
    connect(editor, &GradientEditor::editingFinished, self,
            [self, editor] { Q_EMIT self->commitData(editor); });
    return editor;
}

void GradientDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto gradient_editor = qobject_cast<GradientEditor*>(editor);
    auto stops = stops_of(index.data(Qt::EditRole));
    // Both must hold: the editor may come from the base class, or the model's value may no longer
    // be a gradient.
    if ( gradient_editor && stops )
        gradient_editor->setStops(*stops);
    else
        ReadOnlyColorDelegate::setEditorData(editor, index);
}

void GradientDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    auto gradient_editor = qobject_cast<GradientEditor*>(editor);
    if ( !gradient_editor )
    {
        ReadOnlyColorDelegate::setModelData(editor, model, index);
        return;
    }
    QVariant current = index.data(Qt::EditRole);
    // Checked against the model's current value, so a stop list is not turned into a brush.
    if ( is_stop_list(current) )
    {
        model->setData(index, QVariant::fromValue(gradient_editor->stops()), Qt::EditRole);
        return;
    }
    // Write back the brush the model gave, with the edited stops on its own gradient.
    QLinearGradient gradient(0, 0, 1, 0);
    // A linear gradient keeps its own end points and other settings; anything else becomes a
    // left-to-right one from 0 to 1. The type check must precede the cast.
    if ( const QGradient* old = current.value<QBrush>().gradient();
         old && old->type() == QGradient::LinearGradient )
        gradient = *static_cast<const QLinearGradient*>(old);
    gradient.setStops(gradient_editor->stops());
    model->setData(index, QBrush(gradient), Qt::EditRole);
}

} // namespace color_widgets
