/*
 * Ties a font asset to the font database: whenever the stored bytes change, they are installed and
 * the asset's handle is replaced.
 */
#include "editor/core/model/assets/embedded_font.hpp"

#include <QIcon>

#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/theme_icon.hpp"

namespace kelvane::model {

KELVANE_OBJECT_REGISTER(EmbeddedFont)

EmbeddedFont::EmbeddedFont(Document* document) : Asset(document) {}

EmbeddedFont::EmbeddedFont(Document* document, CustomFont font)
    : Asset(document), custom_font(std::move(font))
{
    // Setting the bytes leads back to the same record by its digest, so the URLs read next are
    // still those of the given font.
    data.set(custom_font.data());
    source_url.set(custom_font.source_url());
    css_url.set(custom_font.css_url());
}

void EmbeddedFont::on_data_changed()
{
    // The new handle exists before the old one is released, so identical bytes are not uninstalled
    // in between.
    custom_font = CustomFontDatabase::instance().add_font({}, data.get());
}

QString EmbeddedFont::object_name() const
{
    return custom_font.family() + ' ' + custom_font.style_name();
}

QString EmbeddedFont::type_name_human() const
{
    return tr("Font");
}

QIcon EmbeddedFont::instance_icon() const
{
    return theme_icon(QStringLiteral("font"));
}

bool EmbeddedFont::remove_if_unused(bool clean_lists)
{
    return detail::remove_curated_asset(this, clean_lists, document()->assets()->fonts()->values);
}

} // namespace kelvane::model
