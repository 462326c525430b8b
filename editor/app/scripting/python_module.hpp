#pragma once

namespace kelvane::app::scripting {

class ScriptEngine;
class ScriptExecutionContext;

/**
 * What the program's loadable script module offers: contexts of the embedded Python
 * interpreter, with the script modules `kelvane` and `kelvane_gui` built in. The module takes
 * the editor's own code from the program that loads it, so only a module of the same build
 * fits; `abi` tells them apart.
 */
struct PythonModule
{
    int abi;
    /// A new context whose engine is `engine`; the caller owns it.
    ScriptExecutionContext* (*create_context)(const ScriptEngine* engine);
};

inline constexpr int python_module_abi = 1;
/// The name of the module's one exported function, which returns its PythonModule.
inline constexpr char python_module_entry[] = "kelvane_python_module";
/// Where the module lies, relative to the program's folder.
inline constexpr char python_module_path[] = "../lib/kelvane/kelvane_python.so";

} // namespace kelvane::app::scripting
