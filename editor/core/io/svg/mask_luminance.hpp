#pragma once

#include <functional>

#include "editor/core/model/object_list_property.hpp"

namespace kelvane::model {
class Layer;
class ShapeElement;
} // namespace kelvane::model

namespace kelvane::io::svg::detail {

/// Adds a new layer at the end of a shape list, as the reader adds its layers.
using AddLayer = std::function<model::Layer*(model::ObjectListProperty<model::ShapeElement>*)>;

/**
 * Turns the content of a luminance mask into the alpha mask that covers alike: every colour
 * of its fills and strokes, plain or a gradient's stop, becomes white at an alpha of its
 * luminance times its own alpha (the luminance of the sRGB values, as browsers take it).
 * Gradients get copies of their own, so that what else uses them keeps its colours; the
 * masks of masked layers inside are masks of their own and stay as they are. Opaque dark
 * shapes over others cut them out, through layers with inverted masks made by add_layer.
 *
 * False when the content holds more than fills, strokes and gradients can tell (images,
 * pre-compositions): what can be turned is turned, the rest keeps covering by its alpha.
 */
bool luminance_to_alpha(model::Layer* mask, const AddLayer& add_layer);

} // namespace kelvane::io::svg::detail
