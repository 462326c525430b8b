/*
 * Checks what the about dialog shows and when it gathers it, by finding its widgets by object name
 * and comparing them with the application, the format registry and the clipboard. A counting
 * format put into the registry reveals when library versions are requested. The tests touch
 * process-wide state, such as the registry and the data folder, and take their own entries out
 * again.
 */
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "editor/app/application.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/gui/dialogs/about_dialog.hpp"

using namespace kelvane;
using kelvane::gui::AboutDialog;

namespace {

/// Stands in for the video format, which the program loads with the media libraries: it
/// counts how often it is asked for their versions.
class CountingVideoFormat : public io::ImportExport
{
    Q_OBJECT

public:
    QString name() const override { return "Counting video"; }
    QString slug() const override { return "video"; }
    QStringList extensions() const override { return {}; }
    bool can_open() const override { return false; }
    bool can_save() const override { return false; }
    int priority() const override { return 100; }

    // Q_INVOKABLE puts the method into the meta-object, so it can be called by name through a base
    // class pointer.
    Q_INVOKABLE QString library_versions() const
    {
        asked++;
        return "Lavu 1.2.3";
    }

    // Mutable because library_versions is const and still has to count its calls.
    mutable int asked = 0;
};

// The main window makes its about dialog at start; showing the dialog is what may load the
// media libraries, not making it.
TEST(AboutDialog, MediaVersionsAreAskedForWhenShown)
{
    auto& registry = io::IoRegistry::instance();
    auto* video = static_cast<CountingVideoFormat*>(
        registry.register_object(std::make_unique<CountingVideoFormat>()));
    // Takes the format out of the shared registry on leaving the test, however it ends. Being
    // declared before the dialog, it is destroyed after it, so the dialog does not outlive the
    // format's registration.
    struct Unregister
    {
        io::ImportExport* format;
        ~Unregister() { io::IoRegistry::instance().unregister(format); }
    } unregister{video};

    AboutDialog dialog;
    EXPECT_EQ(video->asked, 0);
    dialog.show();
    EXPECT_EQ(video->asked, 1);
    EXPECT_EQ(dialog.findChild<QTableWidget*>("view_system")->item(8, 0)->text(), "Lavu 1.2.3");
    dialog.hide();
    dialog.show();
    // The second showing must reuse the versions from the first, so the count stays at one.
    EXPECT_EQ(video->asked, 1);
}

TEST(AboutDialog, SystemTableCopiesTenLines)
{
    // Name and version are set before the dialog is made, as its title and first line are expected
    // to show them.
    QGuiApplication::setApplicationDisplayName("Kelvane Test");
    QCoreApplication::setApplicationVersion("1.2.3");
    AboutDialog dialog;
    dialog.findChild<QPushButton*>("pushButton")->click();
    QStringList lines = QGuiApplication::clipboard()->text().split('\n');
    // Ten lines that each end in a newline split into eleven parts, the last of them empty.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_TRUE(lines.back().isEmpty());
    EXPECT_EQ(lines[0], "Kelvane Test: 1.2.3");
    EXPECT_EQ(lines[2], "Kernel: " + QSysInfo::kernelType() + " " + QSysInfo::kernelVersion());
    EXPECT_TRUE(lines[7].startsWith("Potrace: "));
    // The line must be longer than its label, so a version has to follow.
    EXPECT_GT(lines[7].size(), int(QString("Potrace: ").size()));
    EXPECT_TRUE(lines[9].startsWith("libarchive: "));
    EXPECT_EQ(dialog.findChild<QLabel*>("label_title")->text(), "Kelvane Test");
}

TEST(AboutDialog, PathsFormatsAndCredits)
{
    AboutDialog dialog;
    auto* app = app::Application::instance();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("line_user_data")->text(), app->writable_data_path({}));
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("line_backup")->text().endsWith("backup"));
    auto* data = dialog.findChild<QListWidget*>("view_data");
    EXPECT_EQ(data->count(), app->data_paths_unchecked({}).size());
    auto* icons = dialog.findChild<QListWidget*>("view_icons");
    // Paths that start with :/ are Qt resources built into the program, not folders a user could
    // open.
    for ( int i = 0; i < icons->count(); i++ )
        EXPECT_FALSE(icons->item(i)->text().startsWith(":/"));

    const auto& importers = io::IoRegistry::instance().importers();
    auto* input = dialog.findChild<QTableWidget*>("table_formats_input");
    ASSERT_EQ(input->rowCount(), int(importers.size()));
    for ( int row = 0; row < input->rowCount(); row++ )
    {
        EXPECT_EQ(input->item(row, 1)->text(), importers[row]->slug());
        EXPECT_EQ(input->item(row, 2)->text(), importers[row]->extensions().join(", "));
    }
    EXPECT_EQ(dialog.findChild<QLabel*>("label_output")->text(), "Output Formats ");
    EXPECT_EQ(dialog.findChild<QLabel*>("credits")->text(), "Could not find AUTHORS.md");

    QDir().mkpath(app->writable_data_path({}));
    QFile authors(app->writable_data_path("AUTHORS.md"));
    ASSERT_TRUE(authors.open(QIODevice::WriteOnly));
    // The bytes \xc3\xa9 are one character in UTF-8, so the comparison below fails if the file is
    // read in another encoding.
    authors.write("# Team\n\nAnn \xc3\xa9\n");
    authors.close();
    AboutDialog with_credits;
    // The file can go before the checks because the constructor has already read it, and removing
    // it lets a later dialog find no credits again.
    authors.remove();
    EXPECT_EQ(with_credits.findChild<QLabel*>("credits")->text(),
              QString::fromUtf8("# Team\n\nAnn \xc3\xa9\n"));
    EXPECT_EQ(with_credits.findChild<QLabel*>("credits")->textFormat(), Qt::MarkdownText);
}

} // namespace

#include "test_about_dialog.moc"
