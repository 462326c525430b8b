/*
 * Declares the format through which SVG files are opened and saved. Reading and writing are
 * implemented apart, and the options from save_settings come back to on_save as its settings map.
 */
#pragma once

#include "editor/core/io/io_registry.hpp"

namespace kelvane::io::svg {

/// SVG drawings, plain or gzip-compressed: opening reads them into a document, saving writes one with SMIL animation.
class SvgFormat : public ImportExport
{
    Q_OBJECT

public:
    QString name() const override { return tr("SVG"); }
    QString slug() const override { return QStringLiteral("svg"); }
    QStringList extensions() const override
    {
        return {QStringLiteral("svg"), QStringLiteral("svgz")};
    }
    bool can_open() const override { return true; }
    bool can_save() const override { return true; }
    bool holds_one_composition() const override { return true; }

    bool on_open(QIODevice& file, const QString& filename, model::Document* document,
                 const QVariantMap& settings) override;
    // Null when no font of the composition's document has a source to write, since there is then
    // nothing to choose.
    std::unique_ptr<app::settings::SettingsGroup>
    save_settings(model::Composition* composition) const override;
    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;

    static Autoreg<SvgFormat> autoreg;
};

} // namespace kelvane::io::svg
