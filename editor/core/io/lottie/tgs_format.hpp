#pragma once

#include "editor/core/io/lottie/lottie_format.hpp"

namespace kelvane::io::lottie {

/**
 * Telegram animated stickers: compact Lottie with a "tgs" key, gzip-compressed, checked
 * against the sticker rules on every save; a sticker that breaks one is not written.
 */
class TgsFormat : public LottieFormat
{
    Q_OBJECT

public:
    /// Stickers larger than this after compression are refused by Telegram.
    static constexpr qint64 max_compressed_size = 64 * 1024;

    QString name() const override { return tr("Telegram Animated Sticker"); }
    QString slug() const override { return QStringLiteral("tgs"); }
    QStringList extensions() const override { return {QStringLiteral("tgs")}; }
    std::unique_ptr<app::settings::SettingsGroup> save_settings(model::Composition*) const override
    {
        return {};
    }
    bool can_open() const override { return true; }
    bool can_save() const override { return true; }

    bool on_open(QIODevice& file, const QString& filename, model::Document* document,
                 const QVariantMap& settings) override;
    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;

    /// Reports every sticker rule the document breaks as a message of this format; true when
    /// no rule of severity Error is broken.
    bool validate(model::Document* document, model::Composition* composition);
    /// Reports a compressed sticker over the size limit; true when it is within it.
    bool check_size(qint64 compressed_size);

    static Autoreg<TgsFormat> autoreg;
};

/// Reports every Discord sticker rule the document breaks as a message of format.
void validate_discord(model::Document* document, model::Composition* composition,
                      LottieFormat* format);

} // namespace kelvane::io::lottie
