/*
 * Gives a test a QObject whose properties and invokables cover scalars, text, containers,
 * geometry, dates and images, so each type can cross into C++ and back. A property write lands in
 * a field and a later read returns it, while an echo call returns its argument within one call and
 * touches no field. Since neither path alters the value, a difference seen by the caller comes
 * from the conversion or from the limits of the C++ type. The object property goes through an
 * accessor pair instead of a plain member because its field is a weak pointer.
 */
#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QStringList>
#include <QTime>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QVector2D>

namespace kelvane::app::scripting::python::test {

/// One property and one invokable that echoes its argument for every type that crosses.
class ValueHost : public QObject
{
    Q_OBJECT

    Q_PROPERTY(bool p_bool MEMBER m_bool)
    Q_PROPERTY(int p_int MEMBER m_int)
    Q_PROPERTY(double p_double MEMBER m_double)
    Q_PROPERTY(float p_float MEMBER m_float)
    Q_PROPERTY(unsigned int p_uint MEMBER m_uint)
    Q_PROPERTY(long p_long MEMBER m_long)
    Q_PROPERTY(qlonglong p_longlong MEMBER m_longlong)
    Q_PROPERTY(short p_short MEMBER m_short)
    Q_PROPERTY(ulong p_ulong MEMBER m_ulong)
    Q_PROPERTY(qulonglong p_ulonglong MEMBER m_ulonglong)
    Q_PROPERTY(ushort p_ushort MEMBER m_ushort)
    Q_PROPERTY(QString p_string MEMBER m_string)
    Q_PROPERTY(QColor p_color MEMBER m_color)
    Q_PROPERTY(QUuid p_uuid MEMBER m_uuid)
    Q_PROPERTY(QObject* p_object READ object WRITE set_object)
    Q_PROPERTY(QVariantList p_list MEMBER m_list)
    Q_PROPERTY(QVariant p_variant MEMBER m_variant)
    Q_PROPERTY(QStringList p_strings MEMBER m_strings)
    Q_PROPERTY(QVariantMap p_map MEMBER m_map)
    Q_PROPERTY(QVariantHash p_hash MEMBER m_hash)
    Q_PROPERTY(QPointF p_point MEMBER m_point)
    Q_PROPERTY(QSizeF p_size MEMBER m_size)
    Q_PROPERTY(QSize p_int_size MEMBER m_int_size)
    Q_PROPERTY(QVector2D p_vector MEMBER m_vector)
    Q_PROPERTY(QRectF p_rect MEMBER m_rect)
    Q_PROPERTY(QByteArray p_bytes MEMBER m_bytes)
    Q_PROPERTY(QDateTime p_date_time MEMBER m_date_time)
    Q_PROPERTY(QDate p_date MEMBER m_date)
    Q_PROPERTY(QTime p_time MEMBER m_time)
    Q_PROPERTY(QImage p_image MEMBER m_image)

public:
    // Objects are held weakly: a script may delete the object it assigned.
    QObject* object() const { return m_object; }
    // Takes no ownership and sets no parent; null clears the reference.
    void set_object(QObject* object) { m_object = object; }
    // QPointer resets itself when the object is destroyed, so object() then returns null instead
    // of a dangling pointer.
    QPointer<QObject> m_object;

    // Q_INVOKABLE puts these methods in the meta-object, where they can be found and called by
    // name at run time.
    Q_INVOKABLE bool echo_bool(bool value) { return value; }
    Q_INVOKABLE int echo_int(int value) { return value; }
    Q_INVOKABLE double echo_double(double value) { return value; }
    // Single precision: 0.1 passed in comes back as about 0.100000001, so exact comparisons need
    // values such as 0.5.
    Q_INVOKABLE float echo_float(float value) { return value; }
    Q_INVOKABLE unsigned int echo_uint(unsigned int value) { return value; }
    // The width of long depends on the platform: 32 bits on Windows, 64 on 64-bit Linux and macOS.
    Q_INVOKABLE long echo_long(long value) { return value; }
    Q_INVOKABLE qlonglong echo_longlong(qlonglong value) { return value; }
    Q_INVOKABLE short echo_short(short value) { return value; }
    Q_INVOKABLE ulong echo_ulong(ulong value) { return value; }
    Q_INVOKABLE qulonglong echo_ulonglong(qulonglong value) { return value; }
    Q_INVOKABLE ushort echo_ushort(ushort value) { return value; }
    Q_INVOKABLE QString echo_string(const QString& value) { return value; }
    Q_INVOKABLE QColor echo_color(const QColor& value) { return value; }
    Q_INVOKABLE QUuid echo_uuid(const QUuid& value) { return value; }
    // Returns the same pointer, not a copy, and null comes back as null; ownership does not change
    // here.
    Q_INVOKABLE QObject* echo_object(QObject* value) { return value; }
    Q_INVOKABLE QVariantList echo_list(const QVariantList& value) { return value; }
    // The argument is itself a variant, so the type it holds is whatever the caller's side chose.
    Q_INVOKABLE QVariant echo_variant(const QVariant& value) { return value; }
    Q_INVOKABLE QStringList echo_strings(const QStringList& value) { return value; }
    Q_INVOKABLE QVariantMap echo_map(const QVariantMap& value) { return value; }
    // Unlike QVariantMap, which iterates in key order, a hash has no defined order: compare it by
    // content.
    Q_INVOKABLE QVariantHash echo_hash(const QVariantHash& value) { return value; }
    Q_INVOKABLE QPointF echo_point(const QPointF& value) { return value; }
    Q_INVOKABLE QSizeF echo_size(const QSizeF& value) { return value; }
    Q_INVOKABLE QSize echo_int_size(const QSize& value) { return value; }
    // QVector2D stores floats where QPointF stores doubles, so coordinates lose precision here.
    Q_INVOKABLE QVector2D echo_vector(const QVector2D& value) { return value; }
    Q_INVOKABLE QRectF echo_rect(const QRectF& value) { return value; }
    Q_INVOKABLE QByteArray echo_bytes(const QByteArray& value) { return value; }
    Q_INVOKABLE QDateTime echo_date_time(const QDateTime& value) { return value; }
    Q_INVOKABLE QDate echo_date(const QDate& value) { return value; }
    Q_INVOKABLE QTime echo_time(const QTime& value) { return value; }
    Q_INVOKABLE QImage echo_image(const QImage& value) { return value; }

    // The empty braces zero the numbers, so a property read before any write gives a defined
    // value.
    bool m_bool{};
    int m_int{};
    double m_double{};
    float m_float{};
    unsigned int m_uint{};
    long m_long{};
    qlonglong m_longlong{};
    short m_short{};
    ulong m_ulong{};
    qulonglong m_ulonglong{};
    ushort m_ushort{};
    QString m_string{};
    // A default QColor is invalid, which differs from black.
    QColor m_color{};
    QUuid m_uuid{};
    QVariantList m_list{};
    // Starts as an invalid variant, holding no type at all.
    QVariant m_variant{};
    QStringList m_strings{};
    QVariantMap m_map{};
    QVariantHash m_hash{};
    QPointF m_point{};
    // A default size is -1 by -1, which Qt treats as invalid, not 0 by 0.
    QSizeF m_size{};
    QSize m_int_size{};
    QVector2D m_vector{};
    QRectF m_rect{};
    QByteArray m_bytes{};
    // Default dates and times are invalid too, so reading one before a write tests the conversion
    // of an invalid value.
    QDateTime m_date_time{};
    QDate m_date{};
    QTime m_time{};
    QImage m_image{};
};

} // namespace kelvane::app::scripting::python::test
