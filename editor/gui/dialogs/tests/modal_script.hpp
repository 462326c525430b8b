#pragma once

#include <deque>
#include <functional>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace kelvane::gui::test {

/**
 * Drives the modal dialogs a call opens, from inside their own event loops: each step is
 * offered the active modal widget until it takes it (returns true), then the next step is.
 */
class ModalScript
{
public:
    using Step = std::function<bool(QWidget*)>;

    ModalScript()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
    }

    /// Adds a step run once a visible modal widget of type T is active.
    template <class T, class F>
    ModalScript& on(F action)
    {
        if ( steps.empty() )
            clock.start();
        steps.push_back([action](QWidget* widget) mutable {
            auto* typed = qobject_cast<T*>(widget);
            if ( !typed || !typed->isVisible() )
                return false;
            action(typed);
            return true;
        });
        timer.start();
        return *this;
    }

    /// Whether every step ran (a script that gave up on a blocked dialog is not done).
    bool done() const { return steps.empty() && !gave_up; }

private:
    void poll()
    {
        if ( steps.empty() )
        {
            timer.stop();
            return;
        }
        QWidget* widget = QApplication::activeModalWidget();
        if ( widget && steps.front()(widget) )
        {
            steps.pop_front();
            clock.start();
            return;
        }
        // A dialog the script does not expect would block the test for good: give up on the
        // remaining steps and close it, so the test fails instead of hanging.
        if ( clock.elapsed() > 60000 )
        {
            steps.clear();
            gave_up = true;
            if ( auto* dialog = qobject_cast<QDialog*>(widget) )
                dialog->reject();
        }
    }

    std::deque<Step> steps;
    QTimer timer;
    QElapsedTimer clock;
    bool gave_up = false;
};

} // namespace kelvane::gui::test
