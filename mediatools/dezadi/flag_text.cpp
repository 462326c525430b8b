/*
 * Applies the words of a flag text from left to right to a working copy of the value, which
 * reaches *flags only after the last word has parsed.
 */
#include "mediatools/dezadi/flag_text.h"

#include "compat/libav/libav_compat.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace dezadi {

int parse_flag_text(const char *text, int (*lookup)(const char *), int *flags)
{
    int value = *flags;
    const char *p = text;
    bool first = true;
    if (!*p)
        return AVERROR(EINVAL);
    while (*p) {
        char sign = 0;
        if (*p == '+' || *p == '-')
            sign = *p++;
        size_t len = std::strcspn(p, "+-");
        std::string word(p, len);
        p += len;
        if (word.empty())
            return AVERROR(EINVAL);
        int v = lookup(word.c_str());
        if (v < 0) {
            char *end;
            long n = std::strtol(word.c_str(), &end, 0);
            if (*end)
                return AVERROR(EINVAL);
            v = static_cast<int>(n);
        }
        // Words apply in order: with *flags at 8, "+1-8" gives 9, then 1, while "3" gives 3 and
        // "3+4" gives 7.
        if (sign == '+')
            value |= v;
        else if (sign == '-')
            value &= ~v;
        else if (first)
            value = v;
        else
            value |= v;
        first = false;
    }
    *flags = value;
    return 0;
}

} // namespace dezadi
