#pragma once

#include <memory>

#include <QModelIndex>
#include <QWidget>

#include "editor/core/model/assets/custom_font_database.hpp"

namespace kelvane::gui::font {

class GoogleFontsModel;

/**
 * The web-font page: searches the Google Fonts catalogue by name, writing system and
 * category, downloads a family's styles on first pick and builds the chosen font.
 */
class GoogleFontsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit GoogleFontsWidget(QWidget* parent = nullptr);
    ~GoogleFontsWidget() override;

    GoogleFontsModel* model() const;
    void set_font_size(double size);
    model::CustomFont custom_font() const;
    const QFont& selected_font() const;

Q_SIGNALS:
    void font_changed(const QFont& font);

public Q_SLOTS:
    void change_style(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::font
