// The document's fonts for viewers of the written SVG: a style sheet link, or @font-face
// rules naming the font file's address or carrying the file itself.
#include <QRawFont>

#include "editor/core/io/svg/font_weight.hpp"
#include "editor/core/io/svg/parser_base.hpp"
#include "editor/core/io/svg/svg_renderer_private.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/embedded_font.hpp"
#include "editor/core/model/document/document.hpp"

namespace kelvane::io::svg {

namespace {

// The rule text is built once and shared. Its places are, in order, the family, the style, the
// weight and the address inside url().
const QString& font_face_template()
{
    static const QString rule =
        QStringLiteral("\n@font-face {\n    font-family: '%1';\n    font-style: %2;\n    "
                       "font-weight: %3;\n    src: url(%4);\n}\n");
    return rule;
}

QString font_face(const model::EmbeddedFont* font, const QString& source)
{
    const QRawFont raw = font->custom_font.raw_font();
    // CSS knows the style by name; a number there would be dropped by every reader.
    const QString style =
        raw.style() == QFont::StyleNormal ? QStringLiteral("normal") : QStringLiteral("italic");
    // All four values go in through one arg call, so a family name that itself contains %2 is not
    // filled in again, as it would be with chained calls.
    return font_face_template().arg(font->custom_font.family(), style,
                                    QString::number(WeightConverter::qt_to_css(raw.weight())),
                                    source);
}

QString data_url(const QByteArray& data)
{
    // The subtype follows the bytes, not a file name: OpenType data is labelled x-font-opentype,
    // and data of another format x-font-ttf.
    const bool open_type =
        model::CustomFontDatabase::font_data_format(data) == model::FontFileFormat::OpenType;
    // Standard base64: the alphabet browsers decode in data URLs.
    return QStringLiteral("data:application/x-font-%1;charset=utf-8;base64,")
               .arg(open_type ? QStringLiteral("opentype") : QStringLiteral("ttf")) +
           QString::fromLatin1(data.toBase64());
}

} // namespace

// The first source that is set wins: a style sheet address, then a font file address, then the
// bytes. A font with both css_url and data gives ExternalStylesheet.
CssFontType SvgRenderer::suggested_type(model::EmbeddedFont* font)
{
    if ( !font->css_url.get().isEmpty() )
        return ExternalStylesheet;
    if ( !font->source_url.get().isEmpty() )
        return FontFaceUrl;
    if ( !font->data.get().isEmpty() )
        return EmbeddedData;
    return Ignore;
}

void SvgRenderer::Private::add_fonts(model::Document* document)
{
    if ( font_type == Ignore )
        return;
    QString css;
    for ( model::EmbeddedFont* font : document->assets()->fonts()->values )
    {
        if ( !font->custom_font.is_valid() )
            continue;
        // The mode chosen for the file is a ceiling, so this relies on the order of the enum's
        // values. With FontFaceUrl chosen, a font that suggests EmbeddedData is still embedded.
        switch ( std::min(font_type, SvgRenderer::suggested_type(font)) )
        {
            case ExternalStylesheet:
            {
                QDomElement link = element(svg, "link");
                // The XHTML namespace makes viewers treat this as HTML's link element rather than
                // an unknown SVG one.
                link.setAttribute(QStringLiteral("xmlns"),
                                  QStringLiteral("http://www.w3.org/1999/xhtml"));
                link.setAttribute(QStringLiteral("rel"), QStringLiteral("stylesheet"));
                link.setAttribute(QStringLiteral("href"), font->css_url.get());
                link.setAttribute(QStringLiteral("type"), QStringLiteral("text/css"));
                break;
            }
            case FontFaceUrl:
                css += font_face(font, font->source_url.get());
                break;
            case EmbeddedData:
                css += font_face(font, data_url(font->data.get()));
                break;
            case Ignore:
                break;
        }
    }
    // The rules of all fonts share one style element, which is left out when only links, or
    // nothing, were written.
    if ( !css.isEmpty() )
        element(svg, "style").appendChild(dom.createTextNode(css));
}

} // namespace kelvane::io::svg
