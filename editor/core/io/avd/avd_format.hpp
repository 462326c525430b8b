/*
 * Presents Android drawables to the editor as one format and hands the work over: opening goes
 * through an AvdParser and saving through an AvdRenderer, each made anew for a single call.
 */
#pragma once

#include "editor/core/io/io_registry.hpp"

namespace kelvane::io::avd {

/// Android vector and animated-vector drawables: read into a document, written as one animated-vector file.
class AvdFormat : public ImportExport
{
    Q_OBJECT

public:
    QString name() const override { return tr("Android Vector Drawable"); }
    QString slug() const override { return QStringLiteral("avd"); }
    QStringList extensions() const override { return {QStringLiteral("xml")}; }
    bool can_open() const override { return true; }
    bool can_save() const override { return true; }
    bool holds_one_composition() const override { return true; }

    // Takes forced_size and default_time from the settings. Malformed XML is reported as an error
    // message and gives false.
    bool on_open(QIODevice& file, const QString& filename, model::Document* document,
                 const QVariantMap& settings) override;
    bool on_save(QIODevice& file, const QString& filename, model::Composition* composition,
                 const QVariantMap& settings) override;

    static Autoreg<AvdFormat> autoreg;
};

} // namespace kelvane::io::avd
