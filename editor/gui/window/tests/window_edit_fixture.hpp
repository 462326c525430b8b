#pragma once

// A real window shared by the tests of a suite, with a fresh document for each test and the
// checks every editing command needs: its undo titles and undo back to the start.

#include <gtest/gtest.h>

#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "window_test_support.hpp"

namespace kelvane::test {

using namespace kelvane::gui;

using Nodes = std::vector<model::VisualNode*>;

class WindowEditFixture : public testing::Test
{
protected:
    static void SetUpTestSuite() { window = new KelvaneWindow(false, false); }
    static void TearDownTestSuite()
    {
        delete window;
        window = nullptr;
    }

    void SetUp() override
    {
        // A clean stack: a fresh document without the question about saving.
        window->document()->undo_stack().setClean();
        window->document_new();
        document = window->document();
        comp = window->current_composition();
        ASSERT_TRUE(comp);
        layer = qobject_cast<model::Layer*>(comp->shapes[0]);
        ASSERT_TRUE(layer);
        layer->name.set("layer");
        action("action_align_to_selection")->setChecked(true);
    }

    void TearDown() override { window->document()->undo_stack().setClean(); }

    template <class T>
    T* add(model::ShapeListProperty& list, const char* name)
    {
        auto node = std::make_unique<T>(document);
        node->name.set(QString::fromLatin1(name));
        return static_cast<T*>(list.insert(std::move(node)));
    }

    model::Rect* rect(model::ShapeListProperty& list, const char* name, QPointF centre, QSizeF size)
    {
        auto shape = add<model::Rect>(list, name);
        shape->position.set(centre);
        shape->size.set(size);
        return shape;
    }

    /// The shapes added so far are the start: no undo steps before the command.
    void start()
    {
        document->undo_stack().clear();
        before = test::snapshot(document);
    }

    QAction* action(const char* name)
    {
        QAction* found = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    void trigger(const char* name)
    {
        if ( QAction* found = action(name) )
            found->trigger();
    }

    QStringList titles() { return test::undo_titles(document); }

    /// Undoing every step gives the document back as it was at start().
    void expect_undo_restores()
    {
        QUndoStack& stack = document->undo_stack();
        while ( stack.canUndo() )
            stack.undo();
        EXPECT_EQ(test::snapshot(document), before);
    }

    void expect_no_step() { EXPECT_EQ(document->undo_stack().count(), 0); }

    /// A node's box in document coordinates.
    QRectF box(model::VisualNode* node)
    {
        model::FrameTime t = node->time();
        return node->transform_matrix(t).mapRect(node->local_bounding_rect(t));
    }

    static inline KelvaneWindow* window = nullptr;
    model::Document* document = nullptr;
    model::Composition* comp = nullptr;
    model::Layer* layer = nullptr;
    QByteArray before;
};

} // namespace kelvane::test
