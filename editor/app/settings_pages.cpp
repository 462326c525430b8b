// The widget side of the framework's settings groups: their pages, what a palette and a
// style mean for the widgets, and the shortcuts of a menu's actions.
#include <QApplication>
#include <QMenu>
#include <QStyleFactory>
#include <QWidget>

#include "editor/app/keyboard_settings_widget.hpp"
#include "editor/app/palette_settings.hpp"
#include "editor/app/shortcut_settings.hpp"
#include "editor/app/widget_palette_editor.hpp"

namespace kelvane::app::settings {

namespace {

// QApplication takes ownership of the created style.
void apply_style(const QString& name)
{
    QApplication::setStyle(QStyleFactory::create(name));
}

// The loop also reaches open windows that carry a palette of their own, which the application's
// palette alone would not replace.
void apply_palette(const QPalette& palette)
{
    QApplication::setPalette(palette);
    for ( QWidget* widget : QApplication::topLevelWidgets() )
        widget->setPalette(palette);
}

// Initialising this constant runs the lambda, as a rule before main(), which puts the hooks and
// page makers in place. No widget is created then; the page lambdas run only when a page is asked
// for.
const bool registered = [] {
    PaletteSettings::apply_style_to_widgets = &apply_style;
    PaletteSettings::apply_palette_to_widgets = &apply_palette;
    register_settings_page<PaletteSettings>(
        [](PaletteSettings& group, QWidget* parent) -> QWidget* {
            return new WidgetPaletteEditor(&group, parent);
        });
    register_settings_page<ShortcutSettings>(
        [](ShortcutSettings& group, QWidget* parent) -> QWidget* {
            return new KeyboardSettingsWidget(&group, parent);
        });
    return true;
}();

} // namespace

void ShortcutSettings::add_menu(QMenu* menu, const QString& prefix)
{
    // Taken before add_group, so it is the position of the new entry. An index stays valid when
    // more groups are added later, where a reference could dangle.
    int index = int(groups.size());
    add_group(menu->menuAction()->iconText());
    for ( QAction* action : menu->actions() )
    {
        // Separators, submenus and actions without an object name get no shortcut entry.
        if ( action->isSeparator() || qobject_cast<QMenu*>(action->menu()) ||
             action->objectName().isEmpty() )
            continue;
        ShortcutAction* entry = add_action(action, prefix);
        groups[index].actions.push_back(entry);
    }
    // Keeps the group's label in step with the menu's title, for example after a retranslation.
    // This relies on groups not being removed or reordered.
    connect(menu->menuAction(), &QAction::changed, this,
            [this, index, menu] { groups[index].label = menu->menuAction()->iconText(); });
}

} // namespace kelvane::app::settings
