#pragma once

// A real main window for the saving and import tests, with its private state in reach, a
// folder of its own and the log lines it writes.

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "editor/app/log/logger.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/dialogs/tests/modal_script.hpp"
#include "editor/gui/window/kelvane_window_private.hpp"

namespace kelvane::gui::test {

// The window keeps its state behind a private pointer; an explicit instantiation may name a
// private member, which hands that pointer to the tests without widening the class.
template <auto Member>
struct PrivateOf
{
    friend auto& window_private(KelvaneWindow& window) { return *(window.*Member); }
};
template struct PrivateOf<&KelvaneWindow::d>;
auto& window_private(KelvaneWindow& window);
using WindowPrivate =
    std::remove_reference_t<decltype(window_private(std::declval<KelvaneWindow&>()))>;

class WindowIoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<KelvaneWindow>(false, false);
        d = &window_private(*window);
        ASSERT_NE(d->current_document, nullptr);
        ASSERT_NE(d->comp, nullptr);
        log_connection =
            QObject::connect(&app::log::Logger::instance(), &app::log::Logger::logged,
                             [this](const app::log::LogLine& line) { log.push_back(line); });
    }

    void TearDown() override
    {
        QObject::disconnect(log_connection);
        window.reset();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    static io::ImportExport* format(const QString& slug)
    {
        return io::IoRegistry::instance().from_slug(slug);
    }

    model::Document* document() const { return d->current_document.get(); }
    model::Composition* comp() const { return d->comp; }
    int composition_count() const
    {
        return int(document()->assets()->compositions()->values.size());
    }
    int undo_count() { return document()->undo_stack().index(); }
    QString status_text() const
    {
        return d->status_bar ? d->status_bar->currentMessage() : QString();
    }

    /// Whether a log line came from source with the text message.
    bool logged(const QString& source, const QString& message) const
    {
        for ( const auto& line : log )
            if ( line.source == source && line.message == message )
                return true;
        return false;
    }

    static QByteArray read(const QString& file_name)
    {
        QFile file(file_name);
        if ( !file.open(QIODevice::ReadOnly) )
            return {};
        return file.readAll();
    }

    static void write(const QString& file_name, const QByteArray& data)
    {
        QFile file(file_name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QTemporaryDir dir;
    std::unique_ptr<KelvaneWindow> window;
    WindowPrivate* d = nullptr;
    std::vector<app::log::LogLine> log;
    QMetaObject::Connection log_connection;
};

} // namespace kelvane::gui::test
