#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/property_traits.hpp"

namespace kelvane::model {
class BaseProperty;
class Object;
} // namespace kelvane::model

namespace kelvane::io::kelvane {

/**
 * The editor's own document format: one indented JSON object holding every property of
 * every object, keyframes, references by uuid, metadata and the whole asset tree.
 */
class KelvaneFormat : public ImportExport
{
    Q_OBJECT

public:
    static constexpr int format_version = 8;

    QString name() const override { return tr("Kelvane Animation"); }
    QString slug() const override { return QStringLiteral("kelvane"); }
    QStringList extensions() const override { return {QStringLiteral("deru")}; }
    bool can_open() const override { return true; }
    bool can_save() const override { return true; }

    bool on_open(QIODevice& file, const QString& filename, model::Document* document,
                 const QVariantMap& settings) override;
    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;

    static QJsonObject format_metadata();
    static QJsonDocument to_json(model::Document* document);
    static QJsonObject to_json(model::Object* object);
    static QJsonValue to_json(model::BaseProperty* property);
    static QJsonValue to_json(const QVariant& value, model::PropertyTraits traits);
    static QJsonValue to_json(const QVariant& value);

    static Autoreg<KelvaneFormat> autoreg;

private:
    /// Adds the composition a loaded document lacks, with the error, or accepts it.
    bool finish_open(model::Document* document);
};

} // namespace kelvane::io::kelvane
