#pragma once

#include <memory>

#include <QDialog>
#include <QWidget>

#include "editor/core/model/animation/keyframe_transition.hpp"

class QComboBox;
class QGroupBox;
class QLabel;

namespace kelvane::gui {

class KeyframeTransitionWidget;

/**
 * The easing curve editor above two preset boxes, one per side of the curve. The boxes
 * follow the curve; only a choice made by the user feeds back into it.
 */
class KeyframeEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KeyframeEditorWidget(QWidget* parent = nullptr);
    ~KeyframeEditorWidget() override;

    void set_target(model::KeyframeTransition* transition);

    KeyframeTransitionWidget* bezier_editor() const;
    QComboBox* combo_before() const;
    QComboBox* combo_after() const;

public slots:
    void preset_before(int index);
    void preset_after(int index);
    void update_before(kelvane::model::KeyframeTransition::Descriptive kind);
    void update_after(kelvane::model::KeyframeTransition::Descriptive kind);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Form;
    std::unique_ptr<Form> form;
};

/// Edits a copy of one transition; the caller applies the copy when the dialog is accepted.
class KeyframeEditorDialog : public QDialog
{
    Q_OBJECT

public:
    KeyframeEditorDialog(const model::KeyframeTransition& transition, QWidget* parent = nullptr);

    const model::KeyframeTransition& transition() const;
    KeyframeEditorWidget* editor() const;

private:
    model::KeyframeTransition copy;
    KeyframeEditorWidget* editor_widget = nullptr;
};

} // namespace kelvane::gui
