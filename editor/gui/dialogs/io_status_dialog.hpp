#pragma once

#include <memory>

#include <QDialog>
#include <QIcon>

#include "editor/app/log/log_line.hpp"

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::gui {

/**
 * Reports one run of a file format: hidden while the run goes well, shown as soon as there
 * is a determinate progress, a message or a failure. Signals of a format running on a
 * worker thread arrive queued, in emission order.
 */
class IoStatusDialog : public QDialog
{
    Q_OBJECT

public:
    IoStatusDialog(const QIcon& icon, const QString& title, bool delete_on_close,
                   QWidget* parent = nullptr);
    ~IoStatusDialog() override;

    /// Prepares a new run of format, described by text, and listens to it.
    void reset(io::ImportExport* format, const QString& text);
    void disconnect_import_export();
    /// Whether a message of any severity arrived in this run.
    bool has_errors() const;
    /// The final state of a run that ends without a completion signal.
    void show_errors(const QString& clean_text, const QString& problem_text);
    /// Ends as failed a run that stopped before its format said it completed, after taking
    /// in what the format reported from a worker thread.
    void finish_failed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private Q_SLOTS:
    void _on_error(const QString& message, kelvane::app::log::Severity severity);
    void _on_progress(int value);
    void _on_progress_max_changed(int max);
    void _on_completed(bool success);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
