/*
 * Asks for a new pixel size and applies it to a composition through undo commands. While the
 * aspect lock is on, the two spin boxes follow each other through Private::ratio. On acceptance
 * resize_composition either changes just the size, or first moves the shapes into a new layer and
 * scales that layer. In the second case a macro guard spans all the commands.
 */
#include "editor/gui/dialogs/resize_dialog.hpp"

#include <QEvent>

#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/property_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/gui/dialogs/retranslate_form.hpp"
#include "ui_resize_dialog.h"

namespace kelvane::gui {

class ResizeDialog::Private
{
public:
    void apply_size(model::Composition* comp) const
    {
        // Properties and values are matched by position, width first.
        comp->push_command(new command::SetMultipleProperties(
            tr("Resize Document"), true, {&comp->width, &comp->height},
            {QVariant(ui.spin_width->value()), QVariant(ui.spin_height->value())}));
    }

    /// The factor from old to typed; a size the composition refuses (0) keeps its side as it is.
    static double factor(int new_size, int old_size)
    {
        // A factor of 1 also avoids dividing by an old size of 0. Otherwise the cast keeps the
        // fraction: 1920 to 960 gives 0.5, where integer division would give 0.
        if ( old_size == 0 || new_size <= 0 )
            return 1;
        return double(new_size) / old_size;
    }

    // Private is not a QObject and has no tr of its own; the context must stay the dialog's class
    // name for translations to be found.
    static QString tr(const char* text)
    {
        return QCoreApplication::translate("kelvane::gui::ResizeDialog", text);
    }

    Ui::ResizeDialog ui;
    double ratio = 1;
};

ResizeDialog::ResizeDialog(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    connect(d->ui.spin_height, &QSpinBox::valueChanged, this, &ResizeDialog::height_changed);
    connect(d->ui.spin_width, &QSpinBox::valueChanged, this, &ResizeDialog::width_changed);
    connect(d->ui.check_aspect, &QPushButton::clicked, this, &ResizeDialog::lock_changed);
}

ResizeDialog::~ResizeDialog() = default;

void ResizeDialog::width_changed(int width)
{
    if ( !d->ui.check_aspect->isChecked() )
        return;
    // Without the blocker the height would write back to the width. With a ratio of 2, typing 301
    // gives a height of 150 (150.5 cut off), and height_changed would then turn the 301 into 300.
    QSignalBlocker block(d->ui.spin_height);
    d->ui.spin_height->setValue(int(width / d->ratio));
}

void ResizeDialog::height_changed(int height)
{
    if ( !d->ui.check_aspect->isChecked() )
        return;
    QSignalBlocker block(d->ui.spin_width);
    d->ui.spin_width->setValue(int(height * d->ratio));
}

void ResizeDialog::lock_changed(bool checked)
{
    d->ui.check_aspect->setIcon(QIcon::fromTheme(checked ? "lock" : "unlock"));
    // Locking again keeps the typed width and recomputes the height from the composition's ratio,
    // not from the sizes typed while unlocked.
    if ( checked )
    {
        QSignalBlocker block(d->ui.spin_height);
        d->ui.spin_height->setValue(int(d->ui.spin_width->value() / d->ratio));
    }
}

void ResizeDialog::resize_composition(model::Composition* comp)
{
    model::Document* document = comp->document();
    const int old_width = comp->width.get();
    const int old_height = comp->height.get();
    d->ui.spin_width->setValue(old_width);
    d->ui.spin_height->setValue(old_height);
    d->ratio = double(old_width) / old_height;
    d->ui.check_aspect->setChecked(true);

    if ( exec() == QDialog::Rejected )
        return;

    // With no scaling asked for, or no shapes to scale, one command does it all and no layer is
    // made.
    if ( !d->ui.check_scale_layers->isChecked() || comp->shapes.size() == 0 )
    {
        d->apply_size(comp);
        return;
    }

    command::UndoMacroGuard guard(Private::tr("Resize Document"), document);

    auto new_layer = std::make_unique<model::Layer>(document);
    // The raw pointer stays usable after the unique_ptr is moved into the command.
    model::Layer* layer = new_layer.get();
    document->set_best_name(layer, Private::tr("Resize"));
    comp->push_command(new command::AddObject<model::ShapeElement>(
        &comp->shapes, std::move(new_layer), comp->shapes.size()));

    // The layer was added last, so the shapes to move are those in front of it. Taking index 0 and
    // appending keeps their order: [A, B, layer] becomes [B, layer] with {A}, then [layer] with
    // {A, B}. The loop ends because each move takes effect as it is pushed.
    while ( comp->shapes[0] != layer )
    {
        comp->push_command(new command::MoveObject<model::ShapeElement>(
            comp->shapes[0], &comp->shapes, &layer->shapes, layer->shapes.size()));
    }

    double x = Private::factor(d->ui.spin_width->value(), old_width);
    double y = Private::factor(d->ui.spin_height->value(), old_height);
    // The smaller factor makes the artwork fit both ways: 0.5 and 1 become 0.5 for both axes.
    if ( d->ui.check_layer_ratio->isChecked() )
        x = y = std::min(x, y);
    layer->transform->scale.set_undoable(QVariant::fromValue(QVector2D(float(x), float(y))), true);

    // The end first: a start is refused unless it lies before the current end.
    layer->animation->last_frame.set(comp->animation->last_frame.get());
    layer->animation->first_frame.set(comp->animation->first_frame.get());

    // Must stay inside the guard's lifetime, so that one undo reverts the size along with the
    // layer.
    d->apply_size(comp);
}

void ResizeDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    retranslate_form(event, d->ui, this);
}

} // namespace kelvane::gui
