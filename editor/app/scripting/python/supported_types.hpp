#pragma once

// The Qt value types that cross between scripts and meta-calls, in the order in which
// conversions try them. One list drives the variant conversion, the argument conversion of
// bridged methods, the property bridge and the choice of method wrapper.

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUuid>
#include <QVariant>
#include <QVector2D>

namespace kelvane::app::scripting::python {

template <int Id, class T>
struct TypeEntry
{
    static constexpr int id = Id;
    using type = T;
};

template <class... Entries>
struct TypeList
{};

using SupportedTypes = TypeList<
    TypeEntry<QMetaType::Bool, bool>, TypeEntry<QMetaType::Int, int>,
    TypeEntry<QMetaType::Double, double>, TypeEntry<QMetaType::Float, float>,
    TypeEntry<QMetaType::UInt, unsigned int>, TypeEntry<QMetaType::Long, long>,
    TypeEntry<QMetaType::LongLong, long long>, TypeEntry<QMetaType::Short, short>,
    TypeEntry<QMetaType::ULong, unsigned long>, TypeEntry<QMetaType::ULongLong, unsigned long long>,
    TypeEntry<QMetaType::UShort, unsigned short>, TypeEntry<QMetaType::QString, QString>,
    TypeEntry<QMetaType::QColor, QColor>, TypeEntry<QMetaType::QUuid, QUuid>,
    TypeEntry<QMetaType::QObjectStar, QObject*>,
    TypeEntry<QMetaType::QVariantList, QList<QVariant>>, TypeEntry<QMetaType::QVariant, QVariant>,
    TypeEntry<QMetaType::QStringList, QList<QString>>,
    TypeEntry<QMetaType::QVariantMap, QMap<QString, QVariant>>,
    TypeEntry<QMetaType::QVariantHash, QHash<QString, QVariant>>,
    TypeEntry<QMetaType::QPointF, QPointF>, TypeEntry<QMetaType::QSizeF, QSizeF>,
    TypeEntry<QMetaType::QSize, QSize>, TypeEntry<QMetaType::QVector2D, QVector2D>,
    TypeEntry<QMetaType::QRectF, QRectF>, TypeEntry<QMetaType::QByteArray, QByteArray>,
    TypeEntry<QMetaType::QDateTime, QDateTime>, TypeEntry<QMetaType::QDate, QDate>,
    TypeEntry<QMetaType::QTime, QTime>, TypeEntry<QMetaType::QImage, QImage>>;

/// One comparison per entry, in list order; runs F<T>::do_the_thing for the first entry whose
/// id equals `id` and stores its result. False when no entry matches.
template <template <class> class F, class R, class... Entries, class... Args>
bool type_dispatch_impl(TypeList<Entries...>, int id, R& result, Args&&... args)
{
    return (... ||
            (id == Entries::id ? (result = F<typename Entries::type>::do_the_thing(args...), true)
                               : false));
}

/// True for ids of types registered by the program rather than by Qt.
inline bool is_user_type(int id)
{
    return id > 65535;
}

inline bool is_enumeration(int id)
{
    return QMetaType(id).flags().testFlag(QMetaType::IsEnumeration);
}

inline bool is_object_pointer(int id)
{
    return QMetaType(id).flags().testFlag(QMetaType::PointerToQObject);
}

/// The six Qt value classes bound as script classes: None is refused for them.
template <class T>
constexpr bool is_value_class =
    std::is_same_v<T, QColor> || std::is_same_v<T, QPointF> || std::is_same_v<T, QSizeF> ||
    std::is_same_v<T, QSize> || std::is_same_v<T, QVector2D> || std::is_same_v<T, QRectF>;

} // namespace kelvane::app::scripting::python
