/*
 * Turns an enum value into the label and icon that show it. A variant is first resolved to its
 * meta-enum and integer, then the pair is searched in a fixed table, and values outside the table
 * fall back to their key name.
 */
#include "editor/gui/item_models/enum_labels.hpp"

#include <QCoreApplication>

#include "editor/core/model/object.hpp"

namespace {

// Matched on name and number together, since numbers repeat between enums: 0 is Butt for Cap but
// Miter for Join.
struct KnownValue
{
    const char* enum_name;
    int value;
    const char* label;
    // A string literal, so the pointer handed out in the result stays valid for the whole run.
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

namespace kelvane::gui {

EnumLabelIcon enum_label_icon(const QMetaEnum& meta_enum, int value)
{
    const char* name = meta_enum.name();
    // An invalid meta-enum has no name, and qstrcmp would have nothing to match.
    if ( name )
    {
        for ( const auto& known : known_values )
        {
            // Translated as the combo box that first showed these labels had them.
            if ( qstrcmp(known.enum_name, name) == 0 && known.value == value )
                return {QCoreApplication::translate("kelvane::gui::EnumCombo", known.label),
                        known.icon};
        }
    }
    // valueToKey gives null for a number that is no key of the enum, which makes the label empty.
    return {QString::fromUtf8(meta_enum.valueToKey(value)), "paint-unknown"};
}

EnumLabelIcon enum_label_icon(const QVariant& value)
{
    QMetaEnum meta_enum;
    int int_value = 0;
    if ( !inspect_enum_variant(value, meta_enum, int_value) )
        return {QString(), "paint-unknown"};
    return enum_label_icon(meta_enum, int_value);
}

// Both outputs are written only on success; on false they keep what the caller put in them.
bool inspect_enum_variant(const QVariant& value, QMetaEnum& meta_enum, int& int_value)
{
    // Plain types such as int have no meta-object, while an enum registered with Q_ENUM gives that
    // of its enclosing class.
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

} // namespace kelvane::gui
