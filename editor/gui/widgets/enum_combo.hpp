/*
 * Ties a QComboBox to one QMetaEnum, which is kept so that values can be looked up and labels
 * rebuilt after the items were created.
 */
#pragma once

#include <QComboBox>
#include <QMetaEnum>

#include "editor/gui/item_models/enum_labels.hpp"

namespace kelvane::gui {

/// Lists the values of a model meta-enum with translated labels and theme icons.
class EnumCombo : public QComboBox
{
    Q_OBJECT

public:
    using LabelIcon = EnumLabelIcon;

    explicit EnumCombo(QWidget* parent = nullptr);
    EnumCombo(const QMetaEnum& meta_enum, int current_value, QWidget* parent = nullptr);

    void set_data(const QMetaEnum& meta_enum, int current_value);
    bool set_data_from_qvariant(const QVariant& value);

    int current_value() const;
    void set_current_value(int value);

    void retranslate();

    static LabelIcon data_for(const QMetaEnum& meta_enum, int value);
    static LabelIcon data_for(const QVariant& value);
    static bool inspect_qvariant(const QVariant& value, QMetaEnum& meta_enum, int& int_value);

private:
    void populate(int current_value);

    // Has to match the listed items, since set_current_value and retranslate use item positions as
    // key indices.
    QMetaEnum meta_enum;
};

} // namespace kelvane::gui
