#pragma once

#include <memory>
#include <vector>

#include <QAction>
#include <QWidget>

#include "editor/app/log/log_line.hpp"

namespace kelvane::gui {

/**
 * The main window's message bar: a first-in, first-out queue of messages, the oldest on
 * screen with an icon for its severity and one button per action it carries.
 */
class WindowMessageWidget : public QWidget
{
    Q_OBJECT

public:
    struct Message
    {
        QString message;
        app::log::Severity severity = app::log::Info;
        /// Owned by the message: they go away with it, and so do their buttons.
        std::vector<std::unique_ptr<QAction>> actions;
    };

    explicit WindowMessageWidget(QWidget* parent = nullptr);
    ~WindowMessageWidget() override;

    /// Queues `message`; shows it at once when nothing else is waiting.
    void queue_message(Message message);
    /// Puts one message on screen, leaving the queue as it is.
    void show_message(const Message& message);

public slots:
    /// Drops the message on screen and shows the next one, or hides the bar.
    void next_message();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
