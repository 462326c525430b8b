// Flag sets written as text, as the libraries' option evaluator reads them: names or numbers
// joined by '+' (set) and '-' (clear); a first word without a sign replaces the value.
#pragma once

namespace dezadi {

// lookup: the flag value of a name, or a negative number for an unknown name.
// Returns 0 and updates *flags, or AVERROR(EINVAL) for an unknown word (flags unchanged).
int parse_flag_text(const char *text, int (*lookup)(const char *name), int *flags);

} // namespace dezadi
