// A look at a model file before the speech library loads it. The library trusts the sizes and
// counts in the file, so a damaged or hostile file could make it abort or read uninitialised
// weights; such a file is refused here with the reason.
#pragma once

#include <optional>
#include <string>

// The text decoder's size, which the alignment-heads presets index into.
struct model_shape {
    int n_text_layer = 0;
    int n_text_head = 0;
};

// Empty when the file has the layout the library expects, else what is wrong with it. The
// shape, when asked for, is filled from the header of a file that passes.
std::optional<std::string> check_model_file(const std::string& path, model_shape* shape = nullptr);
