/*
 * Feeds grammar text to the parser and checks the rule tables, printed form and error text that
 * come out. Rules are compared element by element or through their printed form, and error
 * messages by capturing stderr, since the parser reports there while it returns its state. The
 * last tests build grammars that parse correctly yet cannot be printed or used for decoding.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "voxscribe/grammar_parser.hpp"

// Must stay in the global namespace, beside the element type. The vector comparison inside the
// standard library finds it by argument-dependent lookup, which would not look into the unnamed
// namespace below.
static bool operator==(const whisper_grammar_element& a, const whisper_grammar_element& b)
{
    return a.type == b.type && a.value == b.value;
}

namespace {

using E = whisper_grammar_element;

using grammar_parser::parse_state;

// The printer writes only to a FILE*, so its output goes through a temporary file. The rewind is
// needed before reading, because the write leaves the position at the end.
std::string printed(const parse_state& state)
{
    std::FILE* f = std::tmpfile();
    grammar_parser::print_grammar(f, state);
    std::rewind(f);
    std::string out;
    // The variable is an int so that the byte 0xFF stays distinct from EOF.
    for ( int c; (c = std::fgetc(f)) != EOF; )
        out += char(c);
    std::fclose(f);
    return out;
}

struct parsed
{
    parse_state state;
    std::string errors;
};

// Capture starts before the parse and ends in the return statement. Braced initialisers run left
// to right, and the parse has already finished by then, so its whole error output is included.
parsed parse_capturing(const std::string& text)
{
    testing::internal::CaptureStderr();
    parse_state state = grammar_parser::parse(text.c_str());
    return {state, testing::internal::GetCapturedStderr()};
}

TEST(GrammarParser, RepetitionBecomesAGeneratedRule)
{
    parse_state s = grammar_parser::parse("root ::= \"ab\"*");
    ASSERT_EQ(s.rules.size(), 2u);
    EXPECT_EQ(s.symbol_ids.at("root"), 0u);
    EXPECT_EQ(s.symbol_ids.at("root_1"), 1u);
    // A rule reference holds the index of the rule it points to, here 1 for root_1. The same
    // number is the suffix of the generated name.
    EXPECT_EQ(s.rules[0],
              (std::vector<E>{{WHISPER_GRETYPE_RULE_REF, 1}, {WHISPER_GRETYPE_END, 0}}));
    // The generated rule refers to itself after the item, and ALT directly followed by END is an
    // empty alternative. Matching "abab" takes the first alternative twice and then the empty one.
    EXPECT_EQ(s.rules[1], (std::vector<E>{{WHISPER_GRETYPE_CHAR, 'a'},
                                          {WHISPER_GRETYPE_CHAR, 'b'},
                                          {WHISPER_GRETYPE_RULE_REF, 1},
                                          {WHISPER_GRETYPE_ALT, 0},
                                          {WHISPER_GRETYPE_END, 0}}));
    EXPECT_EQ(printed(s), "root ::= root_1 \nroot_1 ::= [a] [b] root_1 | \n");
    EXPECT_EQ(s.c_rules().size(), 2u);
    // The C view holds pointers into the state's own vectors, so the state must outlive it and
    // keep its rules unchanged.
    EXPECT_EQ(s.c_rules()[1], s.rules[1].data());
}

TEST(GrammarParser, PlusAndOptionalExpandAsDescribed)
{
    // For + the second alternative is the item itself instead of nothing, which forces at least
    // one match. For ? the empty alternative stays but the self-reference is gone, so the item
    // matches at most once.
    parse_state s = grammar_parser::parse("root ::= [x]+ \"y\"?");
    EXPECT_EQ(printed(s),
              "root ::= root_1 root_2 \nroot_1 ::= [x] root_1 | [x] \nroot_2 ::= [y] | \n");
}

TEST(GrammarParser, CharacterClassesAndEscapes)
{
    struct class_case
    {
        const char* grammar;
        std::vector<E> body;
        const char* printed;
    };
    const std::vector<class_case> cases = {
        {"root ::= [^a-z0-9_]",
         {{WHISPER_GRETYPE_CHAR_NOT, 'a'},
          {WHISPER_GRETYPE_CHAR_RNG_UPPER, 'z'},
          {WHISPER_GRETYPE_CHAR_ALT, '0'},
          {WHISPER_GRETYPE_CHAR_RNG_UPPER, '9'},
          {WHISPER_GRETYPE_CHAR_ALT, '_'},
          {WHISPER_GRETYPE_END, 0}},
         "root ::= [^a-z0-9_] \n"},
        {"root ::= [a-]",
         {{WHISPER_GRETYPE_CHAR, 'a'}, {WHISPER_GRETYPE_CHAR_ALT, '-'}, {WHISPER_GRETYPE_END, 0}},
         "root ::= [a-] \n"},
        {"root ::= \"\\u00e9\xC3\xA9\"",
         {{WHISPER_GRETYPE_CHAR, 0xE9}, {WHISPER_GRETYPE_CHAR, 0xE9}, {WHISPER_GRETYPE_END, 0}},
         "root ::= [<U+00E9>] [<U+00E9>] \n"},
        {"root ::= \"\\x41\\t\\\"\\\\\\]\"",
         {{WHISPER_GRETYPE_CHAR, 'A'},
          {WHISPER_GRETYPE_CHAR, 9},
          {WHISPER_GRETYPE_CHAR, '"'},
          {WHISPER_GRETYPE_CHAR, '\\'},
          {WHISPER_GRETYPE_CHAR, ']'},
          {WHISPER_GRETYPE_END, 0}},
         "root ::= [A] [<U+0009>] [\"] [\\] []] \n"},
        {"root ::= []", {{WHISPER_GRETYPE_END, 0}}, "root ::= \n"},
    };
    for ( const class_case& c : cases )
    {
        parse_state s = grammar_parser::parse(c.grammar);
        ASSERT_EQ(s.rules.size(), 1u) << c.grammar;
        EXPECT_EQ(s.rules[0], c.body) << c.grammar;
        EXPECT_EQ(printed(s), c.printed);
    }
}

TEST(GrammarParser, LayoutCommentsGroupsAndRedefinition)
{
    // Ids are given at first mention: root gets 0, a gets 1 when root refers to it, and the group
    // gets 2, hence root_2. The line break before the bar is accepted because it lies inside
    // parentheses. The second definition of a replaces the first under the same id.
    parse_state s = grammar_parser::parse("# leading comment\n\n"
                                          "root ::= a (\"x\"\n   | \"y\") # trailing comment\r\n"
                                          "\n"
                                          "a ::= \"first\"\n"
                                          "a ::= \"b\"\n");
    EXPECT_EQ(s.symbol_ids.at("root_2"), 2u);
    EXPECT_EQ(printed(s), "root ::= a root_2 \na ::= [b] \nroot_2 ::= [x] | [y] \n");

    // A group that receives id 5 is named after its rule and that id.
    s = grammar_parser::parse(
        "a ::= \"1\"\nb ::= \"2\"\nc ::= \"3\"\nd ::= \"4\"\nroot ::= (\"5\")");
    EXPECT_EQ(s.symbol_ids.at("root_5"), 5u);
}

TEST(GrammarParser, SyntaxErrorsNameTheRestOfTheInput)
{
    struct error_case
    {
        const char* grammar;
        const char* message;
    };
    // Each message ends with the input left at the point of failure. In the first case the line
    // break ends the rule, as no parenthesis is open, so the bar on the next line is read where a
    // rule name should start.
    const std::vector<error_case> cases = {
        {"root ::= \"a\"\n  | \"b\"", "expecting name at | \"b\""},
        {"root ::= *", "expecting preceding item to */+/? at *"},
        {"root ::= \"a", "unexpected end of input"},
        {"root ::= [a", "unexpected end of input"},
        {"root ::= (\"a\"", "expecting ')' at "},
        {"root := \"a\"", "expecting ::= at := \"a\""},
        {"root ::= \"\\q\"", "unknown escape at \\q\""},
        {"root ::= \"\\x4\"", "expecting 2 hex chars at 4\""},
        {"root ::= \"a\" )", "expecting newline or end at )"},
        {"::= \"a\"", "expecting name at ::= \"a\""},
    };
    for ( const error_case& c : cases )
    {
        parsed p = parse_capturing(c.grammar);
        // An error discards everything, including the name root that was already read, so a caller
        // never sees half a grammar.
        EXPECT_TRUE(p.state.rules.empty() && p.state.symbol_ids.empty()) << c.grammar;
        EXPECT_EQ(p.errors, std::string("parse: error parsing grammar: ") + c.message + "\n")
            << c.grammar;
    }
    // Input without any rule also gives an empty state but prints nothing, so an empty rule list
    // alone does not prove a syntax error.
    for ( const char* empty : {"", "  \n# only a comment\n"} )
    {
        parsed p = parse_capturing(empty);
        EXPECT_TRUE(p.state.rules.empty());
        EXPECT_EQ(p.errors, "");
    }
}

