#pragma once

#include <functional>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "editor/app/settings/translated_string.hpp"

namespace kelvane::app::settings {

/**
 * One declared setting: kind, key, texts, default, bounds, choices and a side effect.
 *
 * The kind says what a stored value must be convertible to (by type, not by content);
 * bounds and choices only shape the editor page, stored values are not checked against them.
 */
struct Setting
{
    enum Type : int
    {
        Internal = 0, ///< Any value, never shown.
        Info = 1,     ///< Any value; shown as its description text.
        Bool = 2,
        Int = 3,
        Float = 4,
        String = 5,
        Color = 6,
    };

    using SideEffect = std::function<void(const QVariant&)>;
    using Text = utils::TranslatedString;

    /// An information row without a value.
    Setting(QString slug, Text label, Text description);
    Setting(QString slug, Text label, Text description, Type type, QVariant default_value,
            SideEffect side_effects = {});
    Setting(QString slug, Text label, Text description, Type type, QVariant default_value,
            QVariantMap choices, SideEffect side_effects = {});
    /// A string setting.
    Setting(QString slug, Text label, Text description, const QString& default_value,
            SideEffect side_effects = {});
    Setting(QString slug, Text label, Text description, const char* default_value,
            SideEffect side_effects = {});
    Setting(QString slug, Text label, Text description, bool default_value,
            SideEffect side_effects = {});
    /// An integer setting with bounds.
    Setting(QString slug, Text label, Text description, int default_value, int min, int max,
            SideEffect side_effects = {});
    /// A float setting with bounds.
    Setting(QString slug, Text label, Text description, float default_value, float min, float max,
            SideEffect side_effects = {});
    Setting(QString slug, Text label, Text description, double default_value, double min,
            double max, SideEffect side_effects = {});
    /// An integer without bounds would otherwise silently become a bool setting.
    Setting(QString slug, Text label, Text description, int default_value,
            SideEffect = {}) = delete;

    /**
     * The current value in `values`: the entry under the slug, unconverted, when there is
     * one that suits the kind; otherwise the default.
     */
    QVariant get_variant(const QVariantMap& values) const;

    /// Whether a value of this type may be stored under this kind.
    bool accepts(const QVariant& value) const;

    Type type = Internal;
    QString slug;
    Text label;
    Text description;
    QVariant default_value;
    float min = -1;
    float max = -1;
    QVariantMap choices;
    SideEffect side_effects;
};

} // namespace kelvane::app::settings
