#pragma once

#include <QCoreApplication>
#include <QLibrary>
#include <QString>

namespace kelvane::utils {

/**
 * The text that names the type of an entry point returning `const Module*`. A module exports
 * it beside its entry point (KV_PROGRAM_MODULE_ENTRY): calling a function through another
 * function type is undefined, so the loader compares the text before it calls the entry, and a
 * module whose entry returns something else is refused without being called.
 */
template <class Module>
inline const char* program_module_entry_type()
{
    return __PRETTY_FUNCTION__;
}

/// A module's entry point, found by resolve_program_module_entry_in().
struct ProgramModuleEntry
{
    QFunctionPointer function = nullptr;
    /// The module's file, as messages name it.
    QString file_name;
};

/**
 * Loads the module at `path`, relative to the folder `program_dir` (the program's own folder,
 * which a module loaded before the application object exists cannot ask Qt for), with every
 * symbol bound now (and `hints` besides), and finds its entry point `entry`. A module that does
 * not fit the program fails here, with the reason in `error`, instead of in the middle of its
 * work; so does one whose entry point is not of the type `entry_type` names. The module stays
 * loaded for the rest of the run: the code it hands out lives in it.
 */
ProgramModuleEntry resolve_program_module_entry_in(const QString& program_dir, const char* path,
                                                   const char* entry, const char* entry_type,
                                                   QLibrary::LoadHints hints, QString& error);

/// Why a module without the entry point, or whose entry point answers for another build, is
/// refused.
QString program_module_of_another_build(const QString& file_name);

/**
 * What the entry point `entry` of the module at `path` relative to `program_dir` (see
 * resolve_program_module_entry_in()) returns: a `Module` whose `abi` tells the build that
 * made it. Null, with the reason in `error`, when the module cannot be loaded or belongs to
 * another build.
 */
template <class Module>
const Module* load_program_module_in(const QString& program_dir, const char* path,
                                     const char* entry, int abi, QString& error,
                                     QLibrary::LoadHints hints = {})
{
    const ProgramModuleEntry found = resolve_program_module_entry_in(
        program_dir, path, entry, program_module_entry_type<Module>(), hints, error);
    if ( !found.function )
        return nullptr;
    using Entry = const Module* (*)();
    const Module* module = reinterpret_cast<Entry>(found.function)();
    if ( !module || module->abi != abi )
    {
        error = program_module_of_another_build(found.file_name);
        return nullptr;
    }
    return module;
}

/// As load_program_module_in(), relative to the program's folder.
template <class Module>
const Module* load_program_module(const char* path, const char* entry, int abi, QString& error,
                                  QLibrary::LoadHints hints = {})
{
    return load_program_module_in<Module>(QCoreApplication::applicationDirPath(), path, entry, abi,
                                          error, hints);
}

} // namespace kelvane::utils

/**
 * Defines the entry point `entry` of a module, returning `const Module*`, and exports the
 * name of its type beside it; the function body follows the macro.
 */
#define KV_PROGRAM_MODULE_ENTRY(Module, entry)                                                     \
    extern "C" Q_DECL_EXPORT const char* const entry##_type;                                       \
    const char* const entry##_type = ::kelvane::utils::program_module_entry_type<Module>();        \
    extern "C" Q_DECL_EXPORT const Module* entry()
