#pragma once

#include <memory>

#include <QDialog>
#include <QUrl>

namespace kelvane::gui {

/**
 * Browses and searches the animations of the LottieFiles service, a page at a time, and
 * hands back the chosen animation: "Open" ends with 3, "Import" with 2, "Close" rejects.
 */
class LottieFilesSearchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LottieFilesSearchDialog(QWidget* parent = nullptr);
    /// Talks to another GraphQL endpoint; one that is neither https nor on this machine is refused.
    LottieFilesSearchDialog(const QUrl& endpoint, QWidget* parent);
    ~LottieFilesSearchDialog() override;

    static QUrl default_endpoint();

    const QUrl& selected_url() const;
    const QString& selected_name() const;

public Q_SLOTS:
    void clicked_search();
    void clicked_next();
    void page_changed(int page);
    void clicked_open();
    void clicked_import();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
