#pragma once

#include <memory>

#include <QWidget>

class QVBoxLayout;

namespace kelvane::gui {

/**
 * The option panel of the shape-making tools: a new shape is made bare, inside a new group
 * or inside a new layer, with or without a fill and a stroke. Every such panel keeps these
 * choices under the same settings and reloads them when shown, so the tools agree.
 */
class ShapeToolWidget : public QWidget
{
    Q_OBJECT

public:
    class Private;

    explicit ShapeToolWidget(QWidget* parent = nullptr);
    ~ShapeToolWidget() override;

    bool create_group() const;
    bool create_layer() const;
    bool create_fill() const;
    bool create_stroke() const;

public slots:
    void check_checks();
    void save_settings();

signals:
    void checks_changed();

protected:
    /// For panels that add controls of their own through their private part.
    ShapeToolWidget(std::unique_ptr<Private> d, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
