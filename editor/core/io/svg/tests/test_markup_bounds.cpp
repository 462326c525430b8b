// The byte scan's bounds against what an XML reader finds in the same bytes: each bound at
// or above the reader's count, or no bounds at all (the input then goes to the reader's pass).
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include <QXmlStreamReader>

#include "editor/core/io/svg/markup_bounds.hpp"
#include "tests/support/case_name.hpp"

using namespace std::string_view_literals;
using kelvane::io::svg::detail::markup_bounds;
using kelvane::io::svg::detail::MarkupBounds;

namespace {

/// What a reader makes of data up to its end or its first error.
MarkupBounds read_tree(const QByteArray& data)
{
    MarkupBounds found;
    QXmlStreamReader reader(data);
    int depth = 0;
    while ( !reader.atEnd() )
    {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if ( token == QXmlStreamReader::EndElement )
            depth--;
        if ( token != QXmlStreamReader::StartElement )
            continue;
        found.elements++;
        found.depth = std::max(found.depth, ++depth);
        for ( const QXmlStreamNamespaceDeclaration& space : reader.namespaceDeclarations() )
            found.namespaces.insert(space.namespaceUri().toString());
    }
    return found;
}

struct BoundsCase
{
    std::string_view bytes;
};

class MarkupBoundsScan : public ::testing::TestWithParam<BoundsCase>
{};

TEST_P(MarkupBoundsScan, BoundsAtOrAboveWhatTheReaderFinds)
{
    const QByteArray data(GetParam().bytes.data(), qsizetype(GetParam().bytes.size()));
    const std::optional<MarkupBounds> bounds = markup_bounds(data);
    if ( !bounds )
        return;
    const MarkupBounds exact = read_tree(data);
    EXPECT_GE(bounds->depth, exact.depth);
    EXPECT_GE(bounds->elements, exact.elements);
    EXPECT_TRUE(bounds->namespaces.contains(exact.namespaces));
}

#define G3 "<g><g><g/></g></g>"

INSTANTIATE_TEST_SUITE_P(
    Inputs, MarkupBoundsScan,
    ::testing::Values(
        BoundsCase{"<svg xmlns='http://www.w3.org/2000/svg'>" G3 "</svg>"sv},
        // Character data and comments hold what looks like markup.
        BoundsCase{"<svg><![CDATA[<g><g>]]>" G3 "</svg>"sv},
        BoundsCase{"<svg><![CDATA[ ]] > ]]]>" G3 "</svg>"sv},
        BoundsCase{"<svg><!-- > <g> -->" G3 "</svg>"sv},
        BoundsCase{"<svg><!-- a -- b -->" G3 "</svg>"sv},
        BoundsCase{"<svg><!-->" G3 "--></svg>"sv}, BoundsCase{"<svg><!--->" G3 "--></svg>"sv},
        BoundsCase{"<svg><!---->" G3 "</svg>"sv},
        // Instructions, the declaration among them, with quotes and '>' inside.
        BoundsCase{"<svg><?pi a > <g> ?>" G3 "</svg>"sv},
        BoundsCase{"<svg><?pi \"?>\"" G3 "?></svg>"sv},
        BoundsCase{"<?xml version='1.0' encoding='utf-8' standalone=\"?>\"?>" G3 ""sv},
        BoundsCase{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg>" G3 "</svg>"sv},
        BoundsCase{" <?xml version=\"1.0\" encoding=\"utf-16\"?><svg>" G3 "</svg>"sv},
        BoundsCase{"<?xml-stylesheet href='a.css'?><svg>" G3 "</svg>"sv},
        // Quotes and '>' in attribute values.
        BoundsCase{"<svg a='\"' b=\"'\">" G3 "</svg>"sv},
        BoundsCase{"<svg a=\">\" b='/>'>" G3 "</svg>"sv},
        BoundsCase{"<svg a=\"<g>\">" G3 "</svg>"sv},
        BoundsCase{"<svg a = \"1\"\tb\n=\n'2'>" G3 "</svg>"sv},
        BoundsCase{"<svg a=\"1\"b=\"2\">" G3 "</svg>"sv},
        BoundsCase{"<svg xmlns:a=\"urn:&#x61;\" xmlns:b=\"urn:b\"><g a:x='1'/></svg>"sv},
        BoundsCase{"<svg><g xmlns='urn:x'><g xmlns:y='urn:y'/></g></svg>"sv},
        BoundsCase{"<svg xmlns:a='\xEF\xBB\xBFurn:a'><g a:x='1'/></svg>"sv},
        // Tags with blanks where none belong, and tags a reader would not close.
        BoundsCase{"<svg>< /g>" G3 "</svg>"sv}, BoundsCase{"<svg><g/ >" G3 "</svg>"sv},
        BoundsCase{"<svg><g / >" G3 "</g></svg>"sv}, BoundsCase{"<svg>" G3 "</ svg>"sv},
        BoundsCase{"<svg>" G3 "</svg ></svg>"sv}, BoundsCase{"<svg><g>" G3 "</svg>"sv},
        BoundsCase{"</svg><svg>" G3 "</svg>"sv}, BoundsCase{"<svg>" G3 "</svg>" G3 ""sv},
        BoundsCase{"<svg><g<g>" G3 "</g></svg>"sv}, BoundsCase{"<svg><g =\"1\">" G3 "</svg>"sv},
        // Entity and character references.
        BoundsCase{"<svg>&lt;g&gt;&#60;g>&#x3C;g/>" G3 "</svg>"sv},
        BoundsCase{"<svg>&unknown;" G3 "</svg>"sv},
        BoundsCase{"<!DOCTYPE svg [<!ENTITY e \"" G3 "\">]><svg>&e;&e;</svg>"sv},
        BoundsCase{"<!DOCTYPE svg [<!-- <g> --><!ATTLIST g a CDATA '>'>]><svg>" G3 "</svg>"sv},
        // Marks of encodings, and bytes that are not text.
        BoundsCase{"\xEF\xBB\xBF<svg>" G3 "</svg>"sv},
        BoundsCase{"\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-16'?><svg>" G3 "</svg>"sv},
        BoundsCase{"\xFF\xFE<\0s\0v\0g\0>\0<\0g\0/\0>\0<\0/\0s\0v\0g\0>\0"sv},
        BoundsCase{"\xFE\xFF\0<\0s\0v\0g\0>\0<\0g\0/\0>\0<\0/\0s\0v\0g\0>"sv},
        BoundsCase{"<\0s\0v\0g\0>\0<\0g\0/\0>\0<\0/\0s\0v\0g\0>\0"sv},
        BoundsCase{"<svg>\0" G3 "</svg>"sv}, BoundsCase{"<svg>\xE0<!-- " G3 " --></svg>"sv},
        BoundsCase{"<svg>\xC0\xBCg/>" G3 "</svg>"sv},
        BoundsCase{"<svg a=\"\xC3\">" G3 "</svg>"sv},
        BoundsCase{"<?xml version='1.0' encoding='ISO-8859-1'?><svg a='\xE9'>" G3 "</svg>"sv},
        // Constructs the file ends inside.
        BoundsCase{"<svg>" G3 "<g"sv}, BoundsCase{"<svg>" G3 "<!--"sv},
        BoundsCase{"<svg>" G3 "<![CDATA["sv}, BoundsCase{"<svg>" G3 "<?pi"sv},
        BoundsCase{"<svg>" G3 "<g a=\""sv}, BoundsCase{"<svg>" G3 "</svg"sv},
        BoundsCase{"<svg>" G3 "<"sv}, BoundsCase{"<svg>" G3 "<g a="sv},
        BoundsCase{"<svg>" G3 ""sv}, BoundsCase{""sv}),
    [](const auto& info) { return kelvane::test::case_name(info.index, info.param.bytes); });

} // namespace
