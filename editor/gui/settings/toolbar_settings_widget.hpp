#pragma once

#include <memory>

#include <QWidget>

namespace kelvane::gui {

namespace Ui {
class ToolbarSettingsWidget;
} // namespace Ui

/// The settings page of the toolbar look; every edit applies at once, with a preview.
class ToolbarSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ToolbarSettingsWidget(QWidget* parent = nullptr);
    ~ToolbarSettingsWidget() override;

public Q_SLOTS:
    void update_preview();

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle_preview();

    std::unique_ptr<Ui::ToolbarSettingsWidget> ui;
};

} // namespace kelvane::gui
