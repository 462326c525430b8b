#pragma once

#include <deque>
#include <functional>

#include <QApplication>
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
    template<class T, class F>
    ModalScript& on(F action)
    {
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

    bool done() const { return steps.empty(); }

private:
    void poll()
    {
        if ( steps.empty() )
        {
            timer.stop();
            return;
        }
        if ( QWidget* widget = QApplication::activeModalWidget() )
        {
            if ( steps.front()(widget) )
                steps.pop_front();
        }
    }

    std::deque<Step> steps;
    QTimer timer;
};

} // namespace kelvane::gui::test
