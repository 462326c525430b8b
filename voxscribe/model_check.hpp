// A look at a model file before the speech library loads it. The library trusts the sizes and
// counts in the file, so a damaged or hostile file could make it abort or read uninitialised
// weights; such a file is refused here with the reason.
#pragma once

#include <optional>
#include <string>

// Empty when the file has the layout the library expects, else what is wrong with it.
std::optional<std::string> check_model_file(const std::string& path);
