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

private:
    void populate_view(QListWidget* list, const QStringList& paths);

    std::unique_ptr<Ui::AboutDialog> d;
};

} // namespace kelvane::gui
