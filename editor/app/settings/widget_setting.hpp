#pragma once

#include <memory>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "editor/app/settings/settings.hpp"

namespace kelvane::app::settings {

/// A widget of a hand-made form bound to a key of the settings store.
class WidgetSettingBase
{
public:
    virtual ~WidgetSettingBase() = default;
    /// Declares the key with the widget's value as default, then shows the key's value.
    virtual void define() = 0;
    /// Shows the key's value when it converts; otherwise the widget stays as it is.
    virtual void load() = 0;
    /// Writes the widget's value into the store.
    virtual void save() = 0;
    /// Shows the key's declared default.
    virtual void reset() = 0;
};

namespace detail {

/// How each bindable widget reads and shows its value.
template <class Widget>
struct WidgetValue;

template <class Button>
struct CheckedValue
{
    using Type = bool;
    static bool get(const Button* widget) { return widget->isChecked(); }
    static void set(Button* widget, bool value) { widget->setChecked(value); }
};

template <>
struct WidgetValue<QCheckBox> : CheckedValue<QCheckBox>
{};
template <>
struct WidgetValue<QRadioButton> : CheckedValue<QRadioButton>
{};
template <>
struct WidgetValue<QPushButton> : CheckedValue<QPushButton>
{};

template <>
struct WidgetValue<QSpinBox>
{
    using Type = int;
    static int get(const QSpinBox* widget) { return widget->value(); }
    static void set(QSpinBox* widget, int value) { widget->setValue(value); }
};

template <>
struct WidgetValue<QDoubleSpinBox>
{
    using Type = double;
    static double get(const QDoubleSpinBox* widget) { return widget->value(); }
    static void set(QDoubleSpinBox* widget, double value) { widget->setValue(value); }
};

/// A combo box binding keeps the index of the current item, not its text or data.
template <>
struct WidgetValue<QComboBox>
{
    using Type = int;
    static int get(const QComboBox* widget) { return widget->currentIndex(); }
    static void set(QComboBox* widget, int value) { widget->setCurrentIndex(value); }
};

} // namespace detail

/// One widget bound to the key made of a prefix and the widget's object name.
template <class T>
class WidgetSetting : public WidgetSettingBase
{
    using Access = detail::WidgetValue<T>;
    using Value = typename Access::Type;

public:
    WidgetSetting(T* widget, QString group, const QString& prefix)
        : widget(widget), group(std::move(group)), slug(prefix + widget->objectName())
    {}

    void define() override
    {
        show(Settings::instance().define(group, slug, QVariant::fromValue(Access::get(widget))));
    }

    void load() override { show(Settings::instance().get_value(group, slug)); }

    void save() override
    {
        Settings::instance().set_value(group, slug, QVariant::fromValue(Access::get(widget)));
    }

    void reset() override { Access::set(widget, get_default<Value>(group, slug)); }

    T* widget;
    QString group;
    QString slug;

private:
    void show(const QVariant& value)
    {
        if ( value.canConvert<Value>() )
            Access::set(widget, value.value<Value>());
    }
};

/// Bindings run together, in the order they were appended.
class WidgetSettingGroup : public WidgetSettingBase
{
public:
    void add(std::unique_ptr<WidgetSettingBase> setting);

    template <class T>
    void add(T* widget, const QString& group, const QString& prefix = {})
    {
        add(std::make_unique<WidgetSetting<T>>(widget, group, prefix));
    }

    void define() override;
    void load() override;
    void save() override;
    void reset() override;

    std::vector<std::unique_ptr<WidgetSettingBase>> settings;
};

} // namespace kelvane::app::settings
