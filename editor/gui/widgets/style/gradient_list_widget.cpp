/*
 * Lists the document's gradient colours and links them to fills and strokes as linear, radial or
 * conical gradients. Clicking a type button runs set_gradient or remove_gradient on the targets of
 * its side, grouped in an undo macro, and the selected signal reports the gradient for that side.
 * The current row supplies the colours, and the buttons are checked from the current fill and
 * stroke when the row or that pair changes. The target lists decide what is edited, the current
 * pair only what is shown, and a change of document clears both.
 */
#include "editor/gui/widgets/style/gradient_list_widget.hpp"
#include "ui_gradient_list_widget.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "compat/color_widgets/gradient_delegate.hpp"
#include "compat/color_widgets/gradient_list_model.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/property_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "editor/gui/item_models/gradient_list_model.hpp"
#include "editor/gui/widgets/style/styler_targets.hpp"

namespace kelvane::gui {

namespace {

// Null for a styler without a brush style and also for one whose style is not a gradient, so
// callers can treat both cases as having no gradient.
model::Gradient* gradient_of(model::Styler* styler)
{
    return styler ? qobject_cast<model::Gradient*>(styler->use.get()) : nullptr;
}

// Passes null through, so it can be chained after gradient_of without a check in between.
model::GradientColors* colors_of(model::Gradient* gradient)
{
    return gradient ? gradient->colors.get() : nullptr;
}

bool empty_box(const QRectF& box)
{
    // Both sides have to be zero: the box of a horizontal line, say 50 by 0, still has an extent a
    // gradient can span and does not count as empty.
    return box.width() == 0 && box.height() == 0;
}

} // namespace

class GradientListWidget::Private
{
public:
    // Handles a click on one of the three type buttons of a side. The clicked signal comes after
    // the button has changed state, so checked is the new state: true applies the type, false
    // means the active type was clicked again and takes the gradient off.
    struct TypeButtonSlot
    {
        QToolButton* other1;
        QToolButton* other2;
        GradientListWidget* widget;
        int type;
        bool secondary;

        void operator()(bool checked) const
        {
            if ( checked )
            {
                // setChecked emits toggled but not clicked, so unchecking the siblings does not
                // run their handlers, which would remove the gradient.
                other1->setChecked(false);
                other2->setChecked(false);
                widget->d->set_gradient(secondary, model::Gradient::GradientType(type));
            }
            else
            {
                widget->d->remove_gradient(secondary);
            }
        }
    };

    Ui_GradientListWidget ui;
    item_models::GradientListModel model;
    QPointer<model::Document> document;
    // May be null; colours then fall back to white and black, the preset dialog to this widget as
    // its parent, and the gradient box to an empty rectangle.
    SelectionManager* window = nullptr;
    // Guarded: stylers deleted while listed here are dropped, never touched.
    std::vector<QPointer<model::Fill>> fills;
    std::vector<QPointer<model::Stroke>> strokes;
    QPointer<model::Fill> current_fill;
    QPointer<model::Stroke> current_stroke;
    color_widgets::GradientDelegate delegate;
    color_widgets::GradientListModel presets;
    GradientListWidget* parent = nullptr;

    std::vector<QToolButton*> type_buttons() const
    {
        return {ui.btn_fill_linear,   ui.btn_fill_radial,   ui.btn_fill_conical,
                ui.btn_stroke_linear, ui.btn_stroke_radial, ui.btn_stroke_conical};
    }

    void uncheck_buttons()
    {
        for ( QToolButton* button : type_buttons() )
            button->setChecked(false);
    }

    // Only ever checks a button; callers clear all six first, so that one side never shows two
    // types.
    void check_type_button(bool secondary, model::Gradient* gradient)
    {
        if ( !gradient )
            return;
        switch ( gradient->type.get() )
        {
            case model::Gradient::Linear:
                (secondary ? ui.btn_stroke_linear : ui.btn_fill_linear)->setChecked(true);
                break;
            case model::Gradient::Radial:
                (secondary ? ui.btn_stroke_radial : ui.btn_fill_radial)->setChecked(true);
                break;
            case model::Gradient::Conical:
                (secondary ? ui.btn_stroke_conical : ui.btn_fill_conical)->setChecked(true);
                break;
        }
    }

