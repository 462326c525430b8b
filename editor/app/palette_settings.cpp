/*
 * Keeps named palettes in a map, stores the user's ones as an array in the settings and applies
 * the selected one to the application. Loading fills the map before the selection is resolved,
 * since a name without an entry falls back to the palette captured at construction. A stored key
 * joins a role name from Qt's enumeration with a colour group suffix, so reading and writing both
 * walk roles() and color_groups.
 */
#include "editor/app/palette_settings.hpp"

#include <QGuiApplication>
#include <QMetaEnum>
#include <QSettings>
#include <QSet>

namespace kelvane::app::settings {

namespace {

struct Group
{
    QPalette::ColorGroup group;
    const char* suffix;
};

// The suffixes are part of the stored keys, such as Window_active; after a change here, colours
// saved under the old key are no longer found.
const Group color_groups[] = {
    {QPalette::Active, "_active"},
    {QPalette::Inactive, "_inactive"},
    {QPalette::Disabled, "_disabled"},
};

} // namespace

// Copies the application's palette as it stands now, so the object has to be built before a theme
// is applied if the fallback is to be the original look.
PaletteSettings::PaletteSettings() : default_palette(QGuiApplication::palette(), true) {}

PaletteSettings::~PaletteSettings() = default;

QString PaletteSettings::slug() const
{
    return "palette";
}

QString PaletteSettings::label() const
{
    return QObject::tr("Widget Theme");
}

QIcon PaletteSettings::icon() const
{
    return QIcon::fromTheme("preferences-desktop-theme-global");
}

const PaletteSettings::Roles& PaletteSettings::roles()
{
    static const Roles list = [] {
        // NColorRoles is the enumeration's count, not a role; Background and Foreground are older
        // names of Window and WindowText and would store the same colours twice.
        const QSet<QString> excluded{"Background", "Foreground", "NColorRoles"};
        const QMetaObject& meta = QPalette::staticMetaObject;
        QMetaEnum color_role = meta.enumerator(meta.indexOfEnumerator("ColorRole"));
        Roles roles;
        for ( int i = 0; i < color_role.keyCount(); ++i )
        {
            QString key = QString::fromLatin1(color_role.key(i));
            if ( !excluded.contains(key) )
                roles.emplace_back(key, QPalette::ColorRole(color_role.value(i)));
        }
        return roles;
    }();
    return list;
}

QString PaletteSettings::color_to_string(const QColor& color)
{
    QString text = color.name(QColor::HexRgb);
    // Adding 256 keeps a leading zero: alpha 5 gives 261, hex 105, whose last two digits are 05.
    if ( color.alpha() < 255 )
        text += QString::number(color.alpha() + 256, 16).right(2);
    return text;
}

QColor PaletteSettings::string_to_color(const QString& text)
{
    // Qt reads nine characters as #aarrggbb, while the stored form has alpha last, so the two
    // parts are parsed apart: #ff000080 is red with alpha 128.
    if ( text.startsWith('#') && text.size() == 9 )
    {
        QColor color = QColor::fromString(text.left(7));
        bool ok = false;
        int alpha = text.right(2).toInt(&ok, 16);
        color.setAlpha(ok ? alpha : 0);
        return color;
    }
    return QColor::fromString(text);
}

const QPalette& PaletteSettings::palette() const
{
    // The reference returned points into the map or at default_palette, so it must not outlive the
    // entry.
    auto found = palettes.find(selected);
    if ( found == palettes.end() )
        return default_palette;
    return *found;
}

void PaletteSettings::set_selected(const QString& name)
{
    selected = name;
    apply_palette(palette());
}

void PaletteSettings::set_style(const QString& name)
{
    if ( apply_style_to_widgets )
        apply_style_to_widgets(name);
    // Remembered even when no hook is set, so a run without widgets saves the style it loaded.
    style = name;
}

void PaletteSettings::apply_palette(const QPalette& palette)
{
    QGuiApplication::setPalette(palette);
    if ( apply_palette_to_widgets )
        apply_palette_to_widgets(palette);
}

void PaletteSettings::write_palette(QSettings& settings, const QString& name,
                                    const QPalette& palette)
{
    settings.setValue("name", name);
    for ( const auto& [role_name, role] : roles() )
        for ( const Group& group : color_groups )
            settings.setValue(role_name + group.suffix,
                              color_to_string(palette.brush(group.group, role).color()));
}

void PaletteSettings::load_palette(const QSettings& settings, bool built_in)
{
    QString name = settings.value("name").toString();
    if ( name.isEmpty() )
        return;
    auto existing = palettes.find(name);
    // Only user palettes are turned away: a built-in one overwrites whatever entry has its name,
    // and a user palette overwrites an earlier user one.
    if ( !built_in && existing != palettes.end() && existing->built_in )
        return;

    Palette palette(QPalette(), built_in);
    for ( const auto& [role_name, role] : roles() )
        for ( const Group& group : color_groups )
            palette.setBrush(
                group.group, role,
                QBrush(string_to_color(settings.value(role_name + group.suffix).toString()),
                       Qt::SolidPattern));
    palettes[name] = palette;
}

void PaletteSettings::save(QSettings& settings)
{
    settings.setValue("theme", selected);
    settings.setValue("style", style);
    settings.beginWriteArray("themes");
    int index = 0;
    for ( auto it = palettes.begin(); it != palettes.end(); ++it )
    {
        if ( it->built_in )
            continue;
        // The index advances only for palettes that are written, so the array has no gaps: with
        // built-in A and user B and C, B gets 0 and C gets 1.
        settings.setArrayIndex(index++);
        write_palette(settings, it.key(), *it);
    }
    settings.endArray();
}

void PaletteSettings::load(QSettings& settings)
{
    selected = settings.value("theme").toString();
    style = settings.value("style").toString();
    // With no stored style the hook is not called and the current style stays.
    if ( !style.isEmpty() )
        set_style(style);

    int count = settings.beginReadArray("themes");
    for ( int i = 0; i < count; ++i )
    {
        settings.setArrayIndex(i);
        load_palette(settings, false);
    }
    settings.endArray();
    apply_palette(palette());
}

} // namespace kelvane::app::settings
