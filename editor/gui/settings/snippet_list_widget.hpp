#pragma once

#include <memory>

#include <QWidget>

namespace kelvane::gui {

/// The user's snippets: Python files in the writable data folder "snippets", created,
/// renamed, edited, deleted from the list and run through the script console.
class SnippetListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SnippetListWidget(QWidget* parent = nullptr);
    ~SnippetListWidget() override;

public Q_SLOTS:
    void snippet_new();
    void snippet_edit();
    void snippet_delete();
    void snippet_run();
    void snippet_reload();

Q_SIGNALS:
    void run_snippet(const QString& code);
    void warning(const QString& message, const QString& title);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