    // The view's row is used directly as an index into the document's gradient colours, so the
    // model must list them in the same order. The result is null without a document, without a
    // current row, or when the row lies past the end of the list.
    model::GradientColors* current() const
    {
        if ( !document )
            return nullptr;
        QModelIndex index = ui.list_view->currentIndex();
        if ( !index.isValid() )
            return nullptr;
        auto& values = document->assets()->gradient_colors()->values;
        return index.row() < values.size() ? values[index.row()] : nullptr;
    }

    void make_current(model::GradientColors* colors)
    {
        ui.list_view->setCurrentIndex(model.gradient_to_index(colors));
    }

    void build_presets()
    {
        // Splits the enum key at each capital that follows another word character: WarmFlame
        // matches at "mF" and becomes "Warm Flame".
        static const QRegularExpression nocamel("(\\w)([A-Z])");
        QMetaEnum meta = QGradient::staticMetaObject.enumerator(
            QGradient::staticMetaObject.indexOfEnumerator("Preset"));
        for ( int i = 0; i < meta.keyCount(); i++ )
        {
            int value = meta.value(i);
            // NumPresets is the enum's count entry, not a gradient that could be built.
            if ( value == QGradient::NumPresets )
                continue;
            QString name = QString::fromLatin1(meta.key(i));
            name.replace(nocamel, "\\1 \\2");
            presets.setGradient(name, QGradient(QGradient::Preset(value)).stops());
        }
    }

    void add_gradient(const QGradientStops& stops, const QString& name)
    {
        if ( !document )
            return;
        auto colors = std::make_unique<model::GradientColors>(document);
        colors->colors.set(stops);
        colors->name.set(name);
        // Taken before the move, which leaves colors null; the raw pointer is still needed to
        // select the new row once the command has added it.
        model::GradientColors* raw = colors.get();
        document->push_command(new command::AddObject<model::GradientColors>(
            &document->assets()->gradient_colors()->values, std::move(colors)));
        // The new colours are not used by any target yet, so no type button applies to them.
        uncheck_buttons();
        make_current(raw);
    }

    void add_gradient()
    {
        QColor first = window ? window->current_color() : QColor(Qt::white);
        QColor second = window ? window->secondary_color() : QColor(Qt::black);
        add_gradient({{0, first}, {1, second}}, GradientListWidget::tr("Gradient"));
    }

    void from_preset()
    {
        QDialog dialog(window ? window->as_widget() : parent);
        dialog.setWindowTitle(GradientListWidget::tr("Gradient Presets"));
        dialog.setWindowIcon(QIcon::fromTheme("color-gradient"));
        auto layout = new QVBoxLayout(&dialog);
        auto combo = new QComboBox(&dialog);
        combo->setModel(&presets);
        combo->setEditable(true);
        // The combo is editable so that a name can be typed to find a preset; without this policy,
        // typed text could be inserted into the shared presets model.
        combo->setInsertPolicy(QComboBox::NoInsert);
        layout->addWidget(combo);
        auto buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if ( dialog.exec() == QDialog::Accepted && combo->currentIndex() != -1 )
            add_gradient(presets.gradientStops(combo->currentIndex()),
                         presets.nameFromIndex(combo->currentIndex()));
    }

