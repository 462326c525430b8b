// GBNF grammars: parsing into the rule form that the speech library's grammar sampling takes,
// printing back, and the checks a grammar must pass before the library may use it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "whisper.h"

namespace grammar_parser {

struct parse_state
{
    std::map<std::string, std::uint32_t> symbol_ids;
    std::vector<std::vector<whisper_grammar_element>> rules;

    // One pointer per rule, in rule-id order, to the rule's first element.
    std::vector<const whisper_grammar_element*> c_rules() const;
};

// Parses a whole grammar. On a syntax error prints "parse: error parsing grammar: ..." to
// the standard error stream and returns an empty state.
parse_state parse(const char* src);

// Prints every rule in GBNF form; a malformed state is reported on the standard error stream.
void print_grammar(std::FILE* file, const parse_state& state);

// The building blocks of the parser, each reading from a NUL-terminated text.
const char* parse_name(const char* src);
std::pair<std::uint32_t, const char*> parse_hex(const char* src, int size);
std::pair<std::uint32_t, const char*> parse_char(const char* src);
std::pair<std::uint32_t, const char*> decode_utf8(const char* src);
std::uint32_t get_symbol_id(parse_state& state, const char* src, std::size_t len);
std::uint32_t generate_symbol_id(parse_state& state, const std::string& base_name);
void add_rule(parse_state& state, std::uint32_t rule_id,
              const std::vector<whisper_grammar_element>& rule);
const char* parse_alternates(parse_state& state, const char* src, const std::string& rule_name,
                             std::uint32_t rule_id, bool is_nested);
const char* parse_sequence(parse_state& state, const char* src, const std::string& rule_name,
                           std::vector<whisper_grammar_element>& out_elements, bool is_nested);

// Why a parsed grammar cannot be handed to the speech library: a rule that is referenced but
// never defined, or a rule that can reach itself without consuming a character (left
// recursion, which would recurse without end while decoding). Empty when the grammar is fine.
std::optional<std::string> find_unusable_rule(const parse_state& state);

} // namespace grammar_parser
