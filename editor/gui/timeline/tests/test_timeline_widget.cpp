// The timeline widget over a real document, its property model and composition filter,
// driven through real mouse, key and wheel events.
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/property_model_full.hpp"
#include "editor/gui/timeline/animatable_item.hpp"
#include "editor/gui/timeline/timeline_widget.hpp"

using namespace kelvane;
using namespace kelvane::gui;

namespace {

void expand_all(timeline::LineItem* line)
{
    line->expand();
    for ( int i = 0; i < line->row_count(); i++ )
        expand_all(line->row(i));
}

class Timeline : public testing::Test
{
protected:
    Timeline()
    {
        comp = document.assets()->add_comp_no_undo();
        comp->animation->last_frame.set(60);
        auto owned = std::make_unique<model::Layer>(&document);
        layer = owned.get();
        comp->shapes.insert(std::move(owned));
        auto owned_rect = std::make_unique<model::Rect>(&document);
        rect = owned_rect.get();
        layer->shapes.insert(std::move(owned_rect));
        layer->opacity.set_keyframe(10, 0.f);
        layer->opacity.set_keyframe(30, 1.f);
        rect->rounded.set_keyframe(10, 0.f);

        raw.set_document(&document);
        filter.setSourceModel(&raw);
        tree.setModel(&filter);
        widget.resize(640, 480);
        widget.set_model(&filter, &raw, &tree);
        widget.set_document(&document);
        filter.set_composition(comp);
        widget.reset_view();
    }

    timeline::AnimatableItem* row_of(model::AnimatableBase* property)
    {
        auto line = widget.line(raw.property_index(property).internalId());
        return dynamic_cast<timeline::AnimatableItem*>(line);
    }

    QPoint viewport_pos(QGraphicsItem* item) { return widget.mapFromScene(item->scenePos()); }

    model::Document document;
    model::Composition* comp = nullptr;
    model::Layer* layer = nullptr;
    model::Rect* rect = nullptr;
    item_models::PropertyModelFull raw;
    item_models::CompFilterModel filter;
    QTreeView tree;
    TimelineWidget widget;
};

TEST_F(Timeline, LinesMirrorTheFilteredModel)
{
    EXPECT_EQ(widget.start_frame(), 0);
    EXPECT_EQ(widget.end_frame(), 60);
    ASSERT_EQ(widget.root_line()->row_count(), 1);
    ASSERT_NE(row_of(&layer->opacity), nullptr);
    EXPECT_EQ(row_of(&layer->opacity)->keyframe_items().size(), 2u);
    EXPECT_NE(widget.line(raw.object_index(rect).internalId()), nullptr);

    // A new shape gets its line at the model's row; removing it drops the line and its map entry.
    auto owned = std::make_unique<model::Rect>(&document);
    model::Rect* added = owned.get();
    layer->shapes.insert(std::move(owned));
    QModelIndex added_index = raw.object_index(added);
    timeline::LineItem* added_line = widget.line(added_index.internalId());
    ASSERT_NE(added_line, nullptr);
    timeline::LineItem* layer_line = widget.line(raw.object_index(layer).internalId());
    EXPECT_EQ(layer_line->row(added_index.row()), added_line);

    quint64 opacity_id = raw.property_index(&added->rounded).internalId();
    ASSERT_NE(widget.line(opacity_id), nullptr);
    layer->shapes.remove(layer->shapes.find_index(added)).reset();
    EXPECT_EQ(widget.line(added_index.internalId()), nullptr);
    EXPECT_EQ(widget.line(opacity_id), nullptr);
}

TEST_F(Timeline, KeyframeDragOverRowsIsOneUndoStep)
{
    expand_all(widget.root_line());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    timeline::AnimatableItem* layer_row = row_of(&layer->opacity);
    timeline::AnimatableItem* rect_row = row_of(&rect->rounded);
    ASSERT_TRUE(layer_row && rect_row);
    auto first = layer_row->keyframe_items()[0];
    auto other = rect_row->keyframe_items()[0];
    ASSERT_TRUE(first->isVisible() && other->isVisible());

    QPoint press = viewport_pos(first);
    ASSERT_GT(press.y(), widget.header_height());
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::ControlModifier, viewport_pos(other));
    ASSERT_TRUE(first->isSelected() && other->isSelected());

