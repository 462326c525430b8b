#include "mediatools/common_options/common_options.h"

#include "mediatools/cli_common/build_facts.h"

namespace cli_common {

namespace {

ProgramInfo& stored_program_info()
{
    static ProgramInfo info;
    return info;
}

constexpr uint32_t EXITS = OPT_EXITS;
constexpr uint32_t ADVANCED = OPT_ADVANCED;
constexpr uint32_t ARG = OPT_TAKES_ARGUMENT;

constexpr OptionEntry func_row(const char* name, uint32_t flags, OptionHandler handler,
                               const char* help, const char* argument_name = nullptr)
{
    return OptionEntry{name, OPT_TYPE_FUNC, flags,    {.func_arg = handler},
                       help, argument_name, {nullptr}};
}

const OptionEntry common_rows[common_option_row_count] = {
    func_row("L", EXITS, show_license, "show license"),
    func_row("h", EXITS, show_help_dispatch, "show help", "topic"),
    func_row("?", EXITS | ADVANCED, show_help_dispatch, "show help", "topic"),
    func_row("help", EXITS | ADVANCED, show_help_dispatch, "show help", "topic"),
    func_row("-help", EXITS | ADVANCED, show_help_dispatch, "show help", "topic"),
    func_row("version", EXITS, print_version_info, "show version"),
    func_row("buildconf", EXITS | ADVANCED, show_buildconf, "show build configuration"),
    func_row("formats", EXITS | ADVANCED, show_formats, "show available formats"),
    func_row("muxers", EXITS, show_muxers, "show available muxers"),
    func_row("demuxers", EXITS, show_demuxers, "show available demuxers"),
    func_row("devices", EXITS, show_devices, "show available devices"),
    func_row("codecs", EXITS | ADVANCED, show_codecs, "show available codecs"),
    func_row("decoders", EXITS, show_decoders, "show available decoders"),
    func_row("encoders", EXITS, show_encoders, "show available encoders"),
    func_row("bsfs", EXITS | ADVANCED, show_bsfs, "show available bit stream filters"),
    func_row("protocols", EXITS | ADVANCED, show_protocols, "show available protocols"),
    func_row("filters", EXITS, show_filters, "show available filters"),
    func_row("pix_fmts", EXITS, show_pix_fmts, "show available pixel formats"),
    func_row("layouts", EXITS, show_layouts, "show standard channel layouts"),
    func_row("sample_fmts", EXITS, show_sample_fmts, "show available audio sample formats"),
    func_row("dispositions", EXITS | ADVANCED, show_dispositions,
             "show available stream dispositions"),
    func_row("colors", EXITS | ADVANCED, show_colors, "show available color names"),
    func_row("loglevel", ARG | ADVANCED, set_log_level_option, "set logging level", "loglevel"),
    func_row("v", ARG, set_log_level_option, "set logging level", "loglevel"),
    func_row("report", ADVANCED, start_report_option, "generate a report"),
    func_row("max_alloc", ARG | ADVANCED, set_max_alloc_option,
             "set maximum size of a single allocated block", "bytes"),
    func_row("cpuflags", ARG | ADVANCED, set_cpu_flags_option, "force specific cpu flags", "flags"),
    func_row("cpucount", ARG | ADVANCED, set_cpu_count_option, "force specific cpu count", "count"),
    OptionEntry{"hide_banner",
                OPT_TYPE_BOOL,
                ADVANCED,
                {.dst_ptr = &hide_banner},
                "do not show program banner",
                "hide_banner",
                {nullptr}},
    func_row("sources", ARG | EXITS | ADVANCED, show_sources, "list sources of the input device",
             "device"),
    func_row("sinks", ARG | EXITS | ADVANCED, show_sinks, "list sinks of the output device",
             "device"),
};

} // namespace

void set_program_info(const ProgramInfo& info)
{
    stored_program_info() = info;
}

const ProgramInfo& program_info()
{
    return stored_program_info();
}

const OptionEntry* common_option_rows()
{
    return common_rows;
}

std::vector<OptionEntry> make_option_table(std::initializer_list<OptionEntry> own_rows)
{
    std::vector<OptionEntry> table(common_rows, common_rows + common_option_row_count);
    table.insert(table.end(), own_rows.begin(), own_rows.end());
    table.push_back(OptionEntry{nullptr, OPT_TYPE_FUNC, 0, {nullptr}, nullptr, nullptr, {nullptr}});
    return table;
}

int start_program(int argc, char** argv)
{
    const OptionEntry* table = program_info().options;
    harden_dll_search_path();
    if ( int r = parse_early_options(argc, argv, table); r < 0 )
        return r;
    print_program_banner(argc, argv, table);
    return 0;
}

std::string banner_notice()
{
    return " Copyright (c) " + std::to_string(program_info().first_year) +
           "-" KV_BUILD_YEAR " the DEzadi developers";
}

} // namespace cli_common
