// The message bar: a queue shown one message at a time, with a button per action.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <gtest/gtest.h>

#include "editor/gui/window/window_message_widget.hpp"

using kelvane::gui::WindowMessageWidget;
namespace severity = kelvane::app::log;

namespace {

// Returns a message without actions. A test that wants buttons pushes its own QActions onto the
// result and then has to move it into the queue, because the actions are held by unique_ptr.
WindowMessageWidget::Message message(const QString& text,
                                     severity::Severity level = severity::Warning)
{
    WindowMessageWidget::Message result;
    result.message = text;
    result.severity = level;
    return result;
}

class WindowMessageBar : public testing::Test
{
protected:
    // Finds the label by object name, so renaming it in the widget makes findChild return null and
    // this dereference crash.
    QString shown() const { return bar.findChild<QLabel*>("label_message")->text(); }

    QPushButton* ignore() const { return bar.findChild<QPushButton*>("pushButton"); }

    /// The action buttons, left to right.
    std::vector<QPushButton*> buttons() const
    {
        // No event loop runs between the steps of a test, so pending deleteLater() calls are
        // carried out here. A button already scheduled for deletion would otherwise still sit in
        // the layout and be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QPushButton*> result;
        QLayout* layout = bar.findChild<QLayout*>("lay_buttons");
        // Layout items that hold no widget, such as spacers, give a null pointer, which the cast
        // passes on as null and the loop skips.
        for ( int i = 0; i < layout->count(); i++ )
            if ( auto button = qobject_cast<QPushButton*>(layout->itemAt(i)->widget()) )
                result.push_back(button);
        return result;
    }

    QImage icon_image() const { return bar.findChild<QLabel*>("label_icon")->pixmap().toImage(); }

    WindowMessageWidget bar{nullptr};
};

} // namespace

TEST_F(WindowMessageBar, ShowsOneMessageAtATime)
{
    EXPECT_TRUE(bar.isHidden());
    bar.queue_message(message("first"));
    bar.queue_message(message("second"));
    // The second message has to wait: queueing it must neither replace the first text nor hide the
    // bar.
    EXPECT_FALSE(bar.isHidden());
    EXPECT_EQ(shown(), "first");

    ignore()->click();
    EXPECT_EQ(shown(), "second");
    EXPECT_FALSE(bar.isHidden());

    ignore()->click();
    EXPECT_TRUE(bar.isHidden());

    // On an empty queue it only hides.
    bar.next_message();
    EXPECT_TRUE(bar.isHidden());
}

TEST_F(WindowMessageBar, ActionsGetButtonsThatRunThemThenMoveOn)
{
    int first_runs = 0;
    int second_runs = 0;
    // Filled from inside the action's handler, which is the one moment that tells whether the
    // action runs before or after the bar moves on.
    QString shown_when_run;
    WindowMessageWidget::Message asked = message("Load it?", severity::Info);
    asked.actions.push_back(std::make_unique<QAction>("One"));
    asked.actions.push_back(std::make_unique<QAction>("Two"));
    QObject::connect(asked.actions[0].get(), &QAction::triggered, [&] { first_runs++; });
    QObject::connect(asked.actions[1].get(), &QAction::triggered, [&] {
        second_runs++;
        shown_when_run = shown();
    });
    // Moving the message hands over the QAction objects themselves, so the connections made above
    // stay in force.
    bar.queue_message(std::move(asked));
    bar.queue_message(message("after"));

    auto shown_buttons = buttons();
    ASSERT_EQ(shown_buttons.size(), 2u);
    EXPECT_EQ(shown_buttons[0]->text(), "One");
    EXPECT_EQ(shown_buttons[1]->text(), "Two");
    // The ignore button is not among the two counted above, so it lives outside lay_buttons.
    EXPECT_EQ(ignore()->text(), "Ignore");

    shown_buttons[1]->click();
    EXPECT_EQ(first_runs, 0);
    EXPECT_EQ(second_runs, 1);
    // The action ran while its message was still up, then the next one came.
    EXPECT_EQ(shown_when_run, "Load it?");
    EXPECT_EQ(shown(), "after");
    EXPECT_TRUE(buttons().empty());
}

TEST_F(WindowMessageBar, IconFollowsSeverityAndQuestion)
{
    // An icon theme of our own, one colour per icon, so the icons can be told apart.
    QTemporaryDir themes;
    // The folder has to match the Directories entry of the index below, and must exist before the
    // images are saved into it.
    QDir(themes.path()).mkpath("probe/64x64/status");
    QFile index(themes.filePath("probe/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=probe\nDirectories=64x64/status\n\n"
                "[64x64/status]\nSize=64\nType=Fixed\n");
    // Closing flushes the index to disk, so the theme loader reads it whole.
    index.close();
    const std::pair<const char*, QColor> icons[] = {
        {"dialog-question", Qt::blue},
        {"dialog-information", Qt::green},
        {"dialog-warning", Qt::yellow},
        {"dialog-error", Qt::red},
    };
    for ( const auto& [name, color] : icons )
    {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(themes.filePath(QString("probe/64x64/status/%1.png").arg(name))));
    }
    // The icon theme is global to the process, so the old values are kept for the end of the test.
    // The ASSERTs come before the switch, so an early return cannot leave the probe theme in
    // place.
    QStringList old_paths = QIcon::themeSearchPaths();
    QString old_theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName("probe");

    // Reads the middle of a 64x64 icon, well away from its edges.
    auto colour_shown = [this] { return icon_image().pixelColor(32, 32); };

    // Blue takes both an action and a text that asks; the two cases after this one each drop one
    // of these and must turn green.
    WindowMessageWidget::Message question = message("Load it?", severity::Info);
    question.actions.push_back(std::make_unique<QAction>("Yes"));
    bar.queue_message(std::move(question));
    EXPECT_EQ(colour_shown(), QColor(Qt::blue));
    // Clears the bar so that the next queued message is shown at once instead of waiting behind
    // this one.
    bar.next_message();

    // The same text without an action is information, and so is a statement with one.
    bar.queue_message(message("Load it?", severity::Info));
    EXPECT_EQ(colour_shown(), QColor(Qt::green));
    bar.next_message();
    WindowMessageWidget::Message statement = message("Loaded.", severity::Info);
    statement.actions.push_back(std::make_unique<QAction>("Fine"));
    bar.queue_message(std::move(statement));
    EXPECT_EQ(colour_shown(), QColor(Qt::green));
    bar.next_message();

    bar.queue_message(message("careful", severity::Warning));
    EXPECT_EQ(colour_shown(), QColor(Qt::yellow));
    bar.next_message();
    bar.queue_message(message("bad", severity::Error));
    EXPECT_EQ(colour_shown(), QColor(Qt::red));
    EXPECT_EQ(icon_image().size(), QSize(64, 64));

    QIcon::setThemeSearchPaths(old_paths);
    QIcon::setThemeName(old_theme);
}

TEST_F(WindowMessageBar, LanguageChangeKeepsTheShownText)
{
    bar.queue_message(message("kept"));
    // Qt sends this event when a translator changes. Retranslating resets the fixed texts of a
    // form, and the message text, set at run time, must survive that.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&bar, &change);
    EXPECT_EQ(shown(), "kept");
    EXPECT_EQ(ignore()->text(), "Ignore");
}
