#include "editor/core/io/aep/aep_format.hpp"

#include <algorithm>

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QScopeGuard>

#include "editor/core/io/aep/aep_loader.hpp"
#include "editor/core/io/aep/aep_parser.hpp"
#include "editor/core/io/aep/aepx_converter.hpp"
#include "editor/core/io/aep/riff.hpp"

namespace kelvane::io::aep {

Autoreg<AepFormat> AepFormat::autoreg;
Autoreg<AepxFormat> AepxFormat::autoreg;

template <class Func>
bool AepFormat::guarded(Func&& func)
{
    QString reason;
    try
    {
        return func();
    }
    catch ( const ImportError& e )
    {
        reason = e.message;
    }
    catch ( const std::exception& e )
    {
        // Out-of-range lookups, allocation failures and the like end the import as
        // errors; none may escape into the caller of open.
        reason = QString::fromUtf8(e.what());
    }
    error(tr("Could not load file: %1").arg(reason));
    return false;
}

bool AepFormat::on_open(QIODevice& file, const QString& filename, model::Document* document,
                        const QVariantMap&)
{
    return guarded([&] {
        RiffChunk root = read_riff(file);
        return riff_to_document(root, document, filename);
    });
}

bool AepFormat::riff_to_document(const RiffChunk& root, model::Document* document,
                                 const QString& filename)
{
    if ( std::memcmp(root.subheader, "Egg!", 4) != 0 )
        throw AepError(tr("Not an AEP file"));
    Project project;
    AepParser(this).parse_project(root, project);
    // Nothing could be shown or exported from the document. Id 0 names no item, so such a
    // composition cannot be loaded either.
    if ( std::none_of(project.compositions.begin(), project.compositions.end(),
                      [](const Composition* comp) { return comp->id != 0; }) )
        throw AepError(tr("no composition in the project"));

    LeftOut left_out([this](const QString& text) { warning(text); });
    left_out_ = &left_out;
    // Cleared however the load ends: an exception goes on to guarded.
    const auto done = qScopeGuard([this] { left_out_ = nullptr; });
    AepLoader loader(document, project, QFileInfo(filename).dir(), this);
    loader.load_project();
    return true;
}

bool AepxFormat::on_open(QIODevice& file, const QString& filename, model::Document* document,
                         const QVariantMap&)
{
    return guarded([&] {
        QDomDocument dom;
        dom.setContent(file.readAll(), false);
        AepxConverter converter;
        RiffChunk root = converter.aepx_to_chunk(dom.documentElement());
        return riff_to_document(root, document, filename);
    });
}

} // namespace kelvane::io::aep
