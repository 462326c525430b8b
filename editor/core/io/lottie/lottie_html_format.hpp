#pragma once

#include "editor/core/io/base.hpp"
#include "editor/core/io/html/html_head.hpp"

namespace kelvane::io::lottie {

/**
 * A web page that plays a composition with the lottie-web player, its Lottie JSON inline.
 * Settings: "renderer" ("svg", "canvas" or "html"; anything else is written as the
 * player's default) and "player_url", the address the player script loads from.
 */
class LottieHtmlFormat : public ImportExport
{
    Q_OBJECT

public:
    static const QString default_player_url;

    QString name() const override { return tr("Lottie HTML Preview"); }
    QString slug() const override { return QStringLiteral("lottie_html"); }
    QStringList extensions() const override
    {
        return {QStringLiteral("html"), QStringLiteral("htm")};
    }
    bool can_open() const override { return false; }
    bool can_save() const override { return true; }

    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;

    /// The page from its document type to the end of its head, extra closing the head.
    static QByteArray html_head(ImportExport* format, model::Composition* composition,
                                const QString& extra)
    {
        return io::html_head(format, composition, extra);
    }
};

} // namespace kelvane::io::lottie
