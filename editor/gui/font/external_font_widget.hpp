#pragma once

#include <memory>

#include <QWidget>

#include "editor/core/model/assets/custom_font_database.hpp"

namespace kelvane::gui::font {

/**
 * Loads fonts from a typed URL or path, or from a picked font file or style sheet, lists
 * the families found with their styles and lets the user choose family, style and size.
 * Every font it loaded stays installed while the widget lives.
 */
class ExternalFontWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ExternalFontWidget(QWidget* parent = nullptr);
    ~ExternalFontWidget() override;

    model::CustomFont custom_font() const;
    void set_font_size(double size);
    const QFont& selected_font() const;

Q_SIGNALS:
    void font_changed(const QFont& font);

public Q_SLOTS:
    void url_changed(const QString& url);
    void load_url();
    void url_from_file();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::font
