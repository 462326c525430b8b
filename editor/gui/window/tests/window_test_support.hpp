#pragma once

// What the main-window tests share: a document snapshot for exact undo checks, a search
// through a menu by entry text, answers to modal dialogs and a disk with no room.

#include <csignal>
#include <functional>

#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QTimer>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>

#include "tests/support/menu_search.hpp"

#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "editor/gui/window/window_message_widget.hpp"

namespace kelvane::test {

/// The whole document as the native format writes it: equal snapshots, equal documents.
inline QByteArray snapshot(model::Document* document)
{
    return io::kelvane::KelvaneFormat::to_json(document).toJson(QJsonDocument::Compact);
}

using kelvane::test_support::find_action;

/// The shown button of the window's message bar with the given text, or null.
inline QPushButton* bar_button(gui::KelvaneWindow& window, const QString& text)
{
    // Buttons of messages already gone are deleted later: let that happen first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for ( auto button : window.findChild<gui::WindowMessageWidget*>("message_widget")
                            ->findChildren<QPushButton*>() )
        if ( button->text() == text && !button->isHidden() )
            return button;
    return nullptr;
}

/// The names of a shape list's elements, bottom first.
inline QStringList names(const model::ShapeListProperty& list)
{
    QStringList out;
    for ( model::ShapeElement* shape : list )
        out << shape->name.get();
    return out;
}

/// The titles of the undo steps from index first on.
inline QStringList undo_titles(model::Document* document, int first = 0)
{
    QStringList titles;
    QUndoStack& stack = document->undo_stack();
    for ( int i = first; i < stack.count(); i++ )
        titles << stack.text(i);
    return titles;
}

/**
 * Answers the modal dialogs of class D opened while it lives: answer runs on the dialog at
 * every tick until the dialog closes. A dialog still open after some ten seconds is
 * rejected, so a test fails instead of hanging.
 */
template <class D>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(D*)> answer)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, answer] {
            auto dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if ( !dialog )
                return;
            if ( ++ticks > 1000 )
                dialog->reject();
            else
                answer(dialog);
        });
        timer.start();
    }

private:
    QTimer timer;
    int ticks = 0;
};

/**
 * While it lives, a disk with room for the first few bytes of each file this process writes:
 * writes past them fail as on a full disk, and the signal the limit sends is ignored.
 */
class FullDisk
{
public:
    explicit FullDisk(rlim_t room = 64)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        ignored_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = before_;
        full.rlim_cur = room;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, ignored_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit before_{};
    void (*ignored_)(int) = nullptr;
};

} // namespace kelvane::test
