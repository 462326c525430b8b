#pragma once

#include <memory>

#include <QModelIndex>
#include <QWidget>

namespace kelvane::gui::font {

class FontModel;

/**
 * The system-font page: a family table with favourites, the family's styles, a writing
 * system and pitch filters, and a size; builds a font from them and reports every change.
 */
class FontStyleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FontStyleWidget(QWidget* parent = nullptr);
    ~FontStyleWidget() override;

    FontModel* model();
    const QFont& selected_font() const;
    void set_font(const QFont& font);

Q_SIGNALS:
    void font_edited(const QFont& font);
    void font_changed(const QFont& font);

public Q_SLOTS:
    void family_edited(const QString& family);
    void family_selected(const QModelIndex& index);
    void family_clicked(const QModelIndex& index);
    void style_selected(const QModelIndex& index);
    void filter_flags_changed();
    void system_changed(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::font
