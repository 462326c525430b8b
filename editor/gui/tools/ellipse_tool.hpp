#pragma once

#include "rectangle_tool.hpp"

namespace kelvane::gui::tools {

/// Drags out an ellipse inscribed in the rectangle tool's rectangle.
class EllipseTool : public RectangleTool
{
    Q_OBJECT

public:
    QString id() const override;
    QIcon icon() const override;
    QString name() const override;
    QKeySequence key_sequence() const override;
    int group() const override;

    void paint(const PaintEvent& event) override;

protected:
    void on_drag_complete(const MouseEvent& event) override;
};

} // namespace kelvane::gui::tools
