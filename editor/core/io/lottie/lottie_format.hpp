#pragma once

#include <QCborMap>
#include <QJsonObject>

#include "editor/core/io/io_registry.hpp"

namespace kelvane::io::lottie {

/**
 * Lottie animations: JSON as the lottie-web player reads it. The exporter and importer are
 * driven by the field table; the sticker and preview formats reuse to_json and load_json.
 */
class LottieFormat : public ImportExport
{
    Q_OBJECT

public:
    QString name() const override { return tr("Lottie Animation"); }
    QString slug() const override { return QStringLiteral("lottie"); }
    QStringList extensions() const override { return {QStringLiteral("json")}; }
    std::unique_ptr<app::settings::SettingsGroup>
    save_settings(model::Composition* composition) const override;
    bool can_open() const override { return true; }
    bool can_save() const override { return true; }

    bool on_open(QIODevice& file, const QString& filename, model::Document* document,
                 const QVariantMap& settings) override;
    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;

    /// The composition as a Lottie object tree, keys in file order; linked images inside the
    /// folder of output_file (where the JSON goes, when known) are named relative to it.
    QCborMap to_json(model::Composition* composition, bool strip = false, bool strip_raster = false,
                     const QVariantMap& settings = {}, const QString& output_file = {});
    /// Reads Lottie JSON into document; false when it is not JSON or holds no object.
    /// base_dir is the folder relative image paths resolve against (empty: none is read).
    bool load_json(const QByteArray& data, model::Document* document, const QString& base_dir = {});

    /// Texts of at least this many bytes are parsed a layer at a time, which keeps a large
    /// file's tree small; shorter ones are parsed whole, which is quicker. 0 reads every text
    /// that allows it in pieces.
    void set_pieces_from(qsizetype bytes) { pieces_from_ = bytes; }

    static Autoreg<LottieFormat> autoreg;

private:
    qsizetype pieces_from_ = qsizetype(1) << 20;

    /// The object of Lottie text; false (told) when it is not JSON or holds no object.
    bool parse_json(const QByteArray& data, QJsonObject& object);
    /// load_json of a text it may hold on to or drop once read.
    bool load_text(QByteArray data, model::Document* document, const QString& base_dir);
};

} // namespace kelvane::io::lottie
