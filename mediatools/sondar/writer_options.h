// Building blocks for the private option tables of the output writers.
#pragma once

extern "C" {
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/version.h>
}

namespace sondar {

// Describes an on/off option. The field at offset must be an int, which is what libavutil stores
// for this type, and the default goes in through the i64 member of the union. The range 0 to 1
// keeps out -1, which libavutil reads as "auto".
constexpr AVOption bool_option(const char* name, const char* help, int offset, int def)
{
    return {.name = name,
            .help = help,
            .offset = offset,
            .type = AV_OPT_TYPE_BOOL,
            .default_val = {.i64 = def},
            .min = 0,
            .max = 1,
            .flags = 0,
            .unit = nullptr};
}
// The field at offset must be a char*. The default goes in through the union's str member instead
// of i64.
constexpr AVOption string_option(const char* name, const char* help, int offset, const char* def)
{
    return {.name = name,
            .help = help,
            .offset = offset,
            .type = AV_OPT_TYPE_STRING,
            .default_val = {.str = def},
            .min = 0,
            .max = 0,
            .flags = 0,
            .unit = nullptr};
}
// Must be the last entry of a table: libavutil walks the options until it meets a null name.
constexpr AVOption end_of_options()
{
    return {.name = nullptr,
            .help = nullptr,
            .offset = 0,
            .type = AV_OPT_TYPE_FLAGS,
            .default_val = {.i64 = 0},
            .min = 0,
            .max = 0,
            .flags = 0,
            .unit = nullptr};
}
// Keeps the options pointer without copying the table, so the table must live as long as the
// class.
constexpr AVClass writer_private_class(const char* name, const AVOption* options)
{
    return {.class_name = name,
            .item_name = av_default_item_name,
            .option = options,
            .version = LIBAVUTIL_VERSION_INT,
            .log_level_offset_offset = 0,
            .parent_log_context_offset = 0,
            .category = AV_CLASS_CATEGORY_NA,
            .get_category = nullptr,
            .query_ranges = nullptr,
            .child_next = nullptr,
            .child_class_iterate = nullptr};
}

} // namespace sondar
