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

namespace kelvane::gui {

namespace {

QIcon keyframe_icon(const QString& side, const char* name)
{
    auto app = app::ApplicationCore::instance();
    if ( !app )
        return {};
    return QIcon(
        app->data_file(QStringLiteral("images/keyframe%1/%2.svg").arg(side, QLatin1String(name))));
}

} // namespace

class KeyframeEditorWidget::Form
{
public:
    void setup(KeyframeEditorWidget* widget)
    {
        if ( widget->objectName().isEmpty() )
            widget->setObjectName(QStringLiteral("kelvane__gui__KeyframeEditorWidget"));
        widget->resize(618, 447);

        auto layout = new QVBoxLayout(widget);
        layout->setObjectName(QStringLiteral("verticalLayout"));

        bezier_editor = new KeyframeTransitionWidget(widget);
        bezier_editor->setObjectName(QStringLiteral("bezier_editor"));
        bezier_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        bezier_editor->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(bezier_editor);

        group_box = new QGroupBox(widget);
        group_box->setObjectName(QStringLiteral("groupBox"));
        auto row = new QHBoxLayout(group_box);
        row->setObjectName(QStringLiteral("horizontalLayout"));
        label = new QLabel(group_box);
        label->setObjectName(QStringLiteral("label"));
        row->addWidget(label);
        combo_before = new QComboBox(group_box);
        combo_before->setObjectName(QStringLiteral("combo_before"));
        row->addWidget(combo_before);
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        label_2 = new QLabel(group_box);
        label_2->setObjectName(QStringLiteral("label_2"));
        row->addWidget(label_2);
        combo_after = new QComboBox(group_box);
        combo_after->setObjectName(QStringLiteral("combo_after"));
        row->addWidget(combo_after);
        layout->addWidget(group_box);

        retranslate();
        QObject::connect(combo_before, &QComboBox::activated, widget,
                         &KeyframeEditorWidget::preset_before);
        QObject::connect(combo_after, &QComboBox::activated, widget,
                         &KeyframeEditorWidget::preset_after);
    }

    void retranslate()
    {
        group_box->setTitle(KeyframeEditorWidget::tr("Presets"));
        label->setText(KeyframeEditorWidget::tr("Start"));
        label_2->setText(KeyframeEditorWidget::tr("Finish"));
    }

    KeyframeTransitionWidget* bezier_editor = nullptr;
    QGroupBox* group_box = nullptr;
    QLabel* label = nullptr;
    QComboBox* combo_before = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* combo_after = nullptr;
};

KeyframeEditorWidget::KeyframeEditorWidget(QWidget* parent)
    : QWidget(parent), form(std::make_unique<Form>())
{
    form->setup(this);

    struct Preset
    {
        const char* before;
        const char* after;
        const char* icon;
    };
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
        form->retranslate();
}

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

const model::KeyframeTransition& KeyframeEditorDialog::transition() const
{
    return copy;
}

KeyframeEditorWidget* KeyframeEditorDialog::editor() const
{
    return editor_widget;
}

} // namespace kelvane::gui
