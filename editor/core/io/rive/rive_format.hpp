#pragma once

#include <QJsonDocument>

#include "editor/core/io/io_registry.hpp"

namespace kelvane::io::rive {

/// Rive runtime files, version 7: read into documents, written from them, and dumped as
/// JSON for scripts and debugging.
class RiveFormat : public ImportExport
{
    Q_OBJECT

public:
    QString name() const override { return tr("Rive Animation"); }
    QString slug() const override { return QStringLiteral("rive"); }
    QStringList extensions() const override { return {QStringLiteral("riv")}; }
    bool can_open() const override { return true; }
    bool can_save() const override { return true; }

    bool on_open(QIODevice& file, const QString& filename, model::Document* document,
                 const QVariantMap& settings) override;
    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;

    /// Every record of a Rive file, typed or not; null for data that is not a Rive file.
    Q_INVOKABLE QJsonDocument to_json(const QByteArray& data);
    /// The dump as indented UTF-8 JSON text.
    Q_INVOKABLE QByteArray to_json_data(const QByteArray& data);

    static constexpr int supported_major = 7;
    static Autoreg<RiveFormat> autoreg;
};

} // namespace kelvane::io::rive
