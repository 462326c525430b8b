#pragma once

#include <vector>

#include <QColor>
#include <QDomElement>
#include <QGradientStops>

#include "editor/core/io/aep/cos.hpp"

namespace kelvane::io::aep {

template <class T>
struct GradientStop
{
    double offset = 0;
    double midpoint = 0.5;
    T value{};
};

template <class T>
using GradientStops = std::vector<GradientStop<T>>;

/// The colour and opacity stops of a gradient as the project stores them.
struct Gradient
{
    GradientStops<double> alpha_stops;
    GradientStops<QColor> color_stops;

    /// One Qt stop per colour stop (plus one per segment with an off-centre midpoint), the
    /// opacity interpolated from the opacity stops.
    QGradientStops to_qt() const;
};

struct GradientStopAlpha
{
    using Value = double;
    static constexpr const char* group = "Alpha Stops";
    static constexpr const char* item = "Stops Alpha";
};

struct GradientStopColor
{
    using Value = QColor;
    static constexpr const char* group = "Color Stops";
    static constexpr const char* item = "Stops Color";
};

CosValue xml_value(const QDomElement& element);
std::unique_ptr<CosObject> xml_list(const QDomElement& element);
std::unique_ptr<CosArray> xml_array(const QDomElement& element);

Gradient parse_gradient_xml(const QString& xml);
Gradient parse_gradient_xml(const CosValue& value);

template <class Traits>
GradientStops<typename Traits::Value> get_gradient_stops(const CosValue& data);

} // namespace kelvane::io::aep
