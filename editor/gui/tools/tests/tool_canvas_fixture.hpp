#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <QUndoStack>
#include <gtest/gtest.h>

#include "editor/app/settings/setting.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/gui/graphics/canvas.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/move_handle.hpp"
#include "editor/gui/graphics/tests/support/model_builders.hpp"
#include "editor/gui/graphics/tests/support/test_selection_manager.hpp"
#include "editor/gui/graphics/tests/support/view_input.hpp"
#include "editor/gui/tools/registry.hpp"
#include "editor/gui/tools/shape_tool_widget.hpp"
#include "tests/support/fresh_settings.hpp"

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kelvane::gui::tools::test {

/// The "tools" settings group with the program's declared star defaults, registered once
/// per process; the shape choices are declared by the panels themselves.
/// Registers the tools group once and, for every case after the first, brings its values
/// back to their defaults, so that one case's tool choices never reach the next.
inline void register_tool_settings()
{
    static bool done = false;
    if ( done )
    {
        kelvane::test_settings::reset_group("tools");
        // The tools outlive the cases: their option panels read the settings again, as
        // they do whenever they are shown.
        for ( const auto& [group, tools] : Registry::instance() )
            for ( const auto& [priority, tool] : tools )
            {
                QWidget* widget = tool->get_settings_widget();
                if ( !widget )
                    continue;
                QList<ShapeToolWidget*> panels = widget->findChildren<ShapeToolWidget*>();
                if ( auto* own = qobject_cast<ShapeToolWidget*>(widget) )
                    panels.push_back(own);
                for ( ShapeToolWidget* panel : panels )
                {
                    QShowEvent shown;
                    QCoreApplication::sendEvent(panel, &shown);
                }
            }
        return;
    }
    done = true;
    auto hidden = [](const char* slug, QVariant value) {
        return app::settings::Setting(slug, {}, {}, app::settings::Setting::Internal,
                                      std::move(value));
    };
    app::settings::Settings::instance().add_group(
        "tools", "Tools", "tools",
        {hidden("star_type", 1), hidden("star_ratio", 0.5), hidden("star_points", 5)});
}

/**
 * A real canvas at zoom 1 (scene and view coordinates agree) over the test document's
 * 400 x 400 composition, with a tool of the registry active and the window's selection kept
 * in step with the scene's.
 */
class ToolCanvasFixture : public testing::Test
{
protected:
    ToolCanvasFixture()
    {
        register_tool_settings();
        doc = manager.document();
        comp = manager.composition;
        comp->width.set(400);
        comp->height.set(400);
        scene.set_document(doc);
        scene.set_composition(comp);
        QObject::connect(&scene, &graphics::DocumentScene::node_user_selected, &scene,
                         [this](const auto& selected, const auto& deselected) {
                             manager.update_selection(selected, deselected);
                         });
        canvas.setScene(&scene);
        canvas.set_tool_target(&manager);
        canvas.resize(600, 600);
        canvas.show();
        canvas.set_zoom_anchor(1, QPointF(0, 0));
    }

    /// Makes the registered tool of that id the active one, as the window's switch does.
    Tool* use_tool(const QString& id)
    {
        Tool* tool = Registry::instance().tool(id);
        EXPECT_NE(tool, nullptr) << id.toStdString();
        if ( tool )
            activate(tool);
        return tool;
    }

    void activate(Tool* tool)
    {
        scene.set_active_tool(tool);
        canvas.set_active_tool(tool);
    }

    /// A visible handle with a role somewhere below an editor item, away from a given point.
    static graphics::MoveHandle* find_handle(QGraphicsItem* editor,
                                             const QPointF& not_at = QPointF(-1e9, -1e9))
    {
        std::vector<QGraphicsItem*> pending{editor};
        while ( !pending.empty() )
        {
            QGraphicsItem* item = pending.back();
            pending.pop_back();
            if ( !item )
                continue;
            auto handle = dynamic_cast<graphics::MoveHandle*>(item);
            if ( handle && handle->isVisible() && handle->role() != 0 &&
                 handle->scenePos() != not_at )
                return handle;
            for ( QGraphicsItem* child : item->childItems() )
                pending.push_back(child);
        }
        return nullptr;
    }

    /// A rectangle put into a shape list directly, spanning box.
    model::Rect* rect(model::ObjectListProperty<model::ShapeElement>& list, const char* name,
                      const QRectF& box)
    {
        auto shape = graphics::test::add_named<model::Rect>(doc, list, name);
        shape->position.set(box.center());
        shape->size.set(box.size());
        return shape;
    }

    QPoint at(const QPointF& scene_point) const
    {
        return graphics::test::view_point(&canvas, scene_point);
    }

    void drag(std::vector<QPointF> points, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::MouseButton button = Qt::LeftButton)
    {
        std::vector<QPoint> view_points;
        for ( const QPointF& p : points )
            view_points.push_back(at(p));
        graphics::test::mouse_drag(&canvas, view_points, button, modifiers);
    }

    void key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(&canvas, &event);
    }

    QUndoStack& undo() const { return doc->undo_stack(); }

    QString last_undo_text() const
    {
        return undo().index() > 0 ? undo().text(undo().index() - 1) : QString();
    }

    graphics::test::TestSelectionManager manager;
    model::Document* doc = nullptr;
    model::Composition* comp = nullptr;
    graphics::DocumentScene scene;
    Canvas canvas;
};

} // namespace kelvane::gui::tools::test
