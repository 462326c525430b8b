/*
 * Shows queued messages one at a time in a bar with an icon, a text and a button for each action.
 * The front of the queue is the message on display: queue_message() shows the bar when the queue
 * was empty, and next_message() removes the front, then shows the next one or hides the bar. The
 * Ignore button and the action buttons all end in next_message(). The buttons of a message
 * disappear with its actions, once the message has left the queue.
 */
#include "editor/gui/window/window_message_widget.hpp"

#include <deque>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvane::gui {

namespace {

QString tr_bar(const char* text)
{
    // The context is given by name because the form class below has no tr() of its own;
    // translations are looked up under the widget's name.
    return QCoreApplication::translate("kelvane::gui::WindowMessageWidget", text);
}

class Ui_WindowMessageWidget
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* horizontalWidget_3 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label_icon = nullptr;
    QLabel* label_message = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* lay_buttons = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* pushButton = nullptr;

    void setupUi(QWidget* bar)
    {
        if ( bar->objectName().isEmpty() )
            bar->setObjectName(QStringLiteral("WindowMessageWidget"));
        bar->resize(512, 130);
        QSizePolicy policy = bar->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
        // Fixed height keeps the bar at the height its layout asks for, while its width follows
        // the window.
        policy.setVerticalPolicy(QSizePolicy::Fixed);
        bar->setSizePolicy(policy);

        verticalLayout = new QVBoxLayout(bar);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        horizontalWidget_3 = new QWidget(bar);
        horizontalWidget_3->setObjectName(QStringLiteral("horizontalWidget_3"));
        horizontalWidget_3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        horizontalLayout = new QHBoxLayout(horizontalWidget_3);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        label_icon = new QLabel(horizontalWidget_3);
        label_icon->setObjectName(QStringLiteral("label_icon"));
        // show_message() reads this height as the side of the icon.
        label_icon->setFixedSize(64, 64);
        horizontalLayout->addWidget(label_icon);
        label_message = new QLabel(horizontalWidget_3);
        label_message->setObjectName(QStringLiteral("label_message"));
        horizontalLayout->addWidget(label_message);
        verticalLayout->addWidget(horizontalWidget_3);

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        widget = new QWidget(bar);
        widget->setObjectName(QStringLiteral("widget"));
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        lay_buttons = new QHBoxLayout(widget);
        lay_buttons->setObjectName(QStringLiteral("lay_buttons"));
        // The action buttons sit left of the stretching spacer and the Ignore button right of it,
        // so it keeps its place however many actions there are.
        horizontalLayout_2->addWidget(widget);
        horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_2->addItem(horizontalSpacer);
        pushButton = new QPushButton(bar);
        pushButton->setObjectName(QStringLiteral("pushButton"));
        pushButton->setIcon(QIcon::fromTheme(QStringLiteral("dialog-close")));
        horizontalLayout_2->addWidget(pushButton);
        verticalLayout->addLayout(horizontalLayout_2);

        retranslateUi(bar);
        // The bar is a plain QWidget here, so the slot is looked up by name at run time. Renaming
        // next_message() would still compile, but the button would stop working.
        QObject::connect(pushButton, SIGNAL(clicked()), bar, SLOT(next_message()));
        QMetaObject::connectSlotsByName(bar);
    }

    void retranslateUi(QWidget*)
    {
        // A placeholder never seen by the user, as show_message() sets the real text before the
        // bar is shown.
        label_message->setText(tr_bar("Message Here"));
        pushButton->setText(tr_bar("Ignore"));
    }
};

/// The theme icon name for a message; empty for a severity the bar does not know.
QString icon_name(const WindowMessageWidget::Message& message)
{
    switch ( message.severity )
    {
        case app::log::Warning:
            return QStringLiteral("dialog-warning");
        case app::log::Error:
            return QStringLiteral("dialog-error");
        case app::log::Info:
            // "Reload the file?" with at least one action counts as a question; the same text
            // without actions gets the information icon.
            if ( !message.actions.empty() && message.message.endsWith('?') )
                return QStringLiteral("dialog-question");
            return QStringLiteral("dialog-information");
    }
    return {};
}

} // namespace

class WindowMessageWidget::Private : public Ui_WindowMessageWidget
{
public:
    // Each message stays here for as long as it is shown, since its buttons are connected to its
    // actions.
    std::deque<Message> messages;
};

WindowMessageWidget::WindowMessageWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->setupUi(this);
    hide();
}

WindowMessageWidget::~WindowMessageWidget() = default;

void WindowMessageWidget::queue_message(Message message)
{
    d->messages.push_back(std::move(message));
    // A size of 1 means that nothing was on display. With more, the new message waits until
    // next_message() reaches it.
    if ( d->messages.size() == 1 )
    {
        // The stored element is used, because the parameter has been moved from.
        show_message(d->messages.front());
        show();
    }
}

void WindowMessageWidget::show_message(const Message& message)
{
    d->label_message->setText(message.message);

    QString icon = icon_name(message);
    if ( !icon.isEmpty() )
    {
        int side = d->label_icon->height();
        d->label_icon->setPixmap(QIcon::fromTheme(icon).pixmap(side, side, QIcon::Normal));
    }

    for ( const auto& action : message.actions )
    {
        auto button = new QPushButton(this);
        button->setIcon(action->icon());
        button->setText(action->text());
        button->setToolTip(action->toolTip());
        d->lay_buttons->addWidget(button);
        // The action runs before its message (and with it the action) goes away.
        connect(button, &QPushButton::clicked, action.get(), &QAction::trigger);
        connect(button, &QPushButton::clicked, this, &WindowMessageWidget::next_message);
        // Popping the message destroys its actions, and this removes their buttons. It has to be
        // deleteLater: the clicked button is still emitting its signal at that moment, and
        // deleting it at once would pull it away from under the call.
        connect(action.get(), &QObject::destroyed, button, &QObject::deleteLater);
    }
}

void WindowMessageWidget::next_message()
{
    // Guards against a call with nothing queued, as pop_front() on an empty deque is undefined.
    if ( !d->messages.empty() )
        d->messages.pop_front();

    if ( d->messages.empty() )
        hide();
    else
        show_message(d->messages.front());
}

void WindowMessageWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the button is translated again: retranslateUi() would also replace the message on
    // display with the placeholder.
    if ( event->type() == QEvent::LanguageChange )
        d->pushButton->setText(tr_bar("Ignore"));
}

} // namespace kelvane::gui
