/*
 * Fills the combo box from a QMetaEnum, one item per key, with the number stored as item data.
 * Both set_data methods clear the old items first because populate only appends. Labels and icons
 * come from shared helper functions, to which the static methods forward.
 */
#include "enum_combo.hpp"

#include <QIcon>

using namespace kelvane::gui;

EnumCombo::EnumCombo(QWidget* parent) : QComboBox(parent) {}

EnumCombo::EnumCombo(const QMetaEnum& meta_enum, int current_value, QWidget* parent)
    : QComboBox(parent), meta_enum(meta_enum)
{
    populate(current_value);
}

void EnumCombo::set_data(const QMetaEnum& meta_enum, int current_value)
{
    clear();
    this->meta_enum = meta_enum;
    populate(current_value);
}

bool EnumCombo::set_data_from_qvariant(const QVariant& value)
{
    clear();
    int int_value = 0;
    // A value that cannot be read as an enum leaves the combo box empty.
    if ( !inspect_qvariant(value, meta_enum, int_value) )
        return false;
    clear();
    populate(value.toInt());
    return true;
}

int EnumCombo::current_value() const
{
    // Without a current item the data is invalid and this returns 0.
    return currentData(Qt::UserRole).toInt();
}

// A value that no key has leaves the selection alone; of keys sharing a value the first wins.
void EnumCombo::set_current_value(int value)
{
    // Items follow the enum's key order, so an item index is also a key index.
    for ( int i = 0; i < count(); i++ )
    {
        if ( meta_enum.value(i) == value )
        {
            setCurrentIndex(i);
            return;
        }
    }
}

void EnumCombo::retranslate()
{
    for ( int i = 0; i < count(); i++ )
        setItemText(i, data_for(meta_enum, meta_enum.value(i)).first);
}

void EnumCombo::populate(int current_value)
{
    for ( int i = 0; i < meta_enum.keyCount(); i++ )
    {
        int value = meta_enum.value(i);
        auto data = data_for(meta_enum, value);
        // Adding to an empty combo box selects its first item, which therefore stays current when
        // nothing matches.
        addItem(QIcon::fromTheme(QString::fromLatin1(data.second)), data.first, value);
        if ( value == current_value )
            setCurrentIndex(count() - 1);
    }
}

EnumCombo::LabelIcon EnumCombo::data_for(const QMetaEnum& meta_enum, int value)
{
    return enum_label_icon(meta_enum, value);
}

EnumCombo::LabelIcon EnumCombo::data_for(const QVariant& value)
{
    return enum_label_icon(value);
}

bool EnumCombo::inspect_qvariant(const QVariant& value, QMetaEnum& meta_enum, int& int_value)
{
    return inspect_enum_variant(value, meta_enum, int_value);
}
