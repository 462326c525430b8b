#pragma once

#include <memory>

#include <QModelIndex>
#include <QWidget>

namespace kelvane::gui::font {

/// Picks a point size from a spin box or from the platform's standard sizes.
class FontSizeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FontSizeWidget(QWidget* parent = nullptr);
    ~FontSizeWidget() override;

    void set_font_size(double size);

Q_SIGNALS:
    void font_size_changed(double size);

public Q_SLOTS:
    void size_edited(double size);
    void size_selected(const QModelIndex& index);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::font
