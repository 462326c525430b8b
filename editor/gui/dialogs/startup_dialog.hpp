#pragma once

#include <memory>

#include <QDialog>

namespace kelvane::model {
class Document;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * The greeting at start-up: a new document from a template preset or from a size, frame
 * rate and duration, or a recent file or a file to browse for.
 */
class StartupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StartupDialog(QWidget* parent = nullptr);
    ~StartupDialog() override;

    /// The document chosen in the dialog; read after the dialog was accepted.
    std::unique_ptr<model::Document> create() const;

Q_SIGNALS:
    void open_recent(const QString& path);
    void open_browse();

public Q_SLOTS:
    void reload_presets();
    void select_preset(const QModelIndex& index);
    void click_recent(const QModelIndex& index);
    void update_time_units();
    void update_startup_enabled(bool on);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
