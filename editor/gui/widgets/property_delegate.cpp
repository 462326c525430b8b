/*
 * Chooses, fills and reads an editor from three inputs: the value's type, the property's flags and
 * a handle to the property itself. Item views reach these steps through the Qt overrides, which
 * take the inputs from model roles, while editor_from_property and its companions take them
 * straight from a property. Creating, filling and reading each branch on the inputs separately, so
 * a new kind of value needs a branch in all three. Filling stores what the editor reads back as a
 * dynamic property on the editor, and a later read equal to it counts as no change. A status of 1,
 * 0 or -1 tells the writer what to do.
 */
#include "editor/gui/widgets/property_delegate.hpp"

#include <cmath>
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGradientStops>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QVector2D>

#include "compat/color_widgets/color_selector.hpp"
#include "compat/color_widgets/gradient_editor.hpp"
#include "editor/core/model/animation/animated_property.hpp"
#include "editor/core/model/property.hpp"
#include "editor/core/model/reference_property.hpp"
#include "editor/gui/widgets/enum_combo.hpp"
#include "editor/gui/widgets/smaller_spin_box.hpp"
#include "editor/gui/widgets/spin_2d.hpp"

namespace kelvane::gui::style {

namespace {

// The value the editor would give back right after it was filled: reading the same again
// means the user changed nothing.
constexpr char filled_value_key[] = "kv_property_delegate_filled";

// Beyond this many decimals a spin box shows noise of the float the value was stored in.
constexpr int max_decimals = 6;

// Looks the text up in the translation context of the colour delegate; without an entry there, Qt
// returns the text unchanged.
QString tr_delegate(const char* text)
{
    return QCoreApplication::translate("color_widgets::ColorDelegate", text);
}

// Whether the handle holds a property of this kind (possibly a null one).
template<class T>
bool handle_is(const QVariant& handle)
{
    // The type decides, not the pointer: a handle holding a null T* still passes, while an empty
    // variant does not.
    return handle.isValid() &&
           (handle.metaType() == QMetaType::fromType<T*>() || handle.canConvert<T*>());
}

// Null has two causes, a handle of another kind and a handle of this kind with a null pointer, so
// callers test the result even after handle_is succeeded.
template<class T>
T* handle_as(const QVariant& handle)
{
    return handle_is<T>(handle) ? handle.value<T*>() : nullptr;
}

bool is_reference(const QVariant& handle)
{
    return handle_is<model::ReferencePropertyBase>(handle);
}

// Registered enums get ids from QMetaType::User upwards and convert to int. A plain int converts
// too, but its built-in id is lower, so it stays out and gets a spin box.
bool is_enum(const QVariant& value)
{
    return value.metaType().id() >= QMetaType::User && value.canConvert<int>();
}

// QGradientStops is a list type without a built-in id, so it cannot be a case label in the
// switches below and is compared by meta type instead.
bool is_gradient_stops(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QGradientStops>();
}

// The fewest decimals, at least `at_least`, that show the value without rounding it.
int decimals_for(double value, int at_least)
{
    // NaN and infinity would fail the comparison in each round and end up with the maximum number
    // of decimals for nothing.
    if ( !std::isfinite(value) )
        return at_least;
    // The tolerance grows with the value, as the error of a float does. A float 0.1 reads as
    // 0.100000001 when widened, which is within 1e-7 of 0.1, so two decimals are enough for it.
    double tolerance = 1e-7 * std::max(1.0, std::abs(value));
    for ( int decimals = at_least; decimals < max_decimals; decimals++ )
    {
        // With 0.125 and at least 2 decimals, the first round gives 0.13, off by 0.005; the second
        // gives 0.125 exactly, so the answer is 3.
        double scale = std::pow(10.0, decimals);
        if ( std::abs(std::round(value * scale) / scale - value) <= tolerance )
            return decimals;
    }
    // Reached by values such as 1/3 that no shorter form matches, and by callers that already ask
    // for max_decimals or more, whose number is kept.
    return std::max(at_least, max_decimals);
}

// Both boxes get the same number of decimals, the larger need of the two. It has to be set before
// the value, because a spin box rounds what it is given to its current decimals. The count starts
// from what the first box shows now, so this function never lowers it.
void set_spin_2d(Spin2D* spin, double x, double y)
{
    int decimals = spin->spin_box_x()->decimals();
    decimals = std::max(decimals_for(x, decimals), decimals_for(y, decimals));
    spin->set_decimals(decimals);
    spin->set_value(x, y);
}

// Opens the combo's list shortly after the editor appears, so one click on a cell is enough to
// pick a value; the delay lets a double click on the cell finish first.
void combo_setup(QComboBox* combo)
{
    // The combo owns the timer, so closing the editor before the timeout also drops the pending
    // popup and the lambda never runs on a deleted combo.
    auto timer = new QTimer(combo);
    timer->setSingleShot(true);
    timer->setInterval(QApplication::doubleClickInterval() / 2);
    QObject::connect(timer, &QTimer::timeout, combo, [combo] {
        combo->setFocus(Qt::OtherFocusReason);
        combo->showPopup();
    });
    timer->start();
}

// Rebuilds the list from the nodes the property accepts at this moment, storing the node pointer
// as item data; read_editor returns that pointer, never the label.
void fill_reference_combo(QComboBox* combo, model::ReferencePropertyBase* property)
{
    model::DocumentNode* current = property->get_ref();
    combo->clear();
    for ( model::DocumentNode* node : property->valid_options() )
    {
        // A null option stands for no node. It is stored as a typed null pointer, so reading it
        // back gives a valid variant that can be compared and written, unlike an item without
        // data.
        if ( node )
            combo->addItem(node->instance_icon(), node->object_name(),
                           QVariant::fromValue(node));
        else
            combo->addItem(QString(), QVariant::fromValue<model::DocumentNode*>(nullptr));
        // The item was just appended, so its index is the count minus one. If no option equals the
        // current node, the combo stays on the first item, which Qt selects when an empty combo
        // gets its first entry.
        if ( node == current )
            combo->setCurrentIndex(combo->count() - 1);
    }
    combo_setup(combo);
}

// Fills the combo in one of two ways. A font family only selects the current font, as the font
// combo lists the fonts itself; other lists add each option with its text as label and its
// original variant as data.
void fill_option_combo(QComboBox* combo, model::OptionListPropertyBase* property)
{
    QVariant value = property->value();
    if ( property->option_flags() & model::OptionListPropertyBase::FontFamily )
    {
        // A font combo keeps its current font apart from its current item: set both.
        QString family = value.toString();
        if ( auto fonts = qobject_cast<QFontComboBox*>(combo) )
            fonts->setCurrentFont(QFont(family));
        else
            combo->setCurrentText(family);
        return;
    }

    bool accepts_other = property->option_flags() & model::OptionListPropertyBase::AnyValue;
    combo->setEditable(true);
    // The line edit still allows typing to find an option, but typed text must not become an item:
    // it would carry no data for read_editor to return.
    if ( !accepts_other )
        combo->setInsertPolicy(QComboBox::NoInsert);
    bool found = false;
    for ( const QVariant& option : property->value_options() )
    {
        combo->addItem(option.toString(), option);
        if ( option == value )
        {
            combo->setCurrentIndex(combo->count() - 1);
            found = true;
        }
    }
    // A current value outside the options gets an item of its own when the property takes any
    // value, so the combo shows it. Otherwise the combo stays on its first option, and the
    // read-back after filling records that option as the unchanged state.
    if ( !found && accepts_other )
    {
        combo->addItem(value.toString(), value);
        combo->setCurrentIndex(combo->count() - 1);
    }
}

// Builds the box for real numbers. The minimum and maximum come in the property's own unit and are
// scaled together with the display: a percent property limited to 0 and 1 gets a box from 0 to
// 100. An invalid bound leaves the default range of SmallerSpinBox on that side.
QDoubleSpinBox* real_editor(int flags, QWidget* parent, const QVariant& minimum,
                            const QVariant& maximum)
{
    auto box = new SmallerSpinBox(parent);
    double factor = 1;
    if ( flags & model::PropertyTraits::Percent )
    {
        box->setSuffix(tr_delegate("%"));
        // Zero is only the starting point: set_editor_data raises the decimals when the value
        // needs them.
        box->setDecimals(0);
        factor = 100;
    }
    // The unbounded ends stay as they are: scaling them would overflow.
    if ( minimum.isValid() )
    {
        double min = minimum.toDouble();
        box->setMinimum(min == std::numeric_limits<double>::lowest() ? min : min * factor);
    }
    if ( maximum.isValid() )
    {
        double max = maximum.toDouble();
        box->setMaximum(max == std::numeric_limits<double>::max() ? max : max * factor);
        if ( maximum == QVariant(1) )
            box->setSingleStep(0.1);
    }
    return box;
}

} // namespace

// Decides from the most specific hint to the least: handle, then flags, then value type. An option
// list may hold ordinary ints or strings, so testing the type first would give it a spin box or no
// editor. The widget comes back unfilled, and null means the kind is not handled here, leaving the
// choice of a fallback to the caller.
QWidget* PropertyDelegate::create_editor_from_variant(const QVariant& value, int flags,
                                                      QWidget* parent, const QVariant& handle,
                                                      const QVariant& minimum,
                                                      const QVariant& maximum) const
{
    if ( is_reference(handle) )
        return new QComboBox(parent);

    if ( flags & model::PropertyTraits::OptionList )
    {
        auto property = handle_as<model::OptionListPropertyBase>(handle);
        // A handle without a usable property falls through to the plain combo; read_editor and
        // fill_option_combo accept either widget for a font family.
        if ( property && (property->option_flags() & model::OptionListPropertyBase::FontFamily) )
            return new QFontComboBox(parent);
        return new QComboBox(parent);
    }

    if ( is_enum(value) )
        return new EnumCombo(parent);

    switch ( value.metaType().id() )
    {
        case QMetaType::Int:
            return new SmallerSpinBoxInt(parent);
        case QMetaType::Double:
        case QMetaType::Float:
            return real_editor(flags, parent, minimum, maximum);
        case QMetaType::QSizeF:
        case QMetaType::QVector2D:
            // Sizes and scales get the ratio lock button; the point below is created without it.
            return new Spin2D(true, parent);
        case QMetaType::QPointF:
            return new Spin2D(false, parent);
        default:
            break;
    }

    if ( is_gradient_stops(value) )
        return new color_widgets::GradientEditor(Qt::Horizontal, parent);

    // createEditor answers null with the colour delegate's editor, editor_from_property with a
    // line edit.
    return nullptr;
}

// Returns false only for a kind it does not know, so that the caller fills the editor itself. A
// known kind in an editor of another class still returns true: the failed cast leaves the widget
// as it is, and no starting value is recorded.
bool PropertyDelegate::set_editor_data(QWidget* editor, const QVariant& value, int flags,
                                       const QVariant& handle) const
{
    bool handled = true;
    if ( is_reference(handle) )
    {
        auto property = handle_as<model::ReferencePropertyBase>(handle);
        auto combo = qobject_cast<QComboBox*>(editor);
        if ( property && combo )
            fill_reference_combo(combo, property);
    }
    else if ( flags & model::PropertyTraits::OptionList )
    {
        auto property = handle_as<model::OptionListPropertyBase>(handle);
        auto combo = qobject_cast<QComboBox*>(editor);
        if ( property && combo )
            fill_option_combo(combo, property);
    }
    else if ( is_enum(value) )
    {
        if ( auto combo = qobject_cast<EnumCombo*>(editor) )
            combo->set_data_from_qvariant(value);
    }
    else if ( is_gradient_stops(value) )
    {
        if ( auto gradient = qobject_cast<color_widgets::GradientEditor*>(editor) )
            gradient->setStops(value.value<QGradientStops>());
    }
    else
    {
        switch ( value.metaType().id() )
        {
            case QMetaType::Int:
                if ( auto box = qobject_cast<QSpinBox*>(editor) )
                    box->setValue(value.toInt());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                if ( auto box = qobject_cast<QDoubleSpinBox*>(editor) )
                {
                    double shown = value.toDouble();
                    if ( flags & model::PropertyTraits::Percent )
                        shown *= 100;
                    // Decimals go first, since setValue rounds to them. A percent property of
                    // 0.125 is shown as 12.5, so a box with no decimals is raised to one before
                    // the value arrives.
                    box->setDecimals(decimals_for(shown, box->decimals()));
                    box->setValue(shown);
                }
                break;
            case QMetaType::QSizeF:
                if ( auto spin = qobject_cast<Spin2D*>(editor) )
                {
                    QSizeF size = value.toSizeF();
                    // This overload also sets both minimums to zero. The call after it sets the
                    // numbers again with enough decimals, as this one rounds to the decimals the
                    // boxes have now.
                    spin->set_value(size);
                    set_spin_2d(spin, size.width(), size.height());
                }
                break;
            case QMetaType::QPointF:
                if ( auto spin = qobject_cast<Spin2D*>(editor) )
                {
                    QPointF point = value.toPointF();
                    set_spin_2d(spin, point.x(), point.y());
                }
                break;
            case QMetaType::QVector2D:
                if ( auto spin = qobject_cast<Spin2D*>(editor) )
                {
                    QVector2D scale = value.value<QVector2D>();
                    // Switches the boxes to a percent suffix and back to zero decimals, from which
                    // set_spin_2d counts up. A scale of 0.5 by 0.125 becomes 50 and 12.5, so both
                    // boxes then show one decimal.
                    spin->set_value(scale);
                    set_spin_2d(spin, double(100 * scale.x()), double(100 * scale.y()));
                }
                break;
            default:
                handled = false;
                break;
        }
    }

    if ( handled )
    {
        // The reference is what the editor returns, not the value it was given, because the two
        // can differ. An int of 2000000 in a box that ends at 999999 reads back as 999999;
        // recording that number keeps an untouched editor from writing it over the original.
        int status = 0;
        QVariant filled = read_editor(editor, value, flags, handle, status);
        // Setting an invalid variant removes the dynamic property, so no reference from an earlier
        // fill is left behind.
        editor->setProperty(filled_value_key, status == 1 ? filled : QVariant());
    }
    return handled;
}

// Reads the editor and turns a result equal to the recorded one into status -1, which callers
// treat as nothing to write. Without a recorded value, whatever was read counts as a change.
QVariant PropertyDelegate::get_editor_data(QWidget* editor, const QVariant& value, int flags,
                                           const QVariant& handle, int& status) const
{
    QVariant result = read_editor(editor, value, flags, handle, status);
    if ( status == 1 )
    {
        QVariant filled = editor->property(filled_value_key);
        if ( filled.isValid() && filled == result )
        {
            status = -1;
            return {};
        }
    }
    return result;
}

// The raw read behind both the recorded value and the final one, so the two go through the same
// conversions and can be compared. Status 1 means the result can be written, 0 that the kind is
// unknown here and the caller has to read the widget, and -1 that the kind is known but the widget
// does not fit it.
QVariant PropertyDelegate::read_editor(QWidget* editor, const QVariant& value, int flags,
                                       const QVariant& handle, int& status) const
{
    status = 1;
    if ( is_enum(value) )
    {
        if ( auto combo = qobject_cast<QComboBox*>(editor) )
            return combo->currentData(Qt::UserRole);
        status = -1;
        return {};
    }

    if ( is_reference(handle) )
    {
        if ( auto combo = qobject_cast<QComboBox*>(editor) )
            return combo->currentData(Qt::UserRole);
        status = -1;
        return {};
    }

    if ( flags & model::PropertyTraits::OptionList )
    {
        auto property = handle_as<model::OptionListPropertyBase>(handle);
        auto combo = qobject_cast<QComboBox*>(editor);
        if ( !property || !combo )
        {
            status = -1;
            return {};
        }
        if ( property->option_flags() & model::OptionListPropertyBase::FontFamily )
        {
            if ( auto fonts = qobject_cast<QFontComboBox*>(editor) )
                return fonts->currentFont().family();
            return combo->currentText();
        }
        // Here the user may have typed something that is no item, so the text counts and not the
        // data of the current item.
        if ( property->option_flags() & model::OptionListPropertyBase::AnyValue )
            return combo->currentText();
        // The item data keeps the option's own type, where the label would turn a number into a
        // string.
        return combo->currentData(Qt::UserRole);
    }

    if ( is_gradient_stops(value) )
    {
        if ( auto gradient = qobject_cast<color_widgets::GradientEditor*>(editor) )
            return QVariant::fromValue(gradient->stops());
        status = -1;
        return {};
    }

    switch ( value.metaType().id() )
    {
        case QMetaType::Int:
            if ( auto box = qobject_cast<QSpinBox*>(editor) )
                return box->value();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            if ( auto box = qobject_cast<QDoubleSpinBox*>(editor) )
            {
                double result = box->value();
                // Undoes the scaling of set_editor_data: 12.5 in the box becomes 0.125 in the
                // property.
                if ( flags & model::PropertyTraits::Percent )
                    result /= 100;
                return result;
            }
            break;
        case QMetaType::QSizeF:
            if ( auto spin = qobject_cast<Spin2D*>(editor) )
                return spin->value_size();
            break;
        case QMetaType::QPointF:
            if ( auto spin = qobject_cast<Spin2D*>(editor) )
                return spin->value_point();
            break;
        case QMetaType::QVector2D:
            if ( auto spin = qobject_cast<Spin2D*>(editor) )
                return spin->value_vector();
            break;
        default:
            // Strings, colours and other types without a branch above end here, and the caller's
            // own fallback takes over.
            status = 0;
            return {};
    }
    // A known kind in an editor of another kind: nothing sensible to write.
    status = -1;
    return {};
}

// Builds for a bare property the handle that a model supplies through Qt::UserRole. The pointer is
// cast to the exact base type that handle_as asks for. A failed cast still gives a handle of that
// kind, only with a null pointer; a property of neither kind gets an empty variant.
QVariant PropertyDelegate::refprop(model::BaseProperty* property,
                                   const model::PropertyTraits& traits) const
{
    if ( traits.has(model::PropertyTraits::OptionList) )
        return QVariant::fromValue(dynamic_cast<model::OptionListPropertyBase*>(property));
    if ( traits.type == model::PropertyTraits::Reference )
        return QVariant::fromValue(dynamic_cast<model::ReferencePropertyBase*>(property));
    return {};
}

// Only the height can be forced; the width stays the one the base class computes.
QSize PropertyDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = color_widgets::ReadOnlyColorDelegate::sizeHint(option, index);
    if ( forced_height )
        size.setHeight(forced_height);
    return size;
}

