#pragma once

#include <memory>
#include <vector>

#include <QWidget>

namespace kelvane::model {
class Document;
class Fill;
class Gradient;
class Stroke;
} // namespace kelvane::model

namespace kelvane::gui {

class SelectionManager;

/**
 * The gradient dock: the document's gradient colour lists in a table, new ones from the
 * window's colours or from Qt's presets, and six buttons that paint the selected fills or
 * strokes with the chosen colours as a linear, radial or conical gradient, or unlink it.
 */
class GradientListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GradientListWidget(QWidget* parent = nullptr);
    ~GradientListWidget() override;

    void set_document(model::Document* document);
    void set_window(SelectionManager* window);
    void set_targets(const std::vector<model::Fill*>& fills,
                     const std::vector<model::Stroke*>& strokes);
    void set_current(model::Fill* fill, model::Stroke* stroke);

signals:
    /// A gradient was applied to (null: removed from) the fill side or, secondary, the stroke side.
    void selected(kelvane::model::Gradient* gradient, bool secondary);

public slots:
    void change_current_gradient();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
