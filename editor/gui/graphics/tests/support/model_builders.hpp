#pragma once

#include <memory>

#include <QString>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object_list_property.hpp"
#include "editor/core/model/shapes/shape_element.hpp"

namespace kelvane::gui::graphics::test {

/// A new named element of class T put into a shape list (at the end by default), directly.
template <class T>
T* add_named(model::Document* document, model::ObjectListProperty<model::ShapeElement>& list,
             const char* name, int index = -1)
{
    auto element = std::make_unique<T>(document);
    element->name.set(QString::fromLatin1(name));
    T* raw = element.get();
    list.insert(std::move(element), index);
    return raw;
}

} // namespace kelvane::gui::graphics::test
