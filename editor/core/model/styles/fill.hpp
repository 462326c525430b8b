#pragma once

#include "editor/core/model/styles/styler.hpp"

namespace kelvane::model {

/// Fills the interior of the geometry it affects with its brush.
class Fill : public Styler
{
    Q_OBJECT

public:
    enum Rule
    {
        NonZero = Qt::WindingFill,
        EvenOdd = Qt::OddEvenFill,
    };
    Q_ENUM(Rule)

private:
    KELVANE_OBJECT(Fill)
    KELVANE_PROPERTY(Rule, fill_rule, NonZero, {}, {}, PropertyTraits::Visual)

public:
    explicit Fill(Document* document);

    QString type_name_human() const override;
    QIcon tree_icon() const override;
    QRectF local_bounding_rect(FrameTime t) const override;
    /// The outlines it fills, which its bounds hold.
    bool paints_within_area() const override { return true; }
    bool paints_own_shapes_through_modifier() const override { return true; }

protected:
    bool paints_area_only() const override { return true; }
    void on_paint(QPainter* painter, FrameTime t, PaintMode mode,
                  Modifier* modifier) const override;
    QPainterPath to_painter_path_impl(FrameTime t) const override;
};

/// The area an even-odd outline covers, as outlines that cover it under the non-zero rule too.
QPainterPath even_odd_as_winding(const QPainterPath& path);

} // namespace kelvane::model
