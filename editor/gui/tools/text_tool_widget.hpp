#pragma once

#include <QFont>

#include "editor/gui/tools/shape_tool_widget.hpp"

namespace kelvane::model {
class Document;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * Options of the text tool: the shape-creation choices plus the family, style and size of
 * new text, and the full font dialog behind "Advanced...". The family, style and size are
 * kept in the settings; every change is announced through font_changed.
 */
class TextToolWidget : public ShapeToolWidget
{
    Q_OBJECT

public:
    explicit TextToolWidget(QWidget* parent = nullptr);

    QFont font() const;
    /// Shows a font taken from outside (the text being edited) without saving it.
    void set_font(const QFont& font);
    /// The text the font dialog previews.
    void set_preview_text(const QString& text);
    /// The document whose own fonts the family list offers.
    void set_document(model::Document* document);

signals:
    void font_changed(const QFont& font);
    /// The user chose a custom font in the dialog; its index in the custom font database.
    void custom_font_selected(int database_index);

private:
    class Private;
    Private* dd() const;
    friend class Private;
};

} // namespace kelvane::gui
