#include "editor/core/utils/program_module.hpp"

#include <cstring>

#include <QCoreApplication>
#include <QDir>

namespace kelvane::utils {

namespace {

/// The data symbol that KV_PROGRAM_MODULE_ENTRY exports beside the entry point `entry`.
QByteArray entry_type_symbol(const char* entry)
{
    return QByteArray(entry) + "_type";
}

} // namespace

ProgramModuleEntry resolve_program_module_entry_in(const QString& program_dir, const char* path,
                                                   const char* entry, const char* entry_type,
                                                   QLibrary::LoadHints hints, QString& error)
{
    QLibrary library(QDir(program_dir).filePath(QLatin1String(path)));
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint | hints);
    ProgramModuleEntry found{library.resolve(entry), library.fileName()};
    // A library that loads but lacks the entry point is no module of this build; Qt gives no
    // reason for a symbol it does not find.
    if ( !found.function )
    {
        error = library.isLoaded() ? program_module_of_another_build(found.file_name)
                                   : library.errorString();
        return found;
    }
    // Nor is one whose entry point is of another type, or does not say: it is never called.
    const auto type =
        reinterpret_cast<const char* const*>(library.resolve(entry_type_symbol(entry).constData()));
    if ( !type || !*type || std::strcmp(*type, entry_type) != 0 )
    {
        error = program_module_of_another_build(found.file_name);
        found.function = nullptr;
    }
    return found;
}

QString program_module_of_another_build(const QString& file_name)
{
    return QCoreApplication::translate("kelvane::utils::ProgramModule",
                                       "%1 belongs to another build of the program")
        .arg(file_name);
}

} // namespace kelvane::utils
