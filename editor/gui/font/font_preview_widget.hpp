#pragma once

#include <memory>

#include <QWidget>

namespace kelvane::gui::font {

/// An editable sample text in the chosen font on a zoomable canvas.
class FontPreviewWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FontPreviewWidget(QWidget* parent = nullptr);
    ~FontPreviewWidget() override;

    void set_text(const QString& text, bool default_if_empty);
    QFont selected_font() const;
    /// The scale the view was given by the last fit or zoom step.
    double zoom() const;

public Q_SLOTS:
    void set_font(const QFont& font);
    void zoom_changed(double zoom);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::font
