#pragma once

// pybind11 and the Python headers, included so that Qt's `slots` keyword does not clash
// with the field of that name in Python's type headers.

#pragma push_macro("slots")
#undef slots
#include <pybind11/pybind11.h>
#include <pybind11/embed.h>
#include <pybind11/eval.h>
#include <pybind11/stl.h>
#pragma pop_macro("slots")
