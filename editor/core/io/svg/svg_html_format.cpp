#include "editor/core/io/svg/svg_html_format.hpp"

#include "editor/core/io/html/html_head.hpp"
#include "editor/core/io/svg/svg_renderer.hpp"

namespace kelvane::io::svg {

bool SvgHtmlFormat::on_save(QIODevice& file, const QString&, model::Composition* composition,
                            const QVariantMap&)
{
    SvgRenderer renderer(Smil, FontFaceUrl, [this](const QString& text) { warning(text); });
    // A page the device did not take whole is a failed save: the caller keeps the old file.
    return write_all(file, html_head(this, composition, {})) &&
           write_all(file, "<body><div id='animation'>") &&
           renderer.write_main(composition, &file, true) && write_all(file, "</div></body></html>");
}

} // namespace kelvane::io::svg
