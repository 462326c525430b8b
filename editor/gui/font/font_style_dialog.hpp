#pragma once

#include <memory>

#include <QDialog>

#include "editor/core/model/assets/custom_font_database.hpp"

namespace kelvane::gui::font {

/**
 * The editor's font chooser: a system, web or file/URL font with style and size, shown in a
 * shared preview. Return and Enter do not close it.
 */
class FontStyleDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FontStyleDialog(QWidget* parent = nullptr);
    ~FontStyleDialog() override;

    void set_font(const QFont& font);
    QFont selected_font() const;
    model::CustomFont custom_font() const;
    QStringList favourites() const;
    void set_favourites(const QStringList& favourites);
    void set_preview_text(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::font