TEST(GrammarParser, DeepNestingIsRefusedInsteadOfExhaustingTheStack)
{
    const std::string deep =
        "root ::= " + std::string(100000, '(') + "\"a\"" + std::string(100000, ')');
    parsed p = parse_capturing(deep);
    EXPECT_TRUE(p.state.rules.empty());
    // Only the start of the message is compared, since the rest would be the long tail of the
    // input.
    EXPECT_EQ(p.errors.rfind("parse: error parsing grammar: grammar nesting too deep at ", 0), 0u);

    const std::string fine = "root ::= " + std::string(100, '(') + "\"a\"" + std::string(100, ')');
    // Each of the 100 groups generates one rule, and root makes 101.
    EXPECT_EQ(grammar_parser::parse(fine.c_str()).rules.size(), 101u);
}

TEST(GrammarParser, PrintingAMalformedStateStopsWithAnError)
{
    // x is never defined and leaves a gap before y.
    testing::internal::CaptureStderr();
    // Here root is 0, x is 1 and y is 2, so rule 1 exists but has no elements. The printer has
    // already written root when it reaches that gap, and it stops there without printing y.
    std::string out = printed(grammar_parser::parse("root ::= x y\ny ::= \"1\""));
    EXPECT_EQ(out, "root ::= x y \n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nprint_grammar: error printing grammar: malformed rule, does not end with "
              "WHISPER_GRETYPE_END: 1\n");
}

