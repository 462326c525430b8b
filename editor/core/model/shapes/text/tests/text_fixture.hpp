#pragma once

#include <gtest/gtest.h>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"

namespace kelvane::model::test {

/// A document with one composition; fonts use DejaVu Sans at 20 points.
class TextFixture : public ::testing::Test
{
protected:
    TextShape* add_text(const QString& text)
    {
        auto shape = std::make_unique<TextShape>(&document);
        shape->font->family.set(QStringLiteral("DejaVu Sans"));
        shape->font->size.set(20);
        shape->text.set(text);
        return static_cast<TextShape*>(comp.shapes.insert(std::move(shape)));
    }

    Document document;
    Composition comp{&document};
};

} // namespace kelvane::model::test
