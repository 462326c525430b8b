#pragma once

#include <memory>

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace kelvane::io::lottie::detail {

/// How the table-driven reader and writer treat one Lottie key.
enum FieldMode
{
    Auto = 0,
    AnimatedToStatic = 1,
    Ignored = 2,
    Custom = 3,
};

/// Converts a value between the model's form and Lottie's, both ways.
class ValueTransform
{
public:
    virtual ~ValueTransform() = default;
    virtual QVariant to_lottie(const QVariant& value, double time) const = 0;
    virtual QVariant from_lottie(const QVariant& value, double time) const = 0;
};

/// Enumeration codes: model value to Lottie value.
class EnumMap : public ValueTransform
{
public:
    explicit EnumMap(QMap<int, int> values) : values(std::move(values)) {}
    QVariant to_lottie(const QVariant& value, double time) const override;
    QVariant from_lottie(const QVariant& value, double time) const override;

    QMap<int, int> values;
};

/// Booleans written as 0 and 1.
class IntBool : public ValueTransform
{
public:
    QVariant to_lottie(const QVariant& value, double time) const override;
    QVariant from_lottie(const QVariant& value, double time) const override;
};

/// A scale factor, in single precision (fractions in the model, percentages in Lottie).
class FloatMult : public ValueTransform
{
public:
    explicit FloatMult(float factor) : factor(factor) {}
    QVariant to_lottie(const QVariant& value, double time) const override;
    QVariant from_lottie(const QVariant& value, double time) const override;

    float factor;
};

/// A count that files may give with a fraction, of which the players draw the whole part
/// below (7.5 points draw 7).
class WholeCount : public ValueTransform
{
public:
    QVariant to_lottie(const QVariant& value, double time) const override;
    QVariant from_lottie(const QVariant& value, double time) const override;
};

/// Reads the flat Lottie gradient list of count colour stops and optional opacity stops.
class GradientLoad : public ValueTransform
{
public:
    explicit GradientLoad(int count) : count(count) {}
    QVariant to_lottie(const QVariant& value, double time) const override;
    QVariant from_lottie(const QVariant& value, double time) const override;

    int count;
};

/// A shared, optional transform; empty is the identity.
class TransformFunc
{
public:
    TransformFunc() = default;
    template <class T, class = std::enable_if_t<std::is_base_of_v<ValueTransform, T>>>
    TransformFunc(const T& transform) : transform(std::make_shared<T>(transform))
    {}

    QVariant to_lottie(const QVariant& value, double time) const
    {
        return transform ? transform->to_lottie(value, time) : value;
    }
    QVariant from_lottie(const QVariant& value, double time) const
    {
        return transform ? transform->from_lottie(value, time) : value;
    }
    bool empty() const { return !transform; }

private:
    std::shared_ptr<ValueTransform> transform;
};

/// One Lottie key of a model class.
struct FieldInfo
{
    FieldInfo(const QString& lottie, FieldMode mode)
        : lottie(lottie), lottie_latin1(lottie.toLatin1()), mode(mode)
    {}
    FieldInfo(const QString& lottie, const QString& name, FieldMode mode, bool essential)
        : name(name), lottie(lottie), lottie_latin1(lottie.toLatin1()), essential(essential),
          mode(mode)
    {}
    FieldInfo(const QString& lottie, const QString& name, TransformFunc transform, bool essential)
        : name(name), lottie(lottie), lottie_latin1(lottie.toLatin1()), essential(essential),
          mode(Auto), transform(std::move(transform))
    {}

    /// The Lottie key as the reader looks it up: the parsed text keeps ASCII keys in
    /// single bytes, which compare with these at about twice the speed of UTF-16.
    QLatin1String key() const { return QLatin1String(lottie_latin1); }

    QString name;
    QString lottie;
    QByteArray lottie_latin1;
    bool essential = false;
    FieldMode mode = Auto;
    TransformFunc transform;
};

/// A font of the Lottie font list, kept by the importer by name.
struct FontInfo
{
    QString name;
    QString family;
    QString style;
    /// The CSS weight the entry gives over its style's; 0 when it gives none.
    int weight = 0;
};

/**
 * The Lottie keys of every model class with a Lottie form, by naked class name. The table is
 * built on first use: a run that reads and writes no Lottie never builds it, which was half of
 * what the program did before its main function.
 */
class FieldTable
{
public:
    using Map = QMap<QString, QList<FieldInfo>>;

    /// The fields of class_name, none when it has no Lottie form.
    QList<FieldInfo> operator[](const QString& class_name) const { return map().value(class_name); }
    Map::const_iterator find(const QString& class_name) const { return map().find(class_name); }
    Map::const_iterator begin() const { return map().begin(); }
    Map::const_iterator end() const { return map().end(); }
    qsizetype size() const { return map().size(); }

private:
    static const Map& map();
};

extern const FieldTable fields;
/// Lottie shape type ("ty") of the model's shape classes.
extern const QMap<QString, QString> shape_types;
/// Further shape types read as classes already present in shape_types.
extern const QMap<QString, QString> shape_types_repeat;
/// Lottie layer types that cannot be imported, with display names.
extern const QMap<int, QString> unsupported_layers;

/// The model class for a Lottie shape type; empty when none.
QString shape_class(const QString& type);

} // namespace kelvane::io::lottie::detail
