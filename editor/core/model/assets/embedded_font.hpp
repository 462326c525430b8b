/*
 * Declares the document asset that pairs a font's bytes and URLs, kept as properties, with a live
 * handle on the installed font. Family, style and index are read through the handle and so follow
 * the bytes.
 */
#pragma once

#include "editor/core/model/assets/asset.hpp"
#include "editor/core/model/assets/custom_font_database.hpp"
#include "editor/core/model/property_macros.hpp"

namespace kelvane::model {

/// A font file stored in the document and installed in the custom font database.
class EmbeddedFont : public Asset
{
    Q_OBJECT
    KELVANE_OBJECT(EmbeddedFont)
    KELVANE_PROPERTY(QByteArray, data, {}, &EmbeddedFont::on_data_changed)
    KELVANE_PROPERTY(QString, source_url, {})
    KELVANE_PROPERTY(QString, css_url, {})

    Q_PROPERTY(QString family READ family)
    Q_PROPERTY(QString style_name READ style_name)
    Q_PROPERTY(int database_index READ database_index)

public:
    explicit EmbeddedFont(Document* document);
    EmbeddedFont(Document* document, CustomFont font);

    QString object_name() const override;
    QString type_name_human() const override;
    QIcon instance_icon() const override;
    bool remove_if_unused(bool clean_lists) override;

    QString family() const { return custom_font.family(); }
    QString style_name() const { return custom_font.style_name(); }
    int database_index() const { return custom_font.database_index(); }

    // Holding this handle keeps the font installed for as long as the asset lives. Replacing it
    // directly leaves the data property unchanged; setting data replaces it.
    CustomFont custom_font;

private:
    void on_data_changed();
};

} // namespace kelvane::model
