// Opening a file for writing over one that is already there without losing it: a regular
// file is not truncated, the new content goes to a file beside it (output_guard::Replacement),
// which takes its place on the replacement's commit.
#pragma once

#include "compat/libav/libav_compat.h"
#include "compat/output_guard/replacement.h"

#include <string>

namespace cli_common {

// The local file a URL of the file protocol names, or empty for any other protocol.
std::string local_file(const char* url);

// Prepares replacement for the local file path, logging why not when it cannot be.
int prepare_replacing(output_guard::Replacement& replacement, const std::string& path);

// The URL to open for writing url: a new file beside the one url names when that is a regular
// file (replacement is then active), else url itself. 0, or a negative error (logged).
int replacing_url(const char* url, output_guard::Replacement& replacement, std::string* written);

// Opens url for writing through the libraries' I/O, as replacing_url has it. written, when
// given, gets the URL opened. 0, or a negative error.
int open_replacing(AVIOContext** pb, const char* url, output_guard::Replacement& replacement,
                   const AVIOInterruptCB* int_cb, AVDictionary** options,
                   std::string* written = nullptr);

} // namespace cli_common
