// Work that outlives a crash: a run killed right after an autosave, a run started again over
// the same folders. The backup is offered, what comes back counts as unsaved, and the backup
// goes only once the work is saved or the user lets it go.
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <QUuid>
#include <gtest/gtest.h>

#include "tests/support/windowed_child.hpp"
#include "tests/support/xvfb_display.hpp"
#include "window_test_support.hpp"

#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/gui/entry/kelvane_app.hpp"
#include "editor/gui/window/kelvane_window.hpp"
#include "editor/gui/window/window_message_widget.hpp"

using namespace kelvane;
using kelvane::gui::KelvaneWindow;
using kelvane::test::bar_button;

namespace {

struct RecoveryCase
{
    const char* name;
    /// The document was opened from a file (else it was never saved).
    bool saved;
    /// On a real X display rather than offscreen.
    bool xvfb;
};

const RecoveryCase cases[] = {
    {"saved", true, false},
    {"never_saved", false, false},
    {"saved_on_x", true, true},
};

model::Layer* first_layer(KelvaneWindow& window)
{
    model::Composition* comp = window.current_composition();
    if ( !comp || comp->shapes.size() == 0 )
        return nullptr;
    return qobject_cast<model::Layer*>(comp->shapes[0]);
}

/// Runs close, answering the save prompt with button; whether the prompt came.
bool answering(QMessageBox::StandardButton button, const std::function<void()>& close)
{
    bool asked = false;
    test::ModalAnswer<QMessageBox> answer([&asked, button](QMessageBox* box) {
        asked = box->windowTitle() == "Closing Animation";
        box->button(button)->click();
    });
    close();
    return asked;
}

QStringList backups_in(const QString& folder)
{
    return QDir(folder).entryList({"*.bak.deru"}, QDir::Files | QDir::Hidden, QDir::Name);
}

class WindowRecovery : public testing::TestWithParam<RecoveryCase>
{
protected:
    QString file() const { return qEnvironmentVariable("KV_RECOVERY_FILE"); }
    QString file_backup() const
    {
        QFileInfo info(file());
        return info.dir().filePath("." + info.fileName() + ".bak.deru");
    }
    static QString backup_folder() { return gui::KelvaneApp::instance()->backup_path(); }

