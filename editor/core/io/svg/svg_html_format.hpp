#pragma once

#include "editor/core/io/base.hpp"

namespace kelvane::io::svg {

/**
 * A web page showing a composition's animated SVG over a checkerboard, for the web preview.
 * Made for one preview; never listed among the formats of the open and save dialogs.
 */
class SvgHtmlFormat : public ImportExport
{
    Q_OBJECT

public:
    QString name() const override { return tr("SVG Preview"); }
    QString slug() const override { return QStringLiteral("svg_html"); }
    QStringList extensions() const override
    {
        return {QStringLiteral("html"), QStringLiteral("htm")};
    }
    bool can_open() const override { return false; }
    bool can_save() const override { return true; }

    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;
};

} // namespace kelvane::io::svg
