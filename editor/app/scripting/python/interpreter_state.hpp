#pragma once

class QObject;

namespace kelvane::app::scripting::python::interpreter {

/// Called right after the interpreter has started; counts the interpreters of the process so
/// that caches of Python objects can tell whether they belong to the running one.
void started();
/// Called right before the interpreter is finalised: forgets everything that refers to
/// objects of the interpreter that ends.
void finishing();
/// Number of interpreters started so far (the running one included).
int generation();

/// Arranges for the script objects of `object` to be cut loose when it is destroyed: from
/// then on they refer to no object and the bridge raises when a script uses them.
void watch(const QObject* object);

/// Whether a value address of a script object is that of a destroyed object.
bool released(const void* value);

} // namespace kelvane::app::scripting::python::interpreter
