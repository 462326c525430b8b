#pragma once

#include "editor/core/io/aep/object_converter.hpp"
#include "editor/core/model/shapes/shape_element.hpp"

namespace kelvane::model {
class Fill;
class Gradient;
class GradientColors;
class Stroke;
} // namespace kelvane::model

namespace kelvane::io::aep::detail {

/// The converters of every shape, style and modifier match name, built on first use.
const ObjectFactory<model::ShapeElement>& shape_factory();
const ObjectConverter<model::Gradient, model::Gradient>& gradient_converter();
const ObjectConverter<model::GradientColors, model::GradientColors>& gradient_stop_converter();

template <class T>
std::unique_ptr<model::ShapeElement>
load_gradient(const ObjectConverter<T, model::ShapeElement>* styler_converter, ImportExport* io,
              model::Document* document, const PropertyPair& pair);

} // namespace kelvane::io::aep::detail

namespace kelvane::io::aep {

/// Converts every entry of a shape group into shapes, the file's first entry last.
void load_shape_list(ImportExport* io, model::Document* document, const PropertyBase& group,
                     model::ShapeListProperty& shapes);

} // namespace kelvane::io::aep