QWidget* PropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    // The roles are a contract with the model: EditRole is the value, UserRole the property
    // handle, the next two the minimum and maximum, and UserRole + 3 the flags. A role the model
    // does not supply gives an invalid variant, which means no handle, no bound or, through toInt,
    // no flags.
    QWidget* editor = create_editor_from_variant(
        index.data(Qt::EditRole), index.data(Qt::UserRole + 3).toInt(), parent,
        index.data(Qt::UserRole), index.data(Qt::UserRole + 1), index.data(Qt::UserRole + 2));
    if ( editor )
        return editor;
    return color_widgets::ColorDelegate::createEditor(parent, option, index);
}

// Reads the same roles as createEditor, so the branch taken here fits the widget that was made
// there.
void PropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if ( !set_editor_data(editor, index.data(Qt::EditRole), index.data(Qt::UserRole + 3).toInt(),
                          index.data(Qt::UserRole)) )
        color_widgets::ColorDelegate::setEditorData(editor, index);
}

void PropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    int status = 0;
    QVariant result = get_editor_data(editor, index.data(Qt::EditRole),
                                      index.data(Qt::UserRole + 3).toInt(),
                                      index.data(Qt::UserRole), status);
    // Status -1 matches neither branch, so the model gets no setData call from here when nothing
    // changed or the widget does not fit.
    if ( status == 1 )
        model->setData(index, result, Qt::EditRole);
    else if ( status == 0 )
        color_widgets::ColorDelegate::setModelData(editor, model, index);
}

