#pragma once

#include <QColor>
#include <QLineEdit>

#include <memory>

namespace color_widgets {

// A text field holding a colour as "#rrggbb", or "#aarrggbb" when alpha is shown and not opaque.
// It also reads colour names and the CSS forms "rgb(r, g, b)" and "rgba(r, g, b, a)".
class ColorLineEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged DESIGNABLE true USER true)
    Q_PROPERTY(bool showAlpha READ showAlpha WRITE setShowAlpha DESIGNABLE true)
    Q_PROPERTY(bool previewColor READ previewColor WRITE setPreviewColor DESIGNABLE true)

public:
    explicit ColorLineEdit(QWidget* parent = nullptr);
    ~ColorLineEdit() override;

    QColor color() const;
    bool showAlpha() const;
    bool previewColor() const;

    // The text for a colour, as the field shows it.
    static QString colorText(const QColor& color, bool show_alpha);
    // The colour a text means; invalid when it means none.
    static QColor parseColor(const QString& text);

public Q_SLOTS:
    void setColor(const QColor& color);
    void setShowAlpha(bool show);
    void setPreviewColor(bool preview);

Q_SIGNALS:
    // The colour changed, by code or by the user.
    void colorChanged(const QColor& color);
    // The user typed a valid colour.
    void colorEdited(const QColor& color);
    // The user finished editing (Return or leaving the field) with a valid colour.
    void colorEditingFinished(const QColor& color);

private:
    void on_text_edited(const QString& text);
    void on_editing_finished();
    void update_preview();

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
