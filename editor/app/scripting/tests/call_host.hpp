/*
 * Test objects that give the script bridge properties, invokable methods, slots and enumerations
 * of many kinds to handle. The bridge finds them through the meta-object, so the Qt macros decide
 * what a script can reach. Most methods return simple sums or texts, from which a test can tell
 * which overload ran and where each argument went. Objects made by make_child() belong to the
 * QObject tree, while a peer is only watched.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QTime>
#include <QUrl>
#include <QVariant>

#include "editor/core/math/bezier/bezier.hpp"

namespace kelvane::app::scripting::python::test {

/// Known by name only: no meta type can be made for it.
struct OpaqueValue;

/// Exercises the method and property bridge: overloads, default arguments, enumerations,
/// object arguments and results, the limits of the argument area.
class CallHost : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("first", "one")
    Q_CLASSINFO("second", "two")

    Q_PROPERTY(Mode mode MEMBER mode_)
    Q_PROPERTY(int answer READ answer)
    Q_PROPERTY(QUrl url MEMBER url_)
    Q_PROPERTY(kelvane::app::scripting::python::test::CallHost* peer READ peer WRITE set_peer)
    Q_PROPERTY(QString hidden MEMBER hidden_ SCRIPTABLE false)
    Q_PROPERTY(short small MEMBER small_)
    Q_PROPERTY(QColor color READ color WRITE set_color)
    Q_PROPERTY(kelvane::math::bezier::Bezier path MEMBER path_)

public:
    // The values have gaps, so a conversion that mistakes position for value shows up: Running is
    // 3, not 1.
    enum Mode
    {
        Idle = 0,
        Running = 3,
        Done = 7
    };
    Q_ENUM(Mode)

    explicit CallHost(QObject* parent = nullptr) : QObject(parent) {}

    int answer() const { return 42; }
    CallHost* peer() const { return peer_; }
    // Takes no ownership. The peer is kept in a QPointer, so peer() gives null once the other
    // object is destroyed.
    void set_peer(CallHost* peer) { peer_ = peer; }
    QColor color() const { return color_; }
    void set_color(const QColor& color)
    {
        // Rejects transparent colours, which the bridge must not report as an error.
        if ( color.alpha() > 0 )
            color_ = color;
    }

    // The default makes moc list a second method, add(int), beside add(int, int): add(1) gives 11.
    Q_INVOKABLE int add(int a, int b = 10) { return a + b; }
    // Has no default, so a call with one argument matches nothing.
    Q_INVOKABLE int strict(int a, int b) { return a * b; }
    // The text tells which overload ran: pick(4) gives "one 4" and pick(4, 5) gives "two 4 5".
    Q_INVOKABLE QString pick(int a) { return QStringLiteral("one %1").arg(a); }
    Q_INVOKABLE QString pick(int a, int b) { return QStringLiteral("two %1 %2").arg(a).arg(b); }
    // Each argument is weighted by its position, so swapped or shifted arguments change the
    // result. Nine ones give 45.
    Q_INVOKABLE int nine(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9)
    {
        return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9;
    }
    Q_INVOKABLE int ten(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9,
                        int a10)
    {
        return a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10;
    }
    Q_INVOKABLE QPoint point() const { return {1, 2}; }
    // Idle gives Running; both Running and Done give Done.
    Q_INVOKABLE Mode next_mode(Mode mode) const { return mode == Idle ? Running : Done; }
    // The new object is a child of this one, which deletes it. The type is written with all its
    // namespaces because moc records type names as they are spelled.
    Q_INVOKABLE kelvane::app::scripting::python::test::CallHost* make_child(const QString& name)
    {
        auto child = new CallHost(this);
        child->setObjectName(name);
        return child;
    }
    Q_INVOKABLE kelvane::app::scripting::python::test::CallHost* no_child() { return nullptr; }
    // Accepts null and answers with a marker, so that null differs from an object whose name is
    // empty.
    Q_INVOKABLE QString name_of(kelvane::app::scripting::python::test::CallHost* other)
    {
        return other ? other->objectName() : QStringLiteral("<null>");
    }
    // The declared type is the base class, so the result says CallHost only to a caller that looks
    // at the real type.
    Q_INVOKABLE QObject* as_object() { return this; }
    // findChildren() returns a list of its own, so children leaving the parent as they die do not
    // disturb the loop. Deeper descendants go with their parents.
    Q_INVOKABLE void destroy_children()
    {
        qDeleteAll(findChildren<CallHost*>(Qt::FindDirectChildrenOnly));
    }
    // The result needs room in the argument area too; beside it there is space for three variants.
    Q_INVOKABLE QRectF three_variants(const QVariant& a, const QVariant& b, const QVariant& c)
    {
        return QRectF(a.toDouble(), b.toDouble(), c.toDouble(), 1);
    }
    // Four variants fill the argument area by themselves, so with a result as well they do not
    // fit.
    Q_INVOKABLE QRectF four_variants(const QVariant& a, const QVariant& b, const QVariant& c,
                                     const QVariant& d)
    {
        return QRectF(a.toDouble(), b.toDouble(), c.toDouble(), d.toDouble());
    }
    // Without a result four variants just fit. The sum goes to touches, where touch_count() can
    // read it.
    Q_INVOKABLE void four_plain_variants(const QVariant& a, const QVariant& b, const QVariant& c,
                                         const QVariant& d)
    {
        touches = a.toInt() + b.toInt() + c.toInt() + d.toInt();
    }
    Q_INVOKABLE QVariant variant_and_three(const QVariant& a, const QVariant& b, const QVariant& c)
    {
        return a.toInt() + b.toInt() + c.toInt();
    }
    Q_INVOKABLE QVariant variant_and_four(const QVariant& a, const QVariant& b, const QVariant& c,
                                          const QVariant& d)
    {
        return a.toInt() + b.toInt() + c.toInt() + d.toInt();
    }
    // QTime holds one int, so nine arguments and the result take only 40 bytes: this is many
    // arguments in little space.
    Q_INVOKABLE QTime latest(QTime a1, QTime a2, QTime a3, QTime a4, QTime a5, QTime a6, QTime a7,
                             QTime a8, QTime a9)
    {
        QTime result = a1;
        for ( const QTime& t : {a2, a3, a4, a5, a6, a7, a8, a9} )
            result = std::max(result, t);
        return result;
    }
    Q_INVOKABLE QString join(const QString& a, const QString& b, const QStringList& rest)
    {
        return (QStringList{a, b} + rest).join(',');
    }
    // A bool followed by a double needs padding between them; a wrong offset would spoil the value
    // or its sign.
    Q_INVOKABLE double mixed(bool flag, double value) { return flag ? value : -value; }
    // The type is incomplete here, so nothing but its address can be used.
    Q_INVOKABLE void take_opaque(const OpaqueValue& value) { (void)&value; }
    // Starts at 1, the single point that path_ is given, and shows whether a path set by a script
    // has arrived.
    Q_INVOKABLE int path_size() const { return path_.size(); }

    int touches = 0;

public Q_SLOTS:
    void touch() { touches++; }
    int touch_count() const { return touches; }

protected Q_SLOTS:
    void protected_slot() {}

Q_SIGNALS:
    void touched();

private:
    Mode mode_ = Idle;
    QUrl url_;
    QPointer<CallHost> peer_;
    QString hidden_;
    short small_ = 0;
    math::bezier::Bezier path_{{math::bezier::Point(QPointF(1, 1))}};
    QColor color_ = Qt::red;
};

/// A subclass without its own script class, and one with it.
class UnboundCallHost : public CallHost
{
    Q_OBJECT
public:
    using CallHost::CallHost;
};

// In C++ this add() hides those of the base, but the meta-object lists them all. The extra 1000
// marks this one: add(1, 2, 3) gives 1006.
class DerivedCallHost : public CallHost
{
    Q_OBJECT
    Q_PROPERTY(int extra MEMBER extra)
public:
    using CallHost::CallHost;
    Q_INVOKABLE int add(int a, int b, int c) { return a + b + c + 1000; }
    int extra = 5;
};

} // namespace kelvane::app::scripting::python::test
