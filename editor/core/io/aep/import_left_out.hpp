#pragma once

#include <vector>

#include <QString>

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::io::aep {

struct Layer;
class Mask;
class PropertyBase;

/// Tells, as a warning of the import io has under way, that something of the project is left
/// out of the document: the first message of each kind is told, later ones of that kind are
/// not. Outside an import nothing is told.
void tell_left_out(ImportExport* io, const QString& kind, const QString& message);

/// Tells what of layer the document has no place for and would draw otherwise: its text, its
/// track matte, effects, time remapping, expressions, and the blend modes, dashes, tapers and
/// waves of its shapes' paints. A layer holding none of them, or only their defaults, is told
/// nothing.
void tell_layer_left_out(ImportExport* io, const Layer& layer);

/// The mask property as a mask, with its mode and inversion; null for another property.
const Mask* as_mask(const PropertyBase& property);

/// Tells what the masks drawn on one layer, in order, leave out: modes other than Add,
/// inversion beside other masks, feather.
void tell_masks_left_out(ImportExport* io, const std::vector<const PropertyBase*>& masks);

} // namespace kelvane::io::aep
