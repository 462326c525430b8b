/*
 * Edits a keyframe transition through two preset lists and a curve editor, and wraps that editor
 * in a dialog. Picking a preset writes to the target transition and repaints the curve, while
 * changes reported by the curve editor set the lists. The widget works directly on the transition
 * it is given; the dialog gives it a private copy, which the caller reads back after accepting.
 */
#include "keyframe_editor_widget.hpp"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "editor/app/application.hpp"
#include "keyframe_transition_widget.hpp"
#include "ui_keyframe_editor_widget.h"

namespace kelvane::gui {

namespace {

// The side carries its own leading slash: "/start" with "hold" gives
// images/keyframe/start/hold.svg. Without an application instance the icon is empty.
QIcon keyframe_icon(const QString& side, const char* name)
{
    auto app = app::ApplicationCore::instance();
    if ( !app )
        return {};
    return QIcon(
        app->data_file(QStringLiteral("images/keyframe%1/%2.svg").arg(side, QLatin1String(name))));
}

} // namespace

class KeyframeEditorWidget::Form : public Ui_KeyframeEditorWidget
{};

KeyframeEditorWidget::KeyframeEditorWidget(QWidget* parent)
    : QWidget(parent), form(std::make_unique<Form>())
{
    form->setupUi(this);
    // activated fires only when the user picks an entry, not on setCurrentIndex(). update_before()
    // and update_after() can therefore move the lists without writing a preset back to the target.
    connect(form->combo_before, &QComboBox::activated, this, &KeyframeEditorWidget::preset_before);
    connect(form->combo_after, &QComboBox::activated, this, &KeyframeEditorWidget::preset_after);

    struct Preset
    {
        const char* before;
        const char* after;
        const char* icon;
    };
    // Row order must match the values of Descriptive, because list indexes are cast to it and
    // back. Index 2 is "Ease In" before and "Ease Out" after. QT_TR_NOOP only marks the texts for
    // translation; tr() below translates them.
    const Preset presets[] = {
        {QT_TR_NOOP("Hold"), QT_TR_NOOP("Hold"), "hold"},
        {QT_TR_NOOP("Linear"), QT_TR_NOOP("Linear"), "linear"},
        {QT_TR_NOOP("Ease In"), QT_TR_NOOP("Ease Out"), "ease"},
        {QT_TR_NOOP("Fast"), QT_TR_NOOP("Fast"), "fast"},
        {QT_TR_NOOP("Anticipate"), QT_TR_NOOP("Overshoot"), "overshoot"},
        {QT_TR_NOOP("Custom"), QT_TR_NOOP("Custom"), "custom"},
    };
    for ( const Preset& preset : presets )
    {
        form->combo_before->addItem(keyframe_icon(QStringLiteral("/start"), preset.icon),
                                    tr(preset.before));
        form->combo_after->addItem(keyframe_icon(QStringLiteral("/finish"), preset.icon),
                                   tr(preset.after));
    }

    connect(form->bezier_editor, &KeyframeTransitionWidget::before_changed, this,
            &KeyframeEditorWidget::update_before);
    connect(form->bezier_editor, &KeyframeTransitionWidget::after_changed, this,
            &KeyframeEditorWidget::update_after);
}

KeyframeEditorWidget::~KeyframeEditorWidget() = default;

// Only the pointer is passed on, and presets write through it, so the transition must stay alive
// while it is the target.
void KeyframeEditorWidget::set_target(model::KeyframeTransition* transition)
{
    form->bezier_editor->set_target(transition);
}

KeyframeTransitionWidget* KeyframeEditorWidget::bezier_editor() const
{
    return form->bezier_editor;
}

QComboBox* KeyframeEditorWidget::combo_before() const
{
    return form->combo_before;
}

QComboBox* KeyframeEditorWidget::combo_after() const
{
    return form->combo_after;
}

void KeyframeEditorWidget::preset_before(int index)
{
    // Without a target the pick changes nothing. The transition is altered directly here, so the
    // curve has to be told to repaint.
    if ( auto target = form->bezier_editor->target() )
    {
        target->set_before_descriptive(model::KeyframeTransition::Descriptive(index));
        form->bezier_editor->update();
    }
}

void KeyframeEditorWidget::preset_after(int index)
{
    if ( auto target = form->bezier_editor->target() )
    {
        target->set_after_descriptive(model::KeyframeTransition::Descriptive(index));
        form->bezier_editor->update();
    }
}

void KeyframeEditorWidget::update_before(model::KeyframeTransition::Descriptive kind)
{
    form->combo_before->setCurrentIndex(int(kind));
}

void KeyframeEditorWidget::update_after(model::KeyframeTransition::Descriptive kind)
{
    form->combo_after->setCurrentIndex(int(kind));
}

void KeyframeEditorWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        form->retranslateUi(this);
}

// Edits go to the member copy, so the caller's transition is untouched whichever button closes the
// dialog.
KeyframeEditorDialog::KeyframeEditorDialog(const model::KeyframeTransition& transition,
                                           QWidget* parent)
    : QDialog(parent), copy(transition)
{
    auto layout = new QVBoxLayout(this);
    editor_widget = new KeyframeEditorWidget(this);
    editor_widget->set_target(&copy);
    layout->addWidget(editor_widget);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The reference points into the dialog and must be used or copied before the dialog is destroyed.
// The copy keeps its edits after a cancel too, so callers check the result of exec() first.
const model::KeyframeTransition& KeyframeEditorDialog::transition() const
{
    return copy;
}

KeyframeEditorWidget* KeyframeEditorDialog::editor() const
{
    return editor_widget;
}

} // namespace kelvane::gui
