// The files a composition reads (media, project files, a profile file), listed on it so that
// nothing that plays or saves it writes over one of them.
#pragma once

#include "vorn.h"

#include <string>
#include <vector>

namespace vorn {

// The data under which a composition keeps its list of files ("0", "1", ...).
constexpr char kFilesRead[] = "files_read";

// The files the producer reads; none for a producer without the list.
std::vector<std::string> files_read_by(vorn_producer producer);

} // namespace vorn
