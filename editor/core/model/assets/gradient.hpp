/*
 * Declares an animatable list of colour stops and a brush that refers to one. The stops live in
 * GradientColors, so several gradients can share them, while each Gradient keeps its own type and
 * points. A gradient listens to its list and repeats its changes as a style change.
 */
#pragma once

#include <QGradientStops>

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/assets/brush_style.hpp"
#include "editor/core/model/property_macros.hpp"

namespace kelvane::utils {

/// Orders gradient stops by offset.
inline bool gradient_stop_comparator(const std::pair<double, QColor>& a,
                                     const std::pair<double, QColor>& b)
{
    // Strictly less, as std::sort requires: two stops at the same offset compare as equivalent.
    return a.first < b.first;
}

} // namespace kelvane::utils

namespace kelvane::model {

/// An animatable list of colour stops shared by gradients.
class GradientColors : public Asset
{
    Q_OBJECT
    KELVANE_OBJECT(GradientColors)
    KELVANE_ANIMATABLE(QGradientStops, colors, QGradientStops{}, &GradientColors::colors_changed,
                       PropertyTraits::Visual)

public:
    explicit GradientColors(Document* document);

    QString type_name_human() const override;
    QIcon instance_icon() const override;
    bool remove_if_unused(bool clean_lists) override;

    // The factor runs from 0 at the segment's first stop to 1 at its second; an invalid colour
    // asks for a blend of the two neighbours.
    Q_INVOKABLE void split_segment(int segment_index, float factor = 0.5,
                                   const QColor& new_color = QColor());
    Q_INVOKABLE void remove_stop(int index);

signals:
    void colors_changed(const QGradientStops& stops);

private:
    // Defined in the source file, so it can only be used from there.
    template <class Edit>
    void edit_stops(const QString& text, const Edit& edit);
};

/// A linear, radial or conical brush over a list of gradient colours.
class Gradient : public BrushStyle
{
    Q_OBJECT

public:
    // Values start at 1, so 0 is no valid type and gets an empty name from gradient_type_name().
    enum GradientType
    {
        Linear = 1,
        Radial = 2,
        Conical = 3,
    };
    Q_ENUM(GradientType)

private:
    KELVANE_OBJECT(Gradient)
    KELVANE_PROPERTY_REFERENCE(GradientColors, colors, &Gradient::valid_refs,
                               &Gradient::is_valid_ref, &Gradient::on_ref_changed)
    KELVANE_PROPERTY(GradientType, type, Linear, {}, {}, PropertyTraits::Visual)
    KELVANE_ANIMATABLE(QPointF, start_point, QPointF())
    KELVANE_ANIMATABLE(QPointF, end_point, QPointF())
    KELVANE_ANIMATABLE(QPointF, highlight, QPointF())

public:
    explicit Gradient(Document* document);

    QString type_name_human() const override;
    QBrush brush_style(double t) const override;
    QBrush constrained_brush_style(double t, const QRectF& bounds) const override;
    void fill_icon(QPixmap& icon) const override;
    bool remove_if_unused(bool clean_lists) override;

    Q_INVOKABLE double radius(double t) const;
    static QString gradient_type_name(GradientType type);

    // Accepts null as well, which valid_refs() does not list.
    bool is_valid_ref(DocumentNode* node) const;
    std::vector<DocumentNode*> valid_refs() const;

public slots:
    void on_ref_visual_changed();

signals:
    void colors_changed_from(GradientColors* old_use, GradientColors* new_use);

protected:
    void on_property_changed(const BaseProperty* prop, const QVariant& value) override;

private:
    void on_ref_changed(GradientColors* new_use, GradientColors* old_use);
    void apply_stops(QGradient& gradient, double t) const;
};

} // namespace kelvane::model
