/*
 * Keeps a colour and its text form in step. Typing is parsed on each edit, and the held colour
 * changes only when the text means a valid colour, so half-typed text does no harm. When editing
 * finishes, the text is rewritten from the held colour. Setting the colour by code takes a
 * separate path that emits colorChanged but not colorEdited.
 */
#include "compat/color_widgets/color_line_edit.hpp"

#include <QRegularExpression>

namespace color_widgets {

class ColorLineEdit::Private
{
public:
    QColor color = Qt::white;
    bool show_alpha = false;
    bool preview = false;
};

ColorLineEdit::ColorLineEdit(QWidget* parent) : QLineEdit(parent), d(std::make_unique<Private>())
{
    setText(colorText(d->color, d->show_alpha));
    // textEdited fires for user edits but not for setText, so rewriting the text in code does not
    // come back as an edit.
    connect(this, &QLineEdit::textEdited, this, &ColorLineEdit::on_text_edited);
    connect(this, &QLineEdit::editingFinished, this, &ColorLineEdit::on_editing_finished);
}

ColorLineEdit::~ColorLineEdit() = default;

QColor ColorLineEdit::color() const
{
    return d->color;
}
bool ColorLineEdit::showAlpha() const
{
    return d->show_alpha;
}
bool ColorLineEdit::previewColor() const
{
    return d->preview;
}

QString ColorLineEdit::colorText(const QColor& color, bool show_alpha)
{
    // Red with alpha 128 reads "#80ff0000" when alpha is shown, and "#ff0000" when it is not.
    if ( show_alpha && color.alpha() != 255 )
        return color.name(QColor::HexArgb);
    return color.name(QColor::HexRgb);
}

// Tries the CSS forms first, then bare hex digits, and leaves the rest, such as names and "#"
// forms, to QColor.
QColor ColorLineEdit::parseColor(const QString& input)
{
    QString text = input.trimmed();
    if ( text.isEmpty() )
        return {};

    static const QRegularExpression css(
        QStringLiteral(
            R"(^rgba?\s*\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*([0-9.]+%?)\s*)?\)$)"),
        QRegularExpression::CaseInsensitiveOption);
    auto match = css.match(text);
    if ( match.hasMatch() )
    {
        auto channel = [&](int i) { return match.captured(i).toInt(); };
        // An out-of-range channel rejects the text instead of being clamped: rgb(256, 0, 0) gives
        // an invalid colour.
        if ( channel(1) > 255 || channel(2) > 255 || channel(3) > 255 )
            return {};
        int alpha = 255;
        if ( match.capturedLength(4) )
        {
            QString a = match.captured(4);
            // Both "0.5" and "50%" become 0.5 and then 128 of 255, while "128" is used as it is.
            // "1" counts as a fraction and means opaque.
            double value = a.endsWith('%') ? a.chopped(1).toDouble() / 100 : a.toDouble();
            // CSS writes alpha as a fraction; a number above 1 is taken as 0-255.
            alpha = value <= 1 ? qRound(value * 255) : qRound(value);
            if ( alpha > 255 )
                return {};
        }
        return QColor(channel(1), channel(2), channel(3), alpha);
    }

    // Lets the user leave out the "#": "f00" is read as "#f00". Eight digits put alpha first, as
    // colorText writes it.
    static const QRegularExpression bare_hex(
        QStringLiteral("^([0-9a-fA-F]{3}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if ( bare_hex.match(text).hasMatch() )
        text.prepend('#');
    return QColor::fromString(text);
}

void ColorLineEdit::setColor(const QColor& color)
{
    // Stopping on an equal colour leaves the text alone and emits nothing.
    if ( color == d->color )
        return;
    d->color = color;
    setText(colorText(color, d->show_alpha));
    update_preview();
    Q_EMIT colorChanged(color);
}

void ColorLineEdit::setShowAlpha(bool show)
{
    d->show_alpha = show;
    setText(colorText(d->color, show));
}

void ColorLineEdit::setPreviewColor(bool preview)
{
    d->preview = preview;
    update_preview();
}

void ColorLineEdit::on_text_edited(const QString& text)
{
    QColor parsed = parseColor(text);
    if ( !parsed.isValid() )
        return;
    // With alpha hidden the text cannot show it, so the held alpha is kept rather than reset by
    // typing.
    if ( !d->show_alpha )
        parsed.setAlpha(d->color.alpha());
    bool changed = parsed != d->color;
    d->color = parsed;
    update_preview();
    if ( changed )
        Q_EMIT colorChanged(parsed);
    // Emitted for each valid edit, even when the new text means the same colour as before.
    Q_EMIT colorEdited(parsed);
}

void ColorLineEdit::on_editing_finished()
{
    QColor parsed = parseColor(text());
    if ( parsed.isValid() )
        Q_EMIT colorEditingFinished(d->color);
    // Whatever was typed, the field ends up showing the colour it holds.
    setText(colorText(d->color, d->show_alpha));
}

void ColorLineEdit::update_preview()
{
    if ( !d->preview )
    {
        // An empty style sheet removes the preview colours set earlier.
        setStyleSheet({});
        return;
    }
    QColor background = d->color;
    background.setAlpha(255);
    // Black text on light backgrounds and white on dark ones keeps the field readable.
    QColor foreground = background.lightnessF() > 0.5 ? Qt::black : Qt::white;
    setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; }")
                      .arg(background.name(), foreground.name()));
}

} // namespace color_widgets
