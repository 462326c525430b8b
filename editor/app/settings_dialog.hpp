#pragma once

#include <memory>

#include <QDialog>

namespace kelvane::app {

/**
 * One page per settings group that has something to show, listed with the group's icon and
 * label. Pages write every change into the settings store at once, so the dialog has only
 * an OK button and any way of closing it keeps the changes.
 */
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget* parent = nullptr);
    ~SettingsDialog() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::app