// Places the editor over the text part of the cell, beside any check box or icon, and widens it
// when the cell is narrower than the editor's minimum.
void PropertyDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);

    // Combos of enums and references show their own icons over the place of the cell's one.
    if ( is_enum(index.data(Qt::EditRole)) ||
         is_reference(index.data(Qt::UserRole)) )
    {
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
    }

    // Makes the style return the whole room left for text, rather than a rectangle shrunk to the
    // width of the current text.
    opt.showDecorationSelected = true;
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);

    // An editor that needs 120 pixels over a text area of 90 grows by 30. It grows towards the end
    // of the reading direction, so its starting edge stays aligned with the cell's text.
    int missing = editor->minimumWidth() - rect.width();
    if ( missing > 0 )
    {
        if ( editor->layoutDirection() == Qt::RightToLeft )
            rect.setLeft(rect.left() - missing);
        else
            rect.setRight(rect.right() + missing);
    }
    editor->setGeometry(rect);
}

// Branches on the type of the display value, not the edit value. Types without a branch go to the
// base class at the end.
void PropertyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QVariant display = index.data(Qt::DisplayRole);
    switch ( display.metaType().id() )
    {
        case QMetaType::QPointF:
        {
            QPointF point = display.toPointF();
            paint_plaintext(QStringLiteral("%1 x %2").arg(point.x()).arg(point.y()), painter,
                            option, index);
            return;
        }
        case QMetaType::QVector2D:
        {
            QVector2D scale = display.value<QVector2D>();
            // Scales are stored as factors and shown in percent, as in the editor: 0.5 is painted
            // as 50%.
            float x = scale.x() * 100;
            float y = scale.y() * 100;
            paint_plaintext(QStringLiteral("%1% x %2%").arg(x).arg(y), painter, option, index);
            return;
        }
        case QMetaType::QSizeF:
        {
            QSizeF size = display.toSizeF();
            paint_plaintext(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()),
                            painter, option, index);
            return;
        }
        default:
            break;
    }

    if ( is_gradient_stops(display) )
    {
        // The gradient runs from 0 to 1 horizontally, and ObjectMode makes these coordinates
        // relative to the shape being filled, so the stops span the cell whatever its width.
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setStops(display.value<QGradientStops>());
        gradient.setCoordinateMode(QGradient::ObjectMode);
        paintItem(painter, option, index, QBrush(gradient));
        return;
    }

    color_widgets::ReadOnlyColorDelegate::paint(painter, option, index);
}

