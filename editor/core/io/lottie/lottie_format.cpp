/*
 * Moves compositions and documents between the model and Lottie JSON. Saving builds a
 * LottieExporterState for the one call, lets it convert the composition to a CBOR tree and writes
 * that tree as JSON text. Loading from a file or from bytes meets in load_text, which hands either
 * pieces of the text or one parsed object to a LottieImporterState. Parse failures are reported
 * through the message signal and a false return.
 */
#include "editor/core/io/lottie/lottie_format.hpp"

#include <utility>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "editor/core/io/lottie/cbor_write_json.hpp"
#include "editor/core/io/lottie/json_pieces.hpp"
#include "editor/core/io/lottie/lottie_exporter_state.hpp"
#include "editor/core/io/lottie/lottie_importer_state.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::io::lottie {

// The keys are a contract with saving: on_save looks up "pretty" and "strip" by these strings and
// passes the whole map on to the exporter.
std::unique_ptr<app::settings::SettingsGroup> LottieFormat::save_settings(model::Composition*) const
{
    using app::settings::Setting;
    std::vector<Setting> settings;
    settings.emplace_back(QStringLiteral("pretty"), tr("Pretty"), tr("Pretty print the JSON"),
                          false);
    settings.emplace_back(QStringLiteral("strip"), tr("Strip"), tr("Strip unused properties"),
                          false);
    settings.emplace_back(QStringLiteral("auto_embed"), tr("Embed Images"),
                          tr("Automatically embed non-embedded images"), false);
    settings.emplace_back(QStringLiteral("old_kf"), tr("Legacy Keyframes"),
                          tr("Compatibility with lottie-web versions prior to 5.0.0"), false);
    return std::make_unique<app::settings::SettingsGroup>(std::move(settings));
}

bool LottieFormat::on_open(QIODevice& file, const QString& filename, model::Document* document,
                           const QVariantMap&)
{
    const QString folder = filename.isEmpty() ? QString() : QFileInfo(filename).absolutePath();
    return load_text(file.readAll(), document, folder);
}

bool LottieFormat::on_save(QIODevice& file, const QString& filename,
                           model::Composition* composition, const QVariantMap& settings)
{
    // A key absent from the map reads as false, so empty settings give compact, unstripped output.
    const bool pretty = settings.value(QStringLiteral("pretty")).toBool();
    const bool strip = settings.value(QStringLiteral("strip")).toBool();
    detail::LottieExporterState exporter(this, composition, strip, false, settings, filename);
    // Must be set before to_json runs, and to the same value as the compact argument below,
    // because layers become text during conversion. False still prewrites them, only indented;
    // leaving it unset is what keeps them as objects.
    exporter.prewrite = !pretty;
    return cbor_write_json(exporter.to_json(), !pretty, file);
}

// Leaves prewrite unset, so the caller gets a tree whose layers and shapes are still maps.
QCborMap LottieFormat::to_json(model::Composition* composition, bool strip, bool strip_raster,
                               const QVariantMap& settings, const QString& output_file)
{
    detail::LottieExporterState exporter(this, composition, strip, strip_raster, settings,
                                         output_file);
    return exporter.to_json();
}

bool LottieFormat::parse_json(const QByteArray& data, QJsonObject& object)
{
    QJsonParseError error;
    QJsonDocument json = QJsonDocument::fromJson(data, &error);
    if ( error.error != QJsonParseError::NoError )
    {
        emit message(tr("Could not parse JSON: %1").arg(error.errorString()), app::log::Error);
        return false;
    }
    // Valid JSON can still be refused here: [1] parses without error but has no object at its
    // root.
    if ( !json.isObject() )
    {
        emit message(tr("No JSON object found"), app::log::Error);
        return false;
    }
    object = json.object();
    return true;
}

bool LottieFormat::load_json(const QByteArray& data, model::Document* document,
                             const QString& base_dir)
{
    return load_text(data, document, base_dir);
}

// Takes the bytes by value so that it can let go of them early; memory is freed only if the caller
// keeps no shared copy.
bool LottieFormat::load_text(QByteArray data, model::Document* document, const QString& base_dir)
{
    detail::LottieImporterState importer(document, this, base_dir);
    // The layers and their shapes of a large file are parsed one at a time where the text
    // allows: its tree is several times its text. A small text parses whole, without the
    // pass that finds the pieces.
    detail::LottiePieces pieces;
    if ( data.size() >= pieces_from_ && detail::split_lottie(data, pieces) )
    {
        // The importer holds only a pointer, so pieces has to stay alive until load returns.
        importer.pieces = &pieces;
        importer.load(std::exchange(pieces.root, {}));
        return true;
    }
    QJsonObject json;
    {
        // The text goes once parsed: it would otherwise be held beside its tree and the
        // document made from it.
        const QByteArray text = std::exchange(data, {});
        if ( !parse_json(text, json) )
            return false;
    }
    importer.load(std::move(json));
    return true;
}

} // namespace kelvane::io::lottie
