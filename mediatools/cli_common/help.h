// Help topics and listings: the -h dispatcher (`show_help_dispatch`) with the topics decoder=,
// encoder=, demuxer=, muxer=, protocol=, filter= and bsf=, the two helpers each program's help
// printer uses (`print_option_section`, `print_class_options`), and the listing handlers of
// the common rows (-formats, -codecs, -filters, -pix_fmts, -layouts, -sources, ...).
#pragma once

#include "compat/libav/libav_compat.h"
#include "mediatools/cli_common/options.h"

namespace cli_common {

int show_help_dispatch(void* context, const char* option, const char* argument);

void print_option_section(const OptionEntry* table, const char* header, uint32_t required,
                          uint32_t refused);
void print_class_options(const AVClass* klass, int flags);

int show_formats(void* context, const char* option, const char* argument);
int show_muxers(void* context, const char* option, const char* argument);
int show_demuxers(void* context, const char* option, const char* argument);
int show_devices(void* context, const char* option, const char* argument);
int show_codecs(void* context, const char* option, const char* argument);
int show_decoders(void* context, const char* option, const char* argument);
int show_encoders(void* context, const char* option, const char* argument);
int show_bsfs(void* context, const char* option, const char* argument);
int show_protocols(void* context, const char* option, const char* argument);
int show_filters(void* context, const char* option, const char* argument);
int show_pix_fmts(void* context, const char* option, const char* argument);
int show_layouts(void* context, const char* option, const char* argument);
int show_sample_fmts(void* context, const char* option, const char* argument);
int show_dispositions(void* context, const char* option, const char* argument);
int show_colors(void* context, const char* option, const char* argument);
int show_sources(void* context, const char* option, const char* argument);
int show_sinks(void* context, const char* option, const char* argument);

} // namespace cli_common
