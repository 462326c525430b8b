#pragma once

#include "shape_tool_widget.hpp"

namespace kelvane::gui {

/// The star tool's panel: the shape choices plus the star's type, spoke ratio and corners.
class StarToolWidget : public ShapeToolWidget
{
    Q_OBJECT

public:
    explicit StarToolWidget(QWidget* parent = nullptr);

    /// A PolyStar::StarType value.
    int star_type() const;
    double spoke_ratio() const;
    int points() const;

private:
    class Private;
    Private* star() const;
};

} // namespace kelvane::gui
