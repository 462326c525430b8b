#pragma once

#include <memory>

#include <QWidget>

class Ui_FillToolWidget;

namespace kelvane::gui {

/**
 * Options of the fill tool: whether a click paints the fill, the stroke or both with the
 * current colours. The choice lives as long as the panel.
 */
class FillToolWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FillToolWidget(QWidget* parent = nullptr);
    ~FillToolWidget() override;

    /// True for "Fill" and "Fill and Stroke".
    bool fill() const;
    /// True for "Stroke" and "Fill and Stroke".
    bool stroke() const;
    /// Exchanges "Fill" and "Stroke" (the Shift key of the tool); "Fill and Stroke" stays.
    void swap_fill_color();

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui_FillToolWidget> d;
};

} // namespace kelvane::gui
