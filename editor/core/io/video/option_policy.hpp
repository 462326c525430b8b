#pragma once

#include <QString>

namespace kelvane::av {

/**
 * Whether an encoder or muxer option passed through from settings could make the libraries
 * open, read or write a file other than the output: statistics and pass files, raw
 * parameter strings of the external encoders (which accept such file names themselves),
 * and the two-pass flags that write a statistics file of their own.
 */
bool reaches_other_files(const QString& key, const QString& value);

} // namespace kelvane::av