TEST(GrammarParser, UnusableGrammarsAreFoundBeforeDecoding)
{
    struct usable_case
    {
        const char* grammar;
        const char* problem; // nullptr: usable
    };
    // Recursion is fine once a character has been consumed, as in the first case. It is refused
    // when a rule can reach itself without consuming any: root leads to a, then b, then back to
    // root. In the last case the group and the inner star take ids 1 and 2, so the outer star is
    // root_3, which can pass over an empty group straight into itself.
    const std::vector<usable_case> cases = {
        {"root ::= \"a\" root | \"b\"", nullptr},
        {"root ::= x\nx ::= [a-z]*", nullptr},
        {"root ::= x y\ny ::= \"1\"", "undefined rule 'x'"},
        {"root ::= root \"a\" | \"b\"", "left-recursive rule 'root'"},
        {"root ::= a\na ::= b \"x\"\nb ::= \"\" | root", "left-recursive rule 'root'"},
        // A repeated item that can match nothing would repeat without end.
        {"root ::= (\"a\"*)*", "left-recursive rule 'root_3'"},
    };
    for ( const usable_case& c : cases )
    {
        parse_state s = grammar_parser::parse(c.grammar);
        ASSERT_FALSE(s.rules.empty()) << c.grammar;
        auto problem = grammar_parser::find_unusable_rule(s);
        if ( c.problem )
        {
            ASSERT_TRUE(problem.has_value()) << c.grammar;
            EXPECT_EQ(*problem, c.problem);
        }
        else
        {
            // The message operand is evaluated only when the check fails, which is when the
            // optional holds a value, so dereferencing it here is valid.
            EXPECT_FALSE(problem.has_value()) << c.grammar << ": " << *problem;
        }
    }
    // A long chain of rules that lead into each other would recurse once per rule.
    std::string chain = "root ::= r0\n";
    // Builds r0 ::= r1 up to r4999 ::= r5000. The chain has no cycle and no undefined rule, so its
    // depth is the only reason to refuse it.
    for ( int i = 0; i < 5000; ++i )
    {
        chain.append("r")
            .append(std::to_string(i))
            .append(" ::= r")
            .append(std::to_string(i + 1))
            .append("\n");
    }
    chain += "r5000 ::= \"z\"\n";
    parse_state s = grammar_parser::parse(chain.c_str());
    auto problem = grammar_parser::find_unusable_rule(s);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->rfind("rules nested too deeply", 0), 0u);
}

} // namespace
