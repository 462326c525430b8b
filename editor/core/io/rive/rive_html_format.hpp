#pragma once

#include "editor/core/io/base.hpp"

namespace kelvane::io::rive {

/**
 * A web page that plays the document's Rive form with the Rive canvas runtime, the file
 * inline as a byte array. Setting "player_url": the address the runtime script loads from.
 * Not registered: the preview action makes one when it needs it.
 */
class RiveHtmlFormat : public ImportExport
{
    Q_OBJECT

public:
    static const QString default_player_url;

    QString name() const override { return tr("RIVE HTML Preview"); }
    QString slug() const override { return QStringLiteral("rive_html"); }
    QStringList extensions() const override
    {
        return {QStringLiteral("html"), QStringLiteral("htm")};
    }
    bool can_open() const override { return false; }
    bool can_save() const override { return true; }

    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;
};

} // namespace kelvane::io::rive