    // Five frames to the right, however far the pixels go at this zoom.
    QPoint target = widget.mapFromScene(QPointF(15, first->scenePos().y()));
    QTest::mousePress(widget.viewport(), Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(widget.viewport(), target);
    QTest::mouseRelease(widget.viewport(), Qt::LeftButton, Qt::NoModifier, target);

    QUndoStack& stack = document.undo_stack();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), "Drag Keyframes");
    const QUndoCommand* macro = stack.command(0);
    ASSERT_EQ(macro->childCount(), 2);
    EXPECT_EQ(macro->child(0)->text(), "Move keyframe");
    EXPECT_EQ(layer->opacity.keyframe(0)->time(), 15);
    EXPECT_EQ(rect->rounded.keyframe(0)->time(), 15);
    EXPECT_EQ(first->x(), 15);

    // Pressing and releasing without moving pushes nothing.
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::NoModifier, viewport_pos(first));
    EXPECT_EQ(stack.count(), 1);

    // Marks of a locked node stay put.
    layer->locked.set(true);
    press = viewport_pos(first);
    QTest::mousePress(widget.viewport(), Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(widget.viewport(), widget.mapFromScene(QPointF(40, first->scenePos().y())));
    QTest::mouseRelease(widget.viewport(), Qt::LeftButton, Qt::NoModifier,
                        widget.mapFromScene(QPointF(40, first->scenePos().y())));
    EXPECT_EQ(layer->opacity.keyframe(0)->time(), 15);
    EXPECT_EQ(stack.count(), 1);

    EXPECT_EQ(widget.keyframe_at(viewport_pos(first)).second, layer->opacity.keyframe(0));
    EXPECT_EQ(widget.item_at(viewport_pos(first)).property, &layer->opacity);
}

TEST_F(Timeline, KeysMoveThroughTime)
{
    QSignalSpy clicked(&widget, &TimelineWidget::frame_clicked);
    document.set_current_time(59);
    QTest::keyClick(&widget, Qt::Key_Right);
    EXPECT_EQ(document.current_time(), 60);
    QTest::keyClick(&widget, Qt::Key_PageUp);
    EXPECT_EQ(document.current_time(), 60);
    QTest::keyClick(&widget, Qt::Key_PageDown);
    EXPECT_EQ(document.current_time(), 59);
    QTest::keyClick(&widget, Qt::Key_Home);
    EXPECT_EQ(document.current_time(), 0);
    QTest::keyClick(&widget, Qt::Key_Left);
    EXPECT_EQ(document.current_time(), 0);
    QTest::keyClick(&widget, Qt::Key_End);
    EXPECT_EQ(document.current_time(), 60);
    EXPECT_EQ(clicked.size(), 4);
}

TEST_F(Timeline, RulerClicksClampTheFrame)
{
    QSignalSpy clicked(&widget, &TimelineWidget::frame_clicked);
    int header_y = widget.header_height() / 2;
    QPoint beyond = widget.mapFromScene(QPointF(200, 0));
    beyond.setY(header_y);
    QTest::mousePress(widget.viewport(), Qt::LeftButton, Qt::NoModifier, beyond);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 59);
    QTest::mouseRelease(widget.viewport(), Qt::LeftButton, Qt::NoModifier, beyond);
    EXPECT_EQ(document.current_time(), 59);

    // A right press in the header starts no drag, but its release still picks the frame.
    QPoint at_20 = widget.mapFromScene(QPointF(20, 0));
    at_20.setY(header_y);
    QTest::mousePress(widget.viewport(), Qt::RightButton, Qt::NoModifier, at_20);
    QTest::mouseRelease(widget.viewport(), Qt::RightButton, Qt::NoModifier, at_20);
    EXPECT_EQ(clicked.last()[0].toInt(), 20);
}

TEST_F(Timeline, ZoomStopsAtTheMinimumAndWheelScrollsRows)
{
    double minimum = widget.min_scale();
    EXPECT_DOUBLE_EQ(widget.transform().m11(), minimum);
    EXPECT_GE(widget.label_step() * minimum, 32 - 1e-9);

    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QPointF pos(100, 100);
        QWheelEvent event(pos, widget.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget.viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(widget.transform().m11(), minimum * 1.25);
    wheel(-120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(widget.transform().m11(), minimum);
    wheel(-120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(widget.transform().m11(), minimum);

    QSignalSpy scrolled(&widget, &TimelineWidget::scrolled);
    wheel(120, Qt::NoModifier);
    wheel(-120, Qt::NoModifier);
    ASSERT_EQ(scrolled.size(), 2);
    EXPECT_EQ(scrolled[0][0].toInt(), widget.verticalScrollBar()->value() / widget.row_height());
    EXPECT_EQ(scrolled[1][0].toInt(), scrolled[0][0].toInt() + 2);
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(scrolled.size(), 2);
}

TEST(TimelineEmpty, RangeIsOneLabelStepWithoutComposition)
{
    TimelineWidget widget;
    widget.resize(300, 200);
    EXPECT_EQ(widget.expected_scene_rect().width(), widget.label_step());
    EXPECT_EQ(widget.expected_scene_rect().left(), 0);
    EXPECT_EQ(widget.highlighted_time(), -1);
}

} // namespace