    void show(KelvaneWindow& window)
    {
        if ( !GetParam().xvfb )
            return;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    /// The run that crashes: an edit, one autosave, then it waits to be killed.
    void edit_and_back_up()
    {
        KelvaneWindow window(false, false);
        show(window);
        if ( GetParam().saved )
            window.document_open(file());
        first_layer(window)->name.set_undoable(QStringLiteral("Recovered"), true);
        QTimerEvent tick(1);
        QCoreApplication::sendEvent(&window, &tick);
        QString backup = GetParam().saved ? file_backup() : QString();
        if ( !GetParam().saved && backups_in(backup_folder()).size() == 1 )
            backup = QDir(backup_folder()).filePath(backups_in(backup_folder())[0]);
        ASSERT_TRUE(QFileInfo(backup).size() > 0);
        std::printf("backed up\n");
        std::fflush(stdout);
        QEventLoop().exec();
    }

    /// A run started while the first one still edits: that run's backup is not offered here.
    void see_live_backup()
    {
        KelvaneWindow window(false, false);
        show(window);
        if ( GetParam().saved )
            window.document_open(file());
        else
            window.offer_unsaved_backups();
        EXPECT_EQ(bar_button(window, "Close Document") != nullptr, GetParam().saved);
        EXPECT_EQ(bar_button(window, "Load Backup"), nullptr);
        EXPECT_EQ(bar_button(window, "Discard Backup"), nullptr);
    }

    /// The run started again: the offer, the load, the prompts.
    void recover()
    {
        KelvaneWindow window(false, false);
        show(window);
        QString backup;
        if ( GetParam().saved )
        {
            window.document_open(file());
            backup = file_backup();
        }
        else
        {
            // A second backup of the same kind, to be discarded from its notice.
            QStringList found = backups_in(backup_folder());
            ASSERT_EQ(found.size(), 1);
            QDir folder(backup_folder());
            ASSERT_TRUE(QFile::copy(
                folder.filePath(found[0]),
                folder.filePath(QUuid::createUuid().toString(QUuid::Id128) + ".bak.deru")));
            window.offer_unsaved_backups();
            QPushButton* discard = bar_button(window, "Discard Backup");
            ASSERT_NE(discard, nullptr);
            discard->click();
            found = backups_in(backup_folder());
            ASSERT_EQ(found.size(), 1);
            backup = folder.filePath(found[0]);
        }
        ASSERT_TRUE(QFile::exists(backup));

        QPushButton* load = bar_button(window, "Load Backup");
        ASSERT_NE(load, nullptr);
        load->click();
        ASSERT_NE(first_layer(window), nullptr);
        EXPECT_EQ(first_layer(window)->name.get(), "Recovered");
        const QString name = GetParam().saved ? file() : QString("New Animation");
        EXPECT_EQ(window.windowTitle().toStdString(), (name + " *").toStdString());
        EXPECT_TRUE(QFile::exists(backup));

        // File > Close asks, and Cancel keeps the work and its backup.
        QAction* close_document = window.findChild<QAction*>("action_close");
        ASSERT_NE(close_document, nullptr);
        EXPECT_TRUE(
            answering(QMessageBox::Cancel, [close_document] { close_document->trigger(); }));
        EXPECT_TRUE(QFile::exists(backup));
        EXPECT_EQ(first_layer(window)->name.get(), "Recovered");

        // Saved: the work goes to its own file; never saved: the user lets it go.
        bool closed = false;
        auto last = GetParam().saved ? QMessageBox::Save : QMessageBox::Discard;
        EXPECT_TRUE(answering(last, [&] { closed = window.close(); }));
        EXPECT_TRUE(closed);
        EXPECT_FALSE(QFile::exists(backup));
        EXPECT_TRUE(backups_in(backup_folder()).isEmpty());
    }
};

/// The editor test program again, in one step of the case, over the run's folders.
QProcessEnvironment step_environment(const QString& step, const QString& home, const QString& file,
                                     const QString& display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KV_RECOVERY_STEP", step);
    env.insert("KV_TEST_HOME", home);
    env.insert("KV_RECOVERY_FILE", file);
    if ( !display.isEmpty() )
    {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
        const std::string asan = test::windowed_child_asan_options();
        if ( !asan.empty() )
            env.insert("ASAN_OPTIONS", QString::fromStdString(asan));
    }
    return env;
}

QString this_test_filter()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
}

/// Waits for the line the crashing run writes after its autosave; what it wrote otherwise.
testing::AssertionResult backed_up(QProcess& run)
{
    QByteArray out;
    while ( run.waitForReadyRead(60000) || run.canReadLine() )
    {
        while ( run.canReadLine() )
        {
            QByteArray line = run.readLine();
            if ( line == "backed up\n" )
                return testing::AssertionSuccess();
            out += line;
        }
    }
    return testing::AssertionFailure()
           << out.toStdString() << run.readAllStandardError().toStdString();
}

/// Runs one step of this test in a program of its own; whether it passed, with its output.
testing::AssertionResult passes(const QProcessEnvironment& environment)
{
    QProcess run;
    run.setProcessEnvironment(environment);
    run.start(QCoreApplication::applicationFilePath(), {this_test_filter()});
    if ( !run.waitForFinished(120000) )
        return testing::AssertionFailure() << "the step did not finish";
    const QByteArray out = run.readAllStandardOutput() + run.readAllStandardError();
    if ( run.exitCode() != 0 || !out.contains("[  PASSED  ] 1 test") )
        return testing::AssertionFailure() << out.toStdString();
    return testing::AssertionSuccess();
}

} // namespace

TEST_P(WindowRecovery, WorkComesBackAfterACrash)
{
    const QString step = qEnvironmentVariable("KV_RECOVERY_STEP");
    if ( step == "crash" )
        return edit_and_back_up();
    if ( step == "restart" )
        return recover();
    if ( step == "live" )
        return see_live_backup();

    std::unique_ptr<test::XvfbDisplay> xvfb;
    if ( GetParam().xvfb )
    {
        xvfb = std::make_unique<test::XvfbDisplay>();
        if ( xvfb->display.isEmpty() )
            GTEST_SKIP() << "Xvfb is missing (package xvfb)";
    }
    const QString display = xvfb ? xvfb->display : QString();

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString file = root.filePath("files/c.deru");
    ASSERT_TRUE(QDir().mkpath(root.filePath("files")));
    {
        KelvaneWindow window(false, false);
        first_layer(window)->name.set(QStringLiteral("Original"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        io::kelvane::KelvaneFormat format;
        ASSERT_TRUE(format.save(out, file, window.current_composition(), {}));
    }
    const QString home = root.filePath("home");

    QProcess crashing;
    crashing.setProcessEnvironment(step_environment("crash", home, file, display));
    crashing.start(QCoreApplication::applicationFilePath(), {this_test_filter()});
    ASSERT_TRUE(backed_up(crashing));
    EXPECT_TRUE(passes(step_environment("live", home, file, display)));
    crashing.kill();
    ASSERT_TRUE(crashing.waitForFinished(30000));
    EXPECT_EQ(crashing.exitStatus(), QProcess::CrashExit);

    EXPECT_TRUE(passes(step_environment("restart", home, file, display)));

    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray content = saved.readAll();
    EXPECT_EQ(content.contains("Recovered"), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowRecovery, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<RecoveryCase>& info) {
                             return std::string(info.param.name);
                         });
