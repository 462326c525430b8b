/*
 * Declares a brush style made of a single animatable colour, black by default.
 */
#pragma once

#include <QColor>

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/assets/brush_style.hpp"
#include "editor/core/model/property_macros.hpp"

namespace kelvane::model {

/// One animatable colour of the document swatch.
class NamedColor : public BrushStyle
{
    Q_OBJECT
    KELVANE_OBJECT(NamedColor)
    KELVANE_ANIMATABLE(QColor, color, QColor(0, 0, 0), &NamedColor::invalidate_icon,
                       PropertyTraits::Visual)

public:
    explicit NamedColor(Document* document);

    QString type_name_human() const override;
    // Gives a solid brush with the colour at time t; a change of the colour also invalidates the
    // icon through the property's callback.
    QBrush brush_style(double t) const override;
    void fill_icon(QPixmap& icon) const override;
    bool remove_if_unused(bool clean_lists) override;
};

} // namespace kelvane::model