    // Works on the current row or, if there is none, on the last entry of the list. Links are
    // cleared before the colours are removed, so undoing the macro in reverse brings the colours
    // back before the gradients point at them again.
    void remove_colors()
    {
        if ( !document )
            return;
        auto& values = document->assets()->gradient_colors()->values;
        model::GradientColors* colors = current();
        if ( !colors )
        {
            if ( values.size() == 0 )
                return;
            colors = values[values.size() - 1];
        }

        // Gradients would keep pointing at colours that are no longer in the document: the user
        // confirms, and the gradients let go of them in the same step.
        std::vector<model::ReferencePropertyBase*> users(colors->users().begin(),
                                                         colors->users().end());
        if ( !users.empty() )
        {
            // The question runs its own event loop, during which the colours or the document can
            // go away, so both are checked again after the answer.
            QPointer<model::GradientColors> guard(colors);
            auto answer = QMessageBox::question(
                parent, GradientListWidget::tr("Remove Gradient"),
                GradientListWidget::tr("%1 is used by %n gradient(s). Remove it anyway?", nullptr,
                                       int(users.size()))
                    .arg(colors->object_name()));
            if ( answer != QMessageBox::Yes || !guard || !document )
                return;
            // Read again, since gradients may have been linked or unlinked while the question was
            // open. The loop below needs a copy because clearing a reference changes the colours'
            // own set of users.
            users.assign(guard->users().begin(), guard->users().end());
        }

        // The last argument is true only when there are links to clear as well; with no users the
        // removal is a single command and needs no grouping.
        command::UndoMacroGuard macro(QObject::tr("Remove %1").arg(colors->object_name()), document,
                                      !users.empty());
        for ( model::ReferencePropertyBase* user : users )
            user->set_undoable(QVariant::fromValue<model::GradientColors*>(nullptr));
        document->push_command(new command::RemoveObject<model::GradientColors>(colors, &values));
    }

    std::vector<model::Styler*> targets(bool secondary) const
    {
        return secondary ? live_stylers(strokes) : live_stylers(fills);
    }

    // Clears the brush style of each unlocked target on one side, whatever kind of style it is,
    // and then drops gradients that nothing uses any more. Listeners are told once, after the
    // loop, with a null gradient.
    void remove_gradient(bool secondary)
    {
        std::vector<model::Styler*> stylers = targets(secondary);
        if ( stylers.empty() || !document )
            return;
        command::UndoMacroGuard macro(GradientListWidget::tr("Remove Gradient"), document);
        for ( model::Styler* styler : stylers )
        {
            if ( styler->docnode_locked_recursive() )
                continue;
            // Must be read before use is cleared, as gradient_of returns null afterwards. If two
            // fills share a gradient, it is still in use after the first pass, and only the second
            // pass can remove it.
            model::Gradient* gradient = gradient_of(styler);
            styler->use.set_undoable(QVariant::fromValue<model::BrushStyle*>(nullptr));
            if ( gradient )
                gradient->remove_if_unused(false);
        }
        emit parent->selected(nullptr, secondary);
    }

    // Picks the area a new gradient will span: the current shape's own box, then the box of its
    // container, then the full composition. With none of these the rectangle is empty at the
    // origin, and all points of the gradient end up at 0,0.
    QRectF gradient_box() const
    {
        QRectF box;
        model::ShapeElement* shape = window ? window->current_shape() : nullptr;
        if ( shape )
        {
            box = shape->local_bounding_rect(shape->time());
            // A shape without area of its own: the list new shapes would go to.
            if ( empty_box(box) )
                if ( auto container = window->current_shape_container() )
                    box = container->bounding_rect(shape->time());
        }
        if ( !shape || empty_box(box) )
        {
            model::Composition* composition = window ? window->current_composition() : nullptr;
            box = composition ? QRectF(0, 0, composition->width.get(), composition->height.get())
                              : QRectF();
        }
        return box;
    }

