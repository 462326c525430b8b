#pragma once

#include "compat/color_widgets/color_delegate.hpp"
#include "editor/core/model/property_traits.hpp"

namespace kelvane::model {
class BaseProperty;
} // namespace kelvane::model

namespace kelvane::gui::style {

/**
 * The item delegate of the property views: picks an editor from the value type and the
 * property traits of each cell, fills it, writes the edited value back through the model and
 * paints points, sizes, scales and gradient stops readably. Colours and every value it does
 * not know are left to the colour delegate it derives from.
 *
 * It also edits a single property without a model (editor_from_property), writing each user
 * edit to the property at once as an undoable change.
 *
 * An editor left as it was filled writes nothing back, so opening and leaving an editor never
 * rounds, clamps or adds an undo step.
 */
class PropertyDelegate : public color_widgets::ColorDelegate
{
public:
    using color_widgets::ColorDelegate::ColorDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    QWidget* create_editor_from_variant(const QVariant& value, int flags, QWidget* parent,
                                        const QVariant& handle, const QVariant& minimum,
                                        const QVariant& maximum) const;
    bool set_editor_data(QWidget* editor, const QVariant& value, int flags,
                         const QVariant& handle) const;
    QVariant get_editor_data(QWidget* editor, const QVariant& value, int flags,
                             const QVariant& handle, int& status) const;
    QVariant refprop(model::BaseProperty* property, const model::PropertyTraits& traits) const;
    void paint_plaintext(const QString& text, QPainter* painter,
                         const QStyleOptionViewItem& option, const QModelIndex& index) const;

    QWidget* editor_from_property(model::BaseProperty* property, QWidget* parent) const;
    void set_editor_data(QWidget* editor, model::BaseProperty* property) const;
    bool set_property_data(QWidget* editor, model::BaseProperty* property) const;

    /// When not 0, the height of every size hint (the timeline matches its header with it).
    int forced_height = 0;

private:
    QVariant read_editor(QWidget* editor, const QVariant& value, int flags,
                         const QVariant& handle, int& status) const;
};

} // namespace kelvane::gui::style