// Draws a normal item with the given text, so selection, focus and background still come from the
// style.
void PropertyDelegate::paint_plaintext(const QString& text, QPainter* painter,
                                       const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Has to follow initStyleOption, which fills the text from the model and would overwrite it.
    opt.text = text;
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

// Creates the widget and connects its edits to set_property_data, but does not fill it;
// set_editor_data with the same property does that. Colours and booleans are handled first because
// create_editor_from_variant has no branch for them.
QWidget* PropertyDelegate::editor_from_property(model::BaseProperty* property,
                                                QWidget* parent) const
{
    model::PropertyTraits traits = property->traits();
    // Holds plain pointers to the delegate and the property, so both must outlive the editor. The
    // connections below use the editor as context and end when it is destroyed.
    auto write = [this, property](QWidget* editor) { set_property_data(editor, property); };

    if ( traits.type == model::PropertyTraits::Color )
    {
        auto selector = new color_widgets::ColorSelector(parent);
        selector->setMinimumSize(32, 32);
        QObject::connect(selector, &color_widgets::ColorSelector::colorSelected, selector,
                         [write, selector] { write(selector); });
        return selector;
    }

    if ( traits.type == model::PropertyTraits::Bool )
    {
        auto box = new QCheckBox(parent);
        // The clicked signal comes from user action only, so setChecked during a fill does not
        // write back.
        QObject::connect(box, &QCheckBox::clicked, box, [write, box] { write(box); });
        return box;
    }

    QVariant minimum, maximum;
    if ( traits.type == model::PropertyTraits::Float && traits.has(model::PropertyTraits::Animated) )
    {
        // Bounds are taken only from an animated float property. In other cases both variants stay
        // invalid and the box keeps its own range.
        if ( auto animated = dynamic_cast<model::AnimatedProperty<float>*>(property) )
        {
            minimum = animated->min();
            maximum = animated->max();
        }
    }

    QWidget* editor = create_editor_from_variant(property->value(), int(traits.flags), parent,
                                                 refprop(property, traits), minimum, maximum);
    // EnumCombo and the font combo are also reached by this cast. The activated signal fires on a
    // user's choice, not when a fill sets the current index.
    if ( auto combo = qobject_cast<QComboBox*>(editor) )
        QObject::connect(combo, &QComboBox::activated, combo, [write, combo] { write(combo); });
    else if ( auto spin = qobject_cast<Spin2D*>(editor) )
        QObject::connect(spin, &Spin2D::value_changed, spin, [write, spin] { write(spin); });
    else if ( auto box = qobject_cast<QSpinBox*>(editor) )
        QObject::connect(box, &QSpinBox::valueChanged, box, [write, box] { write(box); });
    else if ( auto box = qobject_cast<QDoubleSpinBox*>(editor) )
        QObject::connect(box, &QDoubleSpinBox::valueChanged, box, [write, box] { write(box); });
    else if ( !editor )
    {
        // The fallback for values without an editor of their own, shown and written as text.
        auto line = new QLineEdit(parent);
        QObject::connect(line, &QLineEdit::textEdited, line, [write, line] { write(line); });
        editor = line;
    }
    return editor;
}

void PropertyDelegate::set_editor_data(QWidget* editor, model::BaseProperty* property) const
{
    // Spin boxes and Spin2D report changes made by code as well as by the user. Unblocked, filling
    // one would call set_property_data and write to the property that is being shown.
    QSignalBlocker blocker(editor);
    model::PropertyTraits traits = property->traits();
    QVariant value = property->value();
    if ( traits.type == model::PropertyTraits::Color )
    {
        if ( auto preview = qobject_cast<color_widgets::ColorPreview*>(editor) )
            preview->setColor(value.value<QColor>());
    }
    else if ( traits.type == model::PropertyTraits::Bool )
    {
        if ( auto box = qobject_cast<QCheckBox*>(editor) )
            box->setChecked(value.toBool());
    }
    else if ( !set_editor_data(editor, value, int(traits.flags), refprop(property, traits)) )
    {
        if ( auto line = qobject_cast<QLineEdit*>(editor) )
            line->setText(value.toString());
    }
}

// Writes the editor's state to the property as an undoable change. Returns true only if the
// property accepted a value; an unchanged editor and one that does not fit both give false.
bool PropertyDelegate::set_property_data(QWidget* editor, model::BaseProperty* property) const
{
    model::PropertyTraits traits = property->traits();
    if ( traits.type == model::PropertyTraits::Color )
    {
        auto preview = qobject_cast<color_widgets::ColorPreview*>(editor);
        return preview && property->set_undoable(preview->color(), true);
    }
    if ( traits.type == model::PropertyTraits::Bool )
    {
        auto box = qobject_cast<QCheckBox*>(editor);
        return box && property->set_undoable(box->isChecked(), true);
    }

    int status = 0;
    QVariant result = get_editor_data(editor, property->value(), int(traits.flags),
                                      refprop(property, traits), status);
    if ( status == 1 )
    {
        // A refused value leaves the recorded one as it was, so the next read is still compared
        // with the last accepted state.
        if ( !property->set_undoable(result, true) )
            return false;
        // The written value is the new starting point: going back to the old one is a change.
        editor->setProperty(filled_value_key, result);
        return true;
    }
    if ( status == 0 )
    {
        // Status 0 is the line edit case: the text is passed on as a string and the property
        // decides whether to take it.
        auto line = qobject_cast<QLineEdit*>(editor);
        return line && property->set_undoable(line->text(), true);
    }
    return false;
}

} // namespace kelvane::gui::style
