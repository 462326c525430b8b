#pragma once

#include <utility>
#include <vector>

#include <QMap>
#include <QPalette>
#include <QString>

#include "editor/app/settings/custom_settings_group_base.hpp"

namespace kelvane::app::settings {

/**
 * The widget themes: named palettes from theme files (built in) and from the user (kept in
 * the "palette" group of the settings), the one in use and the widget style in use.
 *
 * Colours are stored as "#rrggbb", with two more digits of alpha when it is below 255.
 */
class PaletteSettings : public CustomSettingsGroupBase
{
public:
    class Palette : public QPalette
    {
    public:
        Palette() = default;
        Palette(const QPalette& palette, bool built_in = false)
            : QPalette(palette), built_in(built_in)
        {}

        /// From a theme file, or the application's own palette; never written to the settings.
        bool built_in = false;
    };

    using Roles = std::vector<std::pair<QString, QPalette::ColorRole>>;

    PaletteSettings();
    ~PaletteSettings() override;

    QString slug() const override;
    QString label() const override;
    QIcon icon() const override;
    void load(QSettings& settings) override;
    void save(QSettings& settings) override;

    /// The selected palette; the default one when no palette has the selected name.
    const QPalette& palette() const;
    /// Selects a palette by name (empty: the default one) and applies it.
    void set_selected(const QString& name);
    /// Applies a widget style by its style factory name and remembers it.
    void set_style(const QString& name);
    /// Gives the application and every top-level widget the palette.
    void apply_palette(const QPalette& palette);

    /// What a style and a palette mean for the widgets, set by the widgets' code when the
    /// program has them: a run without a window has neither widgets nor styles.
    static inline void (*apply_style_to_widgets)(const QString& name) = nullptr;
    static inline void (*apply_palette_to_widgets)(const QPalette& palette) = nullptr;
    /// Reads one palette at the current position of `settings`; a stored palette never
    /// replaces a built-in one of the same name.
    void load_palette(const QSettings& settings, bool built_in = false);
    void write_palette(QSettings& settings, const QString& name, const QPalette& palette);

    static QString color_to_string(const QColor& color);
    static QColor string_to_color(const QString& text);
    /// The colour roles that are stored and edited, in the order of Qt's enumeration.
    static const Roles& roles();

    QMap<QString, Palette> palettes;
    QString selected;
    Palette default_palette;
    QString style;
};

} // namespace kelvane::app::settings
