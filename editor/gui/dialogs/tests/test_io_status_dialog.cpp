/*
 * Drives the status dialog by emitting the signals of a fake format by hand and reading the
 * dialog's child widgets back by object name. A run starts with reset(), which ties the dialog to
 * the format; progress and message signals follow, and completed() ends the run and cuts the tie.
 * The cases check when a run makes the dialog visible, which rows it lists, how long rows are laid
 * out, that signals from another thread keep their order, and when a self-deleting dialog goes
 * away.
 */
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "editor/gui/dialogs/io_status_dialog.hpp"
#include "test_format.hpp"

using namespace kelvane;
using kelvane::gui::IoStatusDialog;
using kelvane::gui::test::TestFormat;

namespace {

struct StatusDialogTest : ::testing::Test
{
    // Declared before the dialog and so destroyed after it: the dialog never outlives the format
    // it was reset to.
    TestFormat format{"status", {"st"}};
    IoStatusDialog dialog{QIcon(), "Open File", false};

    QStringList items() const
    {
        QStringList texts;
        auto* list = dialog.findChild<QListWidget*>("list_widget");
        for ( int i = 0; i < list->count(); ++i )
            texts.push_back(list->item(i)->text());
        return texts;
    }
    // isHidden() reports the group box's own state. isVisible() would be false whenever the dialog
    // itself is not on screen, so it could not tell the two cases apart.
    bool issues_shown() const { return !dialog.findChild<QGroupBox*>("group_box")->isHidden(); }
    bool close_enabled() const
    {
        return dialog.findChild<QDialogButtonBox*>("button_box")->isEnabled();
    }
    QString label() const { return dialog.findChild<QLabel*>("label")->text(); }
};

TEST_F(StatusDialogTest, FormOfTheDialog)
{
    EXPECT_EQ(dialog.windowTitle(), "Open File");
    EXPECT_EQ(dialog.objectName(), "IoStatusDialog");
    EXPECT_EQ(dialog.findChild<QLabel*>("icon_label")->maximumSize(), QSize(64, 64));
    // With the minimum at 0 too, a maximum of 0 makes QProgressBar a busy indicator, which fits a
    // run whose length is not known yet.
    EXPECT_EQ(dialog.findChild<QProgressBar*>("progress_bar")->maximum(), 0);
    EXPECT_FALSE(close_enabled());
}

TEST_F(StatusDialogTest, RunsShowOnlyWhenThereIsSomethingToSee)
{
    dialog.reset(&format, "quiet.st");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(label(), "quiet.st");
    // Progress without a maximum, followed by success and no messages, gives the user nothing to
    // read, so the dialog stays hidden for the whole run.
    emit format.progress(3);
    emit format.completed(true);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(close_enabled());

    dialog.reset(&format, "notes.st");
    EXPECT_FALSE(close_enabled());
    EXPECT_FALSE(issues_shown());
    emit format.message("just so you know", app::log::Info);
    // A severity made by a cast must still give a row. Only the icon is missing, which the null
    // check below confirms.
    emit format.message("odd severity", app::log::Severity(7));
    emit format.completed(true);
    EXPECT_TRUE(dialog.isVisible());
    // An informational message is enough for has_errors(): it tells whether the run reported
    // messages, not how serious they were.
    EXPECT_TRUE(dialog.has_errors());
    EXPECT_EQ(items(), (QStringList{"just so you know", "odd severity"}));
    EXPECT_TRUE(dialog.findChild<QListWidget*>("list_widget")->item(1)->icon().isNull());
    // Hidden by hand so that the visibility check of the next run proves that the failure itself
    // brought the dialog up.
    dialog.hide();

    dialog.reset(&format, "broken.st");
    EXPECT_TRUE(items().isEmpty());
    EXPECT_FALSE(issues_shown());
    emit format.completed(false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(items(), QStringList{"Operation Failed"});
    EXPECT_TRUE(issues_shown());
    // The "Operation Failed" row is put in by the dialog for a failed run without messages, and it
    // does not count as a reported error.
    EXPECT_FALSE(dialog.has_errors());
    EXPECT_TRUE(dialog.findChild<QProgressBar*>("progress_bar")->isHidden());

    // The completed run is disconnected: later signals of the format reach nothing.
    emit format.message("late", app::log::Error);
    EXPECT_EQ(items(), QStringList{"Operation Failed"});
}

TEST_F(StatusDialogTest, ProgressMaximumShowsTheDialog)
{
    dialog.reset(&format, "long.st");
    emit format.progress_max_changed(10);
    EXPECT_TRUE(dialog.isVisible());
    emit format.progress(4);
    EXPECT_EQ(dialog.findChild<QProgressBar*>("progress_bar")->value(), 4);
    EXPECT_EQ(dialog.findChild<QProgressBar*>("progress_bar")->maximum(), 10);
}

TEST_F(StatusDialogTest, ValidationResult)
{
    dialog.reset(&format, "sticker");
    // No completed() is emitted here: show_errors() ends the run itself, enables the buttons and
    // picks the first text for an empty list, the second otherwise.
    dialog.show_errors("No issues found", "Some issues detected");
    EXPECT_EQ(label(), "No issues found");
    EXPECT_TRUE(close_enabled());
    EXPECT_FALSE(dialog.isVisible());

    dialog.reset(&format, "sticker");
    emit format.message("too big", app::log::Warning);
    dialog.show_errors("No issues found", "Some issues detected");
    EXPECT_EQ(label(), "Some issues detected");
    EXPECT_TRUE(issues_shown());
}

TEST_F(StatusDialogTest, LongWarningsWrapInsteadOfScrollingSideways)
{
    const QString warning =
        "Image https://images.example.invalid/collections/2026/spring/banner-large.png was "
        "not loaded: it waits as a pending asset";
    // The width is fixed so that the long warning cannot fit on one line, while the row heights
    // are compared with the font's own metrics.
    dialog.resize(420, 320);
    dialog.reset(&format, "remote.svg");
    emit format.message(warning, app::log::Warning);
    emit format.message("short", app::log::Warning);
    emit format.completed(true);
    // Row rectangles mean something only after the list has been laid out, so the window has to be
    // exposed and pending events handled first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();

    auto* list = dialog.findChild<QListWidget*>("list_widget");
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    const QRect long_row = list->visualItemRect(list->item(0));
    const QRect short_row = list->visualItemRect(list->item(1));
    EXPECT_LE(long_row.right(), list->viewport()->width());
    EXPECT_GE(long_row.height(), 2 * list->fontMetrics().height()) << "the warning takes lines";
    EXPECT_LT(short_row.height(), 2 * list->fontMetrics().height());
    // Wrapping is a matter of display; the stored text gets no line breaks.
    EXPECT_EQ(items().first(), warning);
}

TEST_F(StatusDialogTest, SignalsFromAWorkerThreadArriveInOrder)
{
    dialog.reset(&format, "threaded.st");
    // The dialog lives in the main thread, so what the worker emits is queued for it. Nothing is
    // delivered while wait() blocks; the loop below does that.
    QThread* worker = QThread::create([this] {
        emit format.progress_max_changed(100);
        for ( int i = 0; i < 20; ++i )
            emit format.message(QString::number(i), app::log::Warning);
        emit format.progress(100);
        emit format.completed(true);
    });
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    delete worker;

    QElapsedTimer timer;
    timer.start();
    // completed() is emitted last, so once the buttons are enabled all 20 messages have been
    // handled. The time limit turns a lost signal into a failure instead of a hang.
    while ( !close_enabled() && timer.elapsed() < 60000 )
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    QStringList expected;
    for ( int i = 0; i < 20; ++i )
        expected.push_back(QString::number(i));
    EXPECT_EQ(items(), expected);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(close_enabled());
}

TEST(StatusDialogLifetime, DeletesItselfAfterItsRun)
{
    TestFormat format("status", {"st"});
    QPointer<IoStatusDialog> quiet = new IoStatusDialog(QIcon(), "", true);
    quiet->reset(&format, "ok");
    emit format.completed(true);
    // deleteLater() takes effect only when its event is delivered. No event loop runs here, so the
    // event is sent explicitly, and QPointer turns null when the object dies.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(quiet.isNull());

    QPointer<IoStatusDialog> shown = new IoStatusDialog(QIcon(), "", true);
    shown->reset(&format, "bad");
    emit format.completed(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A failed run leaves the dialog open to be read; its deletion waits for close(). The
    // assertion guards the dereference that follows.
    ASSERT_FALSE(shown.isNull());
    shown->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

} // namespace
