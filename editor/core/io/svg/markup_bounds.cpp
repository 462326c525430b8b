#include "editor/core/io/svg/markup_bounds.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <QStringDecoder>

namespace kelvane::io::svg::detail {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/// The name a namespace value stands for, as a reader decodes it: a mark of byte order at its
/// start is a character of the name, where a plain decoding would drop it.
QString namespace_name(std::string_view value)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decode(QByteArrayView(value.data(), qsizetype(value.size())));
}

/// Reads the markup of a document byte by byte: where each piece of it ends.
class MarkupScan
{
public:
    explicit MarkupScan(std::string_view text) : text_(text) {}

    /// Where the next tag or other markup starts at or after from; npos when there is none.
    std::size_t next_markup(std::size_t from) const { return text_.find('<', from); }

    bool starts(std::size_t at, std::string_view with) const
    {
        return text_.substr(at, with.size()) == with;
    }

    /// Just past the first closing after at; npos when the markup never closes.
    std::size_t past(std::size_t at, std::string_view closing) const
    {
        const std::size_t found = text_.find(closing, at);
        return found == std::string_view::npos ? found : found + closing.size();
    }

    /**
     * Just past the start tag whose name starts at at, noting the namespaces it declares;
     * empty tells whether it closes itself. Npos for a tag this scan cannot follow.
     */
    std::size_t past_start_tag(std::size_t at, QSet<QString>* namespaces, bool* empty) const
    {
        const std::size_t name_end = name_end_at(at);
        if ( name_end == at )
            return std::string_view::npos;
        for ( at = name_end;; )
        {
            at = past_blanks(at);
            if ( at >= text_.size() )
                return std::string_view::npos;
            if ( text_[at] == '>' || text_[at] == '/' )
            {
                *empty = text_[at] == '/';
                if ( *empty && !starts(at, "/>") )
                    return std::string_view::npos;
                return at + (*empty ? 2 : 1);
            }
            at = past_attribute(at, namespaces);
            if ( at == std::string_view::npos )
                return at;
        }
    }

private:
    std::size_t past_blanks(std::size_t at) const
    {
        while ( at < text_.size() && is_blank(text_[at]) )
            at++;
        return at;
    }

    std::size_t name_end_at(std::size_t at) const
    {
        while ( at < text_.size() && !is_blank(text_[at]) && text_[at] != '=' && text_[at] != '/' &&
                text_[at] != '>' && text_[at] != '<' )
            at++;
        return at;
    }

    /// Just past the attribute whose name starts at at; npos where it is not name="value".
    std::size_t past_attribute(std::size_t at, QSet<QString>* namespaces) const
    {
        const std::size_t name_end = name_end_at(at);
        const std::string_view name = text_.substr(at, name_end - at);
        std::size_t quote = past_blanks(name_end);
        if ( name.empty() || quote >= text_.size() || text_[quote] != '=' )
            return std::string_view::npos;
        quote = past_blanks(quote + 1);
        if ( quote >= text_.size() || (text_[quote] != '"' && text_[quote] != '\'') )
            return std::string_view::npos;
        const std::size_t value_end = text_.find(text_[quote], quote + 1);
        if ( value_end == std::string_view::npos )
            return value_end;
        const std::string_view value = text_.substr(quote + 1, value_end - quote - 1);
        if ( name == "xmlns" || name.substr(0, 6) == "xmlns:" )
        {
            // References and blanks change what the reader makes of the value.
            if ( value.find_first_of("&<\t\n\r") != std::string_view::npos )
                return std::string_view::npos;
            namespaces->insert(namespace_name(value));
        }
        return value_end + 1;
    }

    std::string_view text_;
};

/// Whether data is in UTF-8, the encoding an XML document has unless it states another or
/// starts with the mark of one.
bool in_utf8(std::string_view data)
{
    if ( data.find('\0') != std::string_view::npos )
        return false;
    if ( data.substr(0, 3) == "\xEF\xBB\xBF" )
        data.remove_prefix(3);
    else if ( data.substr(0, 2) == "\xFE\xFF" || data.substr(0, 2) == "\xFF\xFE" )
        return false;
    if ( data.substr(0, 5) != "<?xml" )
        return true;
    const std::string_view declaration = data.substr(0, data.find("?>"));
    const std::size_t encoding = declaration.find("encoding");
    if ( encoding == std::string_view::npos )
        return true;
    const std::size_t quote = declaration.find_first_of("\"'", encoding);
    if ( quote == std::string_view::npos )
        return false;
    std::string_view name = declaration.substr(quote + 1);
    name = name.substr(0, name.find(declaration[quote]));
    return name.size() == 5 && std::equal(name.begin(), name.end(), "utf-8", [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
           });
}

} // namespace

std::optional<MarkupBounds> markup_bounds(const QByteArray& data)
{
    const std::string_view text(data.constData(), std::size_t(data.size()));
    if ( !in_utf8(text) )
        return std::nullopt;
    const MarkupScan scan(text);
    MarkupBounds bounds;
    int depth = 0;
    for ( std::size_t at = scan.next_markup(0); at != std::string_view::npos;
          at = scan.next_markup(at) )
    {
        // Each element starts with a '<' of its own, outside comments, character data and
        // instructions, which a reader skips as this scan does.
        bounds.elements++;
        if ( scan.starts(at, "<!--") )
            at = scan.past(at + 4, "-->");
        else if ( scan.starts(at, "<![CDATA[") )
            at = scan.past(at + 9, "]]>");
        else if ( scan.starts(at, "<?") )
            at = scan.past(at + 2, "?>");
        else if ( scan.starts(at, "<!") )
            return std::nullopt;
        else if ( scan.starts(at, "</") )
            at = --depth < 0 ? std::string_view::npos : scan.past(at + 2, ">");
        else
        {
            bounds.depth = std::max(bounds.depth, ++depth);
            bool empty = false;
            at = scan.past_start_tag(at + 1, &bounds.namespaces, &empty);
            depth -= empty;
        }
        if ( at == std::string_view::npos )
            return std::nullopt;
    }
    return bounds;
}

} // namespace kelvane::io::svg::detail
