#include "editor/core/utils/program_module.hpp"

#include <QCoreApplication>
#include <QDir>

namespace kelvane::utils {

ProgramModuleEntry resolve_program_module_entry_in(const QString& program_dir, const char* path,
                                                   const char* entry, QLibrary::LoadHints hints,
                                                   QString& error)
{
    QLibrary library(QDir(program_dir).filePath(QLatin1String(path)));
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint | hints);
    ProgramModuleEntry found{library.resolve(entry), library.fileName()};
    // A library that loads but lacks the entry point is no module of this build; Qt gives no
    // reason for a symbol it does not find.
    if ( !found.function )
        error = library.isLoaded() ? program_module_of_another_build(found.file_name)
                                   : library.errorString();
    return found;
}

QString program_module_of_another_build(const QString& file_name)
{
    return QCoreApplication::translate("kelvane::utils::ProgramModule",
                                       "%1 belongs to another build of the program")
        .arg(file_name);
}

} // namespace kelvane::utils
