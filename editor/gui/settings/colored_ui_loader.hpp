#pragma once

#include <map>
#include <memory>

#include <QUiLoader>

namespace kelvane::gui {

/// A form loader that also creates the colour widgets, by their qualified class names.
class ColoredUiLoader : public QUiLoader
{
public:
    class CtorBase
    {
    public:
        virtual ~CtorBase() = default;
        virtual QWidget* create(QWidget* parent) const = 0;
    };

    template <class T>
    class Ctor : public CtorBase
    {
    public:
        QWidget* create(QWidget* parent) const override { return new T(parent); }
    };

    using QUiLoader::QUiLoader;

    QWidget* createWidget(const QString& class_name, QWidget* parent = nullptr,
                          const QString& name = QString()) override;

    /// The colour widget classes, keyed by meta-object class name.
    static const std::map<QString, std::unique_ptr<CtorBase>>& ctors();
};

} // namespace kelvane::gui
