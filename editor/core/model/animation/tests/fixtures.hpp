/*
 * Gives animation tests a shared setup: a document, an object carrying animated properties of
 * several value types, and helpers that build and compare paths. The fixture owns the document and
 * passes its address to the object, and tests reach the document's undo stack through the fixture.
 * Changes to one property leave a text log on the object that tests can read back.
 */
#pragma once

#include <limits>

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include "editor/core/model/animation/animated_macros.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object.hpp"

namespace kelvane::model::test {

using math::bezier::Bezier;
using math::bezier::Point;

/// An object with one animated property of every value type.
class Holder : public Object
{
public:
    explicit Holder(Document* document) : Object(document) {}

    AnimatedProperty<float> number{this, QStringLiteral("number"), 0.f, &Holder::on_number};
    AnimatedProperty<float> opacity{this,  QStringLiteral("opacity"), 1.f, {}, 0.f, 1.f,
                                    false, PropertyTraits::Percent};
    AnimatedProperty<float> angle{this, QStringLiteral("angle"), 0.f, {}, 0.f, 360.f, true};
    AnimatedProperty<int> count{this, QStringLiteral("count"), 0};
    AnimatedProperty<QColor> color{this, QStringLiteral("color"), QColor(Qt::black)};
    AnimatedProperty<QSizeF> size{this, QStringLiteral("size"), QSizeF(1, 1)};
    AnimatedProperty<QVector2D> scale{this, QStringLiteral("scale"), QVector2D(1, 1)};
    AnimatedProperty<QGradientStops> stops{this, QStringLiteral("stops"), QGradientStops{}};
    AnimatedProperty<QPointF> position{this, QStringLiteral("position"), QPointF(0, 0)};
    AnimatedProperty<Bezier> shape{this, QStringLiteral("shape"), Bezier{}};
    AnimatedProperty<float> other_number{this, QStringLiteral("other_number"), 0.f};

    QStringList events;

protected:
    // Compares addresses, so only number is logged here. Together with on_number, the log shows
    // the order in which the two notifications arrived.
    void on_property_changed(const BaseProperty* prop, const QVariant&) override
    {
        if ( prop == &number )
            events << QStringLiteral("changed");
    }

private:
    void on_number(float value) { events << QStringLiteral("emitter %1").arg(value); }
};

/// A document with a holder object in it.
class AnimationTest : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the document exists before
    // holder receives its address and outlives it.
    Document document;
    Holder holder{&document};

    QUndoStack& stack() { return document.undo_stack(); }
};

// Each point is built from its position alone, in list order.
inline Bezier path_of(std::initializer_list<QPointF> points, bool closed = false)
{
    Bezier b;
    for ( const QPointF& p : points )
        b.points().push_back(Point(p));
    b.set_closed(closed);
    return b;
}

inline void expect_near(const QPointF& a, const QPointF& b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

// A mismatch does not stop the test, so position and both tangents are each reported. A tolerance
// of 0 demands equal coordinates.
inline void expect_same_point(const Point& a, const Point& b, double tolerance = 1e-9)
{
    expect_near(a.pos, b.pos, tolerance);
    expect_near(a.tan_in, b.tan_in, tolerance);
    expect_near(a.tan_out, b.tan_out, tolerance);
}

} // namespace kelvane::model::test
