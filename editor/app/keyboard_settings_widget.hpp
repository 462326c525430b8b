#pragma once

#include <memory>

#include <QWidget>

namespace kelvane::app::settings {

class ShortcutSettings;

/// The keyboard shortcuts page: the registry's groups and entries as a filterable tree whose
/// key sequences are edited in place.
class KeyboardSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    /// `settings` must outlive the page.
    KeyboardSettingsWidget(ShortcutSettings* settings, QWidget* parent = nullptr);
    ~KeyboardSettingsWidget() override;

public Q_SLOTS:
    void clear_filter();
    void filter(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::app::settings
