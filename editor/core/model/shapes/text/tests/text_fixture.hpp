/*
 * Gives the text tests a document with one composition, helpers that put texts, lines and other
 * shapes into a list, and two ways of comparing outlines. The helpers hand ownership to the list
 * and return a plain pointer, usable as long as the shape stays there.
 */
#pragma once

#include <cmath>

#include <QFontDatabase>
#include <QPainterPath>

#include <gtest/gtest.h>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"

namespace kelvane::model::test {

inline const QString dejavu_sans = QStringLiteral("DejaVu Sans");

/// A document with one composition; fonts are DejaVu Sans at 32 points unless changed.
class TextFixture : public testing::Test
{
protected:
    TextFixture()
    {
        comp.width.set(500);
        comp.height.set(500);
    }

    TextShape* add_text(ShapeListProperty& list, const QString& text)
    {
        auto shape = std::make_unique<TextShape>(&document);
        TextShape* raw = shape.get();
        shape->font->family.set(dejavu_sans);
        shape->font->size.set(32);
        shape->text.set(text);
        list.insert(std::move(shape), -1);
        return raw;
    }

    template <class T>
    T* add(ShapeListProperty& list)
    {
        auto element = std::make_unique<T>(&document);
        T* raw = element.get();
        list.insert(std::move(element), -1);
        return raw;
    }

    Path* add_line(ShapeListProperty& list, const QPointF& from, const QPointF& to)
    {
        Path* path = add<Path>(list);
        math::bezier::Bezier bezier;
        bezier.add_point(from);
        bezier.add_point(to);
        path->shape.set(bezier);
        return path;
    }

    /// Fraction of grid samples in the rectangle where the two paths disagree on filling.
    static double mismatch(const QPainterPath& a, const QPainterPath& b, const QRectF& area,
                           int steps = 120)
    {
        int differ = 0;
        for ( int i = 0; i < steps; i++ )
            for ( int j = 0; j < steps; j++ )
            {
                // Samples sit at the centres of the grid cells: over an area 120 wide with 120
                // steps the first is 0.5 from the left and the last 119.5.
                QPointF p(area.left() + area.width() * (i + 0.5) / steps,
                          area.top() + area.height() * (j + 0.5) / steps);
                if ( a.contains(p) != b.contains(p) )
                    differ++;
            }
        // The share is taken of all samples, so an area with much empty space around the outlines
        // would lower it. Pass one that fits them closely.
        return double(differ) / (steps * steps);
    }

    static void expect_rect_near(const QRectF& a, const QRectF& b, double tolerance)
    {
        EXPECT_NEAR(a.left(), b.left(), tolerance);
        EXPECT_NEAR(a.top(), b.top(), tolerance);
        EXPECT_NEAR(a.right(), b.right(), tolerance);
        EXPECT_NEAR(a.bottom(), b.bottom(), tolerance);
    }

    // Must be declared before comp, which is built with its address and is destroyed first.
    Document document;
    Composition comp{&document};
};

} // namespace kelvane::model::test
