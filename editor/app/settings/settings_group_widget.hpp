#pragma once

#include <QWidget>

namespace kelvane::app::settings {

class SettingsGroup;

/**
 * The generated page of a plain group: one labelled row per visible setting, editing the
 * group's own values, so every change is in the settings store at once.
 *
 * Editors are named "__settings_widget__GROUP__SLUG" and their labels
 * "__settings_label__GROUP__SLUG".
 */
class SettingsGroupWidget : public QWidget
{
public:
    /// `group` must outlive the page.
    SettingsGroupWidget(SettingsGroup* group, QWidget* parent = nullptr);
    ~SettingsGroupWidget() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    SettingsGroup* group;
};

} // namespace kelvane::app::settings
