#pragma once

#include <memory>

#include <QDialog>

class QListWidget;

namespace kelvane::gui {

namespace Ui {
class AboutDialog;
} // namespace Ui

/// Credits, the program's folders, system and library versions and the file formats.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

public Q_SLOTS:
    void open_user_data();
    void open_settings_file();
    void open_backup();
    void about_qt();
    void copy_system();
    void dir_open(const QModelIndex& index);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void populate_view(QListWidget* list, const QStringList& paths);
    /// Fills in the media library versions, once: the program loads those libraries with the
    /// video format, which it should not do for a dialog that is made but never shown.
    void show_media_versions();

    std::unique_ptr<Ui::AboutDialog> d;
};

} // namespace kelvane::gui
