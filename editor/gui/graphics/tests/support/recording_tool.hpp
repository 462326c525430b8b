#pragma once

#include <QStringList>

#include "editor/gui/graphics/tool.hpp"

namespace kelvane::gui::graphics::test {

/**
 * A tool that writes down every call it gets, as short lines ("press 1 10,20", "selected
 * Name"), and shows the editors of the nodes that enter the selection, as the editing tools
 * do. With forward set it hands mouse input on to the scene, so handles can be dragged.
 */
class RecordingTool : public tools::Tool
{
    Q_OBJECT

public:
    QString id() const override { return QStringLiteral("recording"); }
    QIcon icon() const override { return {}; }
    QString name() const override { return QStringLiteral("Recording"); }
    QKeySequence key_sequence() const override { return {}; }
    int group() const override { return 0; }
    QWidget* on_create_widget() override { return nullptr; }
    void mouse_press(const tools::MouseEvent& event) override;
    void mouse_move(const tools::MouseEvent& event) override;
    void mouse_release(const tools::MouseEvent& event) override;
    void mouse_double_click(const tools::MouseEvent& event) override;
    void paint(const tools::PaintEvent& event) override;
    void key_press(const tools::KeyEvent& event) override;
    void key_release(const tools::KeyEvent& event) override;
    QCursor cursor() override;
    void enable_event(const tools::Event& event) override;
    void disable_event(const tools::Event& event) override;
    void on_selected(graphics::DocumentScene* scene, model::VisualNode* node) override;
    void on_deselected(graphics::DocumentScene* scene, model::VisualNode* node) override;

    QStringList calls;
    bool forward = true;
    bool record_moves = true;
    bool show_editors = true;
    int paints = 0;
};

} // namespace kelvane::gui::graphics::test
