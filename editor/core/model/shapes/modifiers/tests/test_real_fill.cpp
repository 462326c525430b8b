#include "modifier_fixture.hpp"

#include <QImage>
#include <QPainter>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/modifiers/trim.hpp"
#include "editor/core/model/styles/fill.hpp"

using namespace kelvane::model;
using namespace kelvane::model::test;

namespace {

TEST(ModifierWithFill, FillAfterTheModifierFillsTheTrimmedOutline)
{
    // [trim, fill, rect]: painting the list paints the trim, which paints the rectangle
    // (nothing by itself) and the fill, which fills the rectangle's trimmed outline.
    Document document;
    Composition comp(&document);
    auto* trim = static_cast<Trim*>(comp.shapes.insert(std::make_unique<Trim>(&document)));
    auto fill = std::make_unique<Fill>(&document);
    fill->color.set(QColor(255, 0, 0));
    comp.shapes.insert(std::move(fill));
    auto rect = std::make_unique<Rect>(&document);
    rect->position.set(QPointF(20, 20));
    rect->size.set(QSizeF(40, 40));
    comp.shapes.insert(std::move(rect));
    trim->end.set(0.5f);

    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        comp.paint(&painter, 0, VisualNode::Render);
    }
    EXPECT_EQ(qAlpha(image.pixel(30, 30)), 255);
    EXPECT_EQ(qAlpha(image.pixel(8, 8)), 0);

    // Converting the group keeps the fill that sits after the modifier.
    auto group = std::make_unique<Group>(&document);
    Group* raw = group.get();
    for ( int i = 0; i < 3; i++ )
        raw->shapes.insert(comp.shapes.remove(0));
    comp.shapes.insert(std::move(group));
    auto converted = raw->to_path();
    auto* as_group = qobject_cast<Group*>(converted.get());
    ASSERT_TRUE(as_group);
    ASSERT_EQ(as_group->shapes.size(), 2);
    EXPECT_TRUE(qobject_cast<Fill*>(as_group->shapes[0]));
    auto* trimmed = qobject_cast<Group*>(as_group->shapes[1]);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->shapes.size(), 1);

    // The converted group paints as the original did.
    comp.shapes.insert(std::move(converted));
    raw->visible.set(false);
    QImage again(40, 40, QImage::Format_ARGB32_Premultiplied);
    again.fill(Qt::transparent);
    {
        QPainter painter(&again);
        comp.paint(&painter, 0, VisualNode::Render);
    }
    EXPECT_EQ(again, image);
}

} // namespace
