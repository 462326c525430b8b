#pragma once

#include <QBrush>
#include <QPixmap>

#include "editor/core/model/assets/asset.hpp"

namespace kelvane::model {

/**
 * An asset that supplies a brush to fills and strokes, with a cached preview icon.
 */
class BrushStyle : public Asset
{
    Q_OBJECT

public:
    using Asset::Asset;

    virtual QBrush brush_style(double t) const = 0;
    virtual QBrush constrained_brush_style(double t, const QRectF& bounds) const;
    virtual void fill_icon(QPixmap& icon) const = 0;

    QIcon instance_icon() const override;
    void invalidate_icon();

signals:
    void style_changed();

private:
    mutable QPixmap icon;
};

} // namespace kelvane::model
