#pragma once

#include <QColor>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Shows a widget at a size and waits until the platform has exposed it.
inline void show_at(QWidget& widget, QSize size)
{
    widget.resize(size);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// A double click as the window system delivers it: a click, then the double-click event.
inline void double_click(QWidget* widget, const QPoint& pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Presses at one point, drags through the others and releases at the last, as a user does.
inline void drag(QWidget* widget, const std::vector<QPoint>& path)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, path.front());
    for ( std::size_t i = 1; i < path.size(); i++ )
        QTest::mouseMove(widget, path[i]);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, path.back());
}

inline bool near_color(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Records which of the watched signals fired, in order.
struct SignalLog
{
    QStringList names;

    template <class Sender, class Signal>
    void watch(Sender* sender, Signal signal, const QString& name)
    {
        QObject::connect(sender, signal, sender, [this, name] { names.push_back(name); });
    }
};