    void set_gradient(bool secondary, model::Gradient::GradientType type)
    {
        std::vector<model::Styler*> stylers = targets(secondary);
        if ( stylers.empty() || !document )
            return;

        // A gradient needs colours: with no current row the last entry is taken, and an empty list
        // first gets a new one. This happens before the macro below opens, so an entry added here
        // is an undo step of its own.
        if ( !current() )
        {
            auto& values = document->assets()->gradient_colors()->values;
            if ( values.size() == 0 )
                add_gradient();
            else
                make_current(values[values.size() - 1]);
        }
        model::GradientColors* colors = current();

        command::UndoMacroGuard macro(GradientListWidget::tr("Set %1 Gradient")
                                          .arg(model::Gradient::gradient_type_name(type)),
                                      document);

        QRectF box = gradient_box();
        double cy = box.y() + box.height() / 2;
        auto gradient = std::make_unique<model::Gradient>(document);
        gradient->colors.set(colors);
        gradient->type.set(type);
        // Linear gradients run from the left edge to the right edge, the others from the centre to
        // the right edge, both at mid height. For a box at 10,20 of 100 by 40, cy is 40: linear
        // goes from 10,40 to 110,40, radial and conical from 60,40 to 110,40.
        QPointF start = type == model::Gradient::Linear ? QPointF(box.x(), cy)
                                                        : QPointF(box.x() + box.width() / 2, cy);
        gradient->start_point.set(start);
        gradient->highlight.set(start);
        gradient->end_point.set(QPointF(box.x() + box.width(), cy));
        model::Gradient* made = gradient.get();
        // Pushed before the loop, so the gradient is already part of the document when targets
        // start to link to it.
        document->push_command(new command::AddObject<model::Gradient>(
            &document->assets()->gradients()->values, std::move(gradient)));

        for ( model::Styler* styler : stylers )
        {
            if ( styler->docnode_locked_recursive() )
                continue;
            // A target that already has a gradient keeps that object and its points; only type and
            // colours are replaced. Other stylers that use the same gradient change along with it.
            if ( model::Gradient* existing = gradient_of(styler) )
            {
                document->push_command(new command::SetPropertyValue(
                    &existing->type, existing->type.value(), QVariant::fromValue(type), true));
                document->push_command(
                    new command::SetPropertyValue(&existing->colors, existing->colors.value(),
                                                  QVariant::fromValue(colors), true));
                emit parent->selected(existing, secondary);
            }
            else
            {
                styler->use.set_undoable(QVariant::fromValue<model::BrushStyle*>(made));
            }
        }

        // A gradient no target took is removed again; it must not become the linked brush.
        if ( !made->remove_if_unused(false) )
            emit parent->selected(made, secondary);
    }

    // Checks the type of the current fill and stroke only where they use the colours of the
    // current row. With a linear fill on the current row's colours and a radial stroke on other
    // colours, just the linear fill button is checked.
    void buttons_from_targets()
    {
        model::Gradient* f = gradient_of(current_fill);
        model::Gradient* s = gradient_of(current_stroke);
        model::GradientColors* fc = colors_of(f);
        model::GradientColors* sc = colors_of(s);
        uncheck_buttons();
        if ( (f && !fc && !sc) || (!f && !sc) )
            return;
        model::GradientColors* shown = current();
        if ( shown == fc )
            check_type_button(false, f);
        if ( shown == sc )
            check_type_button(true, s);
    }
};

GradientListWidget::GradientListWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    // Set before any handler is connected, because Private emits selected through this pointer and
    // uses it as a dialog parent.
    d->parent = this;
    qRegisterMetaType<model::Gradient*>();
    d->ui.setupUi(this);
    d->ui.list_view->setModel(&d->model);
    d->ui.list_view->horizontalHeader()->setSectionResizeMode(
        item_models::GradientListModel::ColumnUsers, QHeaderView::ResizeToContents);
    d->ui.list_view->setItemDelegateForColumn(item_models::GradientListModel::ColumnGradient,
                                              &d->delegate);
    connect(d->ui.list_view, &QTableView::clicked, this,
            &GradientListWidget::change_current_gradient);
    connect(d->ui.list_view, &QTableView::entered, this,
            &GradientListWidget::change_current_gradient);

