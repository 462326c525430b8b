#pragma once

#include "editor/app/scripting/python/pybind.hpp"

namespace kelvane::app::scripting::python {

/// The modules that the editor's classes are registered into.
struct ModelScopes
{
    pybind11::module_ model;
    pybind11::module_ shapes;
    pybind11::module_ assets;
    pybind11::module_ io;
    pybind11::module_ detail;
};

/**
 * Registers the editor's model and format classes from their meta-objects, every base
 * before the classes derived from it. `QObject`, `kelvane::model::Object` and
 * `kelvane::model::AssetBase` must be bound already.
 */
void register_model_classes(const ModelScopes& scopes);

} // namespace kelvane::app::scripting::python
