/*
 * Turns setting declarations into editors that write straight into a values map. add_setting_rows
 * walks the declarations, stores each visible setting's current value and asks WidgetBuilder for a
 * widget, which it then names and puts in the form. The builder fills a widget first and connects
 * it afterwards, so showing the initial value neither writes to the map nor runs a side effect.
 * From then on the setters copy each edit into the map through a kept pointer, so the map has to
 * outlive the widgets.
 */
#include "editor/app/settings/widget_builder.hpp"

#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "compat/color_widgets/color_selector.hpp"

namespace kelvane::app::settings {

namespace {

/// Writes an edited value into the map; the side effect runs first and still sees the old one.
template <class T>
struct SettingSetter
{
    QString slug;
    QVariantMap* values;
    Setting::SideEffect side_effects;

    // The signal's argument type may differ from T: a double spin box emits a double, which is
    // stored as a float.
    template <class Signalled>
    void operator()(const Signalled& signalled) const
    {
        QVariant value = QVariant::fromValue(T(signalled));
        if ( side_effects )
            side_effects(value);
        (*values)[slug] = value;
    }
};

/// Writes the data of the chosen item into the map, then runs the side effect.
struct ComboSetter
{
    // Read when the setter runs, because the connected signal carries only the item's text and not
    // its data.
    QComboBox* box;
    QString slug;
    QVariantMap* values;
    Setting::SideEffect side_effects;

    void operator()() const
    {
        (*values)[slug] = box->currentData();
        if ( side_effects )
            side_effects(box->currentData());
    }
};

// Values read back from the settings file may be text where the choice holds a number:
// the current value matches a choice when it equals it once converted to the choice's type.
bool matches_choice(const QVariant& choice, const QVariant& current)
{
    if ( choice == current )
        return true;
    // Values of the same type have already been compared, so converting could not change the
    // answer.
    if ( !current.isValid() || current.metaType() == choice.metaType() ||
         !QMetaType::canConvert(current.metaType(), choice.metaType()) )
        return false;
    QVariant converted = current;
    // The text "2" becomes the number 2 and matches the choice 2. The text "abc" fails to convert
    // and matches nothing.
    return converted.convert(choice.metaType()) && converted == choice;
}

QWidget* make_combo(const Setting& setting, QVariantMap& values)
{
    auto* box = new QComboBox();
    QVariant current = setting.get_variant(values);
    int index = 0;
    for ( auto it = setting.choices.begin(); it != setting.choices.end(); ++it, ++index )
    {
        // Qt selects the first item added to an empty box, so when no choice matches, the first
        // one is shown while the map keeps its value.
        box->insertItem(index, QIcon(), it.key(), it.value());
        if ( matches_choice(it.value(), current) )
            box->setCurrentIndex(index);
    }
    // The box is also the context object, so the connection ends with it.
    QObject::connect(
        box, &QComboBox::currentTextChanged, box,
        [setter = ComboSetter{box, setting.slug, &values, setting.side_effects}] { setter(); });
    return box;
}

template <class T, class Widget, class Signal>
void connect_setter(Widget* widget, Signal signal, const Setting& setting, QVariantMap& values)
{
    QObject::connect(widget, signal, widget,
                     SettingSetter<T>{setting.slug, &values, setting.side_effects});
}

QWidget* make_spin_box(const Setting& setting, QVariantMap& values, const QVariant& current)
{
    auto* box = new QSpinBox();
    // Only the pair counts as "no bounds": a range from -1 to 10 is applied as it stands.
    if ( setting.min == -1 && setting.max == -1 )
    {
        box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    else
    {
        box->setMinimum(int(setting.min));
        box->setMaximum(int(setting.max));
    }
    // The range has to be set first, because setValue clamps: with Qt's initial maximum of 99, a
    // width of 512 would show as 99. A stored value outside the range is shown clamped, but the
    // map keeps it until the user edits.
    box->setValue(current.toInt());
    connect_setter<int>(box, &QSpinBox::valueChanged, setting, values);
    return box;
}

QWidget* make_double_spin_box(const Setting& setting, QVariantMap& values, const QVariant& current)
{
    auto* box = new QDoubleSpinBox();
    if ( setting.min == -1 && setting.max == -1 )
    {
        // lowest() is needed here, as min() is the smallest positive double.
        box->setRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    }
    else
    {
        box->setMinimum(double(setting.min));
        box->setMaximum(double(setting.max));
    }
    box->setValue(double(current.toFloat()));
    connect_setter<float>(box, &QDoubleSpinBox::valueChanged, setting, values);
    return box;
}

} // namespace

QWidget* WidgetBuilder::make_setting_widget(const Setting& setting, QVariantMap& values) const
{
    // Choices win over the type: any setting that has them gets a combo box.
    if ( !setting.choices.isEmpty() )
        return make_combo(setting, values);

    QVariant current = setting.get_variant(values);
    switch ( setting.type )
    {
        case Setting::Info:
            return new QLabel(setting.description.translated());
        case Setting::Bool:
        {
            auto* box = new QCheckBox();
            box->setChecked(current.toBool());
            connect_setter<bool>(box, &QAbstractButton::toggled, setting, values);
            return box;
        }
        case Setting::Int:
            return make_spin_box(setting, values, current);
        case Setting::Float:
            return make_double_spin_box(setting, values, current);
        case Setting::String:
        {
            auto* edit = new QLineEdit();
            edit->setText(current.toString());
            connect_setter<QString>(edit, &QLineEdit::textChanged, setting, values);
            return edit;
        }
        case Setting::Color:
        {
            auto* selector = new color_widgets::ColorSelector();
            selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            selector->setColor(current.value<QColor>());
            connect_setter<QColor>(selector, &color_widgets::ColorPreview::colorChanged, setting,
                                   values);
            return selector;
        }
        // Internal settings and unknown type numbers get no editor, and callers must expect null.
        default:
            return nullptr;
    }
}

void add_setting_rows(QFormLayout* layout, const std::vector<Setting>& settings,
                      QVariantMap& values, const QString& name_prefix)
{
    QWidget* parent = layout->parentWidget();
    WidgetBuilder builder;
    // By index: `settings` may be the declarations of the group that holds `values`, and
    // building an editor declares nothing.
    for ( std::size_t i = 0; i < settings.size(); ++i )
    {
        const Setting& setting = settings[i];
        if ( setting.type == Setting::Internal )
            continue;
        // Stored before the null check below, so a setting of unknown type gets its entry even
        // though it gets no row.
        values[setting.slug] = setting.get_variant(values);
        QWidget* editor = builder.make_setting_widget(setting, values);
        if ( !editor )
            continue;

        QString description = setting.description.translated();
        auto* label = new QLabel(setting.label.translated(), parent);
        label->setToolTip(description);
        label->setObjectName(
            setting_object_name(QLatin1String("label"), name_prefix, setting.slug));
        editor->setParent(parent);
        editor->setToolTip(description);
        editor->setWhatsThis(description);
        editor->setObjectName(
            setting_object_name(QLatin1String("widget"), name_prefix, setting.slug));
        layout->addRow(label, editor);
    }
}

QString setting_object_name(QLatin1String role, const QString& name_prefix, const QString& slug)
{
    // One arg() call with all three texts replaces them in a single pass, so a "%1" inside a slug
    // stays as it is. Role "widget", no prefix and slug "width" give "__settings_widget__width".
    return QStringLiteral("__settings_%1__%2%3").arg(role, name_prefix, slug);
}

} // namespace kelvane::app::settings