    d->build_presets();
    d->presets.setEditMode(color_widgets::GradientListModel::ItemEditMode(1));
    connect(d->ui.btn_preset, &QToolButton::clicked, this, [this] { d->from_preset(); });
    connect(d->ui.btn_new, &QToolButton::clicked, this, [this] { d->add_gradient(); });
    connect(d->ui.btn_remove, &QToolButton::clicked, this, [this] { d->remove_colors(); });

    using Type = model::Gradient::GradientType;
    // Wires one side: each button's handler gets the other two buttons as siblings, which makes
    // the three exclusive while still allowing none to be checked.
    auto row = [this](QToolButton* a, QToolButton* b, QToolButton* c, bool secondary) {
        connect(a, &QToolButton::clicked, this,
                Private::TypeButtonSlot{b, c, this, int(Type::Linear), secondary});
        connect(b, &QToolButton::clicked, this,
                Private::TypeButtonSlot{a, c, this, int(Type::Radial), secondary});
        connect(c, &QToolButton::clicked, this,
                Private::TypeButtonSlot{a, b, this, int(Type::Conical), secondary});
    };
    row(d->ui.btn_fill_linear, d->ui.btn_fill_radial, d->ui.btn_fill_conical, false);
    row(d->ui.btn_stroke_linear, d->ui.btn_stroke_radial, d->ui.btn_stroke_conical, true);
}

GradientListWidget::~GradientListWidget() = default;

void GradientListWidget::set_document(model::Document* document)
{
    d->document = document;
    // The targets belong to the previous document, so they are dropped here; set_targets and
    // set_current have to be called again before the type buttons can act on the new one.
    d->fills.clear();
    d->strokes.clear();
    d->current_fill = nullptr;
    d->current_stroke = nullptr;
    d->uncheck_buttons();
    d->model.set_defs(document ? document->assets() : nullptr);
}

void GradientListWidget::set_window(SelectionManager* window)
{
    d->window = window;
}

void GradientListWidget::set_targets(const std::vector<model::Fill*>& fills,
                                     const std::vector<model::Stroke*>& strokes)
{
    d->fills.assign(fills.begin(), fills.end());
    d->strokes.assign(strokes.begin(), strokes.end());
    // A side without targets cannot be clicked. The checked state is left alone here and follows
    // from set_current.
    for ( auto button : {d->ui.btn_fill_linear, d->ui.btn_fill_radial, d->ui.btn_fill_conical} )
        button->setEnabled(!fills.empty());
    for ( auto button :
          {d->ui.btn_stroke_linear, d->ui.btn_stroke_radial, d->ui.btn_stroke_conical} )
        button->setEnabled(!strokes.empty());
}

// Selects the row that matches the current pair, with the fill taking precedence: the stroke's
// colours are used only if the fill has no gradient or its gradient has no colours. With the fill
// on colours A and the stroke on colours B, row A becomes current and only the fill's button is
// checked; the stroke's is checked too when both use A.
void GradientListWidget::set_current(model::Fill* fill, model::Stroke* stroke)
{
    d->current_fill = fill;
    d->current_stroke = stroke;
    model::Gradient* f = gradient_of(fill);
    model::Gradient* s = gradient_of(stroke);
    model::GradientColors* fc = colors_of(f);
    model::GradientColors* sc = colors_of(s);
    d->uncheck_buttons();

    if ( f )
    {
        if ( !fc && !sc )
            return;
        if ( fc )
        {
            d->make_current(fc);
            d->check_type_button(false, f);
            if ( fc == sc )
                d->check_type_button(true, s);
        }
        else
        {
            d->make_current(sc);
            d->check_type_button(true, s);
        }
    }
    else if ( s && sc )
    {
        d->make_current(sc);
        d->check_type_button(true, s);
    }
}

void GradientListWidget::change_current_gradient()
{
    // Without a current row, current() returns null, which would compare equal to the missing
    // colours of a gradient in buttons_from_targets, so that case just clears the buttons.
    if ( d->current() )
        d->buttons_from_targets();
    else
        d->uncheck_buttons();
}

void GradientListWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslateUi(this);
}

} // namespace kelvane::gui
