// Fuzz target: any text through the grammar parser, the printer and the usability check.
#include <cstdint>
#include <cstdio>
#include <string>

#include "voxscribe/grammar_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    static std::FILE* sink = std::fopen("/dev/null", "w");
    std::FILE* saved = stderr;
    stderr = sink;
    grammar_parser::parse_state state = grammar_parser::parse(text.c_str());
    grammar_parser::print_grammar(sink, state);
    if ( !state.rules.empty() )
        (void)grammar_parser::find_unusable_rule(state);
    stderr = saved;
    return 0;
}
