#pragma once

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/left_out.hpp"

namespace kelvane::io::aep {

class RiffChunk;

/// Opens binary After Effects projects (RIFF or RIFX containers); import only.
class AepFormat : public ImportExport
{
    Q_OBJECT

public:
    QString name() const override { return tr("Adobe After Effects Project"); }
    QString slug() const override { return QStringLiteral("aep"); }
    QStringList extensions() const override { return {QStringLiteral("aep")}; }
    bool can_open() const override { return true; }
    bool can_save() const override { return false; }

    bool on_open(QIODevice& file, const QString& filename, model::Document* document,
                 const QVariantMap& settings) override;

    static Autoreg<AepFormat> autoreg;

    /// What the import under way leaves out of the document, told once per kind; null
    /// outside an import.
    LeftOut* left_out() const { return left_out_; }

protected:
    bool riff_to_document(const RiffChunk& root, model::Document* document,
                          const QString& filename);
    /// Runs a whole import step, turning every exception into the one error message.
    template <class Func>
    bool guarded(Func&& func);

private:
    LeftOut* left_out_ = nullptr;
};

/// Opens the XML form of After Effects projects.
class AepxFormat : public AepFormat
{
    Q_OBJECT

public:
    QString name() const override { return tr("Adobe After Effects Project XML"); }
    QString slug() const override { return QStringLiteral("aepx"); }
    QStringList extensions() const override { return {QStringLiteral("aepx")}; }

    bool on_open(QIODevice& file, const QString& filename, model::Document* document,
                 const QVariantMap& settings) override;

    static Autoreg<AepxFormat> autoreg;
};

} // namespace kelvane::io::aep
