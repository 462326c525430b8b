/*
 * Builds the shortcuts page as a chain: the registry feeds the model, the model feeds the filter
 * proxy, and the tree view shows the proxy. Edits go back the same way through the delegate on
 * column 1. The registry's change signals reset the model, so the view drops its old indexes.
 */
#include "editor/app/keyboard_settings_widget.hpp"

#include <QEvent>

#include "editor/app/keyboard_shortcuts_delegate.hpp"
#include "editor/app/keyboard_shortcuts_filter_model.hpp"
#include "editor/app/keyboard_shortcuts_model.hpp"
#include "editor/app/shortcut_settings.hpp"
#include "ui_keyboard_settings_widget.h"

namespace kelvane::app::settings {

class KeyboardSettingsWidget::Private
{
public:
    explicit Private(ShortcutSettings* settings) : model(settings) {}

    Ui_KeyboardSettingsWidget ui;
    // Destroyed in reverse order: the delegate, the proxy, then the model.
    KeyboardShortcutsModel model;
    KeyboardShortcutsFilterModel filter_model;
    KeyboardShortcutsDelegate delegate;
};

KeyboardSettingsWidget::KeyboardSettingsWidget(ShortcutSettings* settings, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(settings))
{
    d->filter_model.setSourceModel(&d->model);
    d->filter_model.setFilterCaseSensitivity(Qt::CaseInsensitive);
    d->ui.setupUi(this);

    d->ui.tree_view->setModel(&d->filter_model);
    d->ui.tree_view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    d->ui.tree_view->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    d->ui.tree_view->setItemDelegateForColumn(1, &d->delegate);

    // The two signals must come as a pair around a registry change, because they start and end one
    // model reset.
    connect(settings, &ShortcutSettings::begin_actions_change, &d->model,
            &KeyboardShortcutsModel::begin_change_data);
    connect(settings, &ShortcutSettings::end_actions_change, &d->model,
            &KeyboardShortcutsModel::end_change_data);
}

// The private data is destroyed before QWidget's destructor deletes the child view, which would
// otherwise outlive its models.
KeyboardSettingsWidget::~KeyboardSettingsWidget()
{
    // The view lets go of the models before they are destroyed with the private data.
    d->ui.tree_view->setModel(nullptr);
}

void KeyboardSettingsWidget::clear_filter()
{
    d->ui.filter->setText(QString());
}

void KeyboardSettingsWidget::filter(const QString& text)
{
    // The text is matched literally, so the plus in "Ctrl+S" is no pattern sign. An empty text
    // matches every entry.
    d->filter_model.setFilterFixedString(text);
}

void KeyboardSettingsWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslateUi(this);
}

} // namespace kelvane::app::settings
