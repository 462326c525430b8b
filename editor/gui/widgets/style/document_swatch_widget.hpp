#pragma once

#include <memory>

#include <QWidget>

namespace color_widgets {
class ColorPaletteModel;
} // namespace color_widgets

namespace kelvane::model {
class BrushStyle;
class Document;
class NamedColor;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * The swatch dock: the document's named colours as a grid of cells, kept in step with the
 * document both ways (cell i is always named colour i). Links fills and strokes to named
 * colours, gathers the document's plain colours and loads and saves installed palettes.
 */
class DocumentSwatchWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DocumentSwatchWidget(QWidget* parent = nullptr);
    ~DocumentSwatchWidget() override;

    void set_document(model::Document* document);
    void set_palette_model(color_widgets::ColorPaletteModel* model);
    void add_new_color(const QColor& color);
    model::NamedColor* current_color() const;

signals:
    /// The user chose a brush style (null: unlink) for the fill side.
    void current_color_def(kelvane::model::BrushStyle* style);
    /// The same for the stroke side.
    void secondary_color_def(kelvane::model::BrushStyle* style);
    void needs_new_color();

public slots:
    void swatch_link(int index, Qt::KeyboardModifiers modifiers);
    void swatch_add();
    void swatch_palette_color_added(int index);
    void swatch_palette_color_removed(int index);
    void swatch_palette_color_changed(int index);
    void swatch_doc_color_added(int position, kelvane::model::NamedColor* color);
    void swatch_doc_color_removed(int position);
    void swatch_doc_color_changed(int position, kelvane::model::NamedColor* color);
    void swatch_menu(int index);
    void generate();
    void open();
    void save();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
