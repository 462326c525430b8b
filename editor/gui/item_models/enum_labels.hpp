#pragma once

#include <QMetaEnum>
#include <QString>
#include <QVariant>

#include <utility>

namespace kelvane::gui {

/// A translated label and the theme name of an icon.
using EnumLabelIcon = std::pair<QString, const char*>;

/// How a value of a model meta-enum is shown: the label and icon of its own where it has
/// one, its key and an unknown-paint icon otherwise.
EnumLabelIcon enum_label_icon(const QMetaEnum& meta_enum, int value);
/// The same for a value held in a variant; an empty label where it holds no model enum.
EnumLabelIcon enum_label_icon(const QVariant& value);
/// The meta-enum and integer value of a model enum held in a variant, false for anything else.
bool inspect_enum_variant(const QVariant& value, QMetaEnum& meta_enum, int& int_value);

} // namespace kelvane::gui
