#include "enum_combo.hpp"

#include "editor/core/model/object.hpp"

#include <QIcon>

using namespace kelvane::gui;

namespace {

struct KnownValue
{
    const char* enum_name;
    int value;
    const char* label;
    const char* icon;
};

// The model's enums that have a label and icon of their own.
const KnownValue known_values[] = {
    {"Rule", 1, QT_TRANSLATE_NOOP("EnumCombo", "NonZero"), "fill-rule-nonzero"},
    {"Rule", 0, QT_TRANSLATE_NOOP("EnumCombo", "Even Odd"), "fill-rule-even-odd"},
    {"Cap", 0, QT_TRANSLATE_NOOP("EnumCombo", "Butt"), "stroke-cap-butt"},
    {"Cap", 32, QT_TRANSLATE_NOOP("EnumCombo", "Round"), "stroke-cap-round"},
    {"Cap", 16, QT_TRANSLATE_NOOP("EnumCombo", "Square"), "stroke-cap-square"},
    {"Join", 0, QT_TRANSLATE_NOOP("EnumCombo", "Miter"), "stroke-join-miter"},
    {"Join", 128, QT_TRANSLATE_NOOP("EnumCombo", "Round"), "stroke-join-round"},
    {"Join", 64, QT_TRANSLATE_NOOP("EnumCombo", "Bevel"), "stroke-join-bevel"},
    {"StarType", 1, QT_TRANSLATE_NOOP("EnumCombo", "Star"), "draw-star"},
    {"StarType", 2, QT_TRANSLATE_NOOP("EnumCombo", "Polygon"), "draw-polygon"},
    {"GradientType", 1, QT_TRANSLATE_NOOP("EnumCombo", "Linear"), "paint-gradient-linear"},
    {"GradientType", 2, QT_TRANSLATE_NOOP("EnumCombo", "Radial"), "paint-gradient-radial"},
    {"GradientType", 3, QT_TRANSLATE_NOOP("EnumCombo", "Conical"), "paint-gradient-conical"},
};

} // namespace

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
    if ( !inspect_qvariant(value, meta_enum, int_value) )
        return false;
    clear();
    populate(value.toInt());
    return true;
}

int EnumCombo::current_value() const
{
    return currentData(Qt::UserRole).toInt();
}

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
        addItem(QIcon::fromTheme(QString::fromLatin1(data.second)), data.first, value);
        if ( value == current_value )
            setCurrentIndex(count() - 1);
    }
}

EnumCombo::LabelIcon EnumCombo::data_for(const QMetaEnum& meta_enum, int value)
{
    const char* name = meta_enum.name();
    if ( name )
    {
        for ( const auto& known : known_values )
        {
            if ( qstrcmp(known.enum_name, name) == 0 && known.value == value )
                return {tr(known.label), known.icon};
        }
    }
    return {QString::fromUtf8(meta_enum.valueToKey(value)), "paint-unknown"};
}

EnumCombo::LabelIcon EnumCombo::data_for(const QVariant& value)
{
    QMetaEnum meta_enum;
    int int_value = 0;
    if ( !inspect_qvariant(value, meta_enum, int_value) )
        return {QString(), "paint-unknown"};
    return data_for(meta_enum, int_value);
}

bool EnumCombo::inspect_qvariant(const QVariant& value, QMetaEnum& meta_enum, int& int_value)
{
    const QMetaObject* meta = value.metaType().metaObject();
    if ( !meta )
        return false;
    QString name = model::detail::naked_type_name(QString::fromUtf8(value.typeName()));
    int index = meta->indexOfEnumerator(name.toUtf8().constData());
    if ( index == -1 )
        return false;
    meta_enum = meta->enumerator(index);
    int_value = value.toInt();
    return true;
}
