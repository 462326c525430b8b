// The document's text written while it is made: each element goes out, and is let go, as
// soon as the writer has moved past it, so a document of many shapes is never held whole.
// The text is QDomDocument's own, character for character: indentation, the line breaks it
// leaves out around text, its escapes, and the attribute order of its maps.
#include "editor/core/io/svg/streamed_text.hpp"

#include <algorithm>

#include <QIODevice>

#include "editor/core/io/base.hpp"

namespace kelvane::io::svg {

namespace {

/// QDomDocument's escapes: attribute values also escape quotes and white space other than
/// spaces; text escapes carriage returns; both keep "]]>" from closing a section.
void escaped(QString& out, const QString& value, bool attribute)
{
    const qsizetype size = value.size();
    for ( qsizetype i = 0; i < size; i++ )
    {
        const QChar c = value[i];
        switch ( c.unicode() )
        {
            case u'<':
                out += QLatin1String("&lt;");
                break;
            case u'&':
                out += QLatin1String("&amp;");
                break;
            case u'"':
                if ( attribute )
                    out += QLatin1String("&quot;");
                else
                    out += c;
                break;
            case u'>':
                if ( i >= 2 && value[i - 1] == u']' && value[i - 2] == u']' )
                    out += QLatin1String("&gt;");
                else
                    out += c;
                break;
            case u'\n':
                out += attribute ? QLatin1String("&#xa;") : QLatin1String("\n");
                break;
            case u'\t':
                out += attribute ? QLatin1String("&#x9;") : QLatin1String("\t");
                break;
            case u'\r':
                out += QLatin1String("&#xd;");
                break;
            default:
                out += c;
        }
    }
}

/// Text is handed on a megabyte or so at a time.
constexpr qsizetype hand_over_size = 1 << 19;

} // namespace

StreamedText::StreamedText(QIODevice* device, const QDomElement& root, int indent, bool hold_body)
    : device(device), root(root), indent(indent), hold_body(hold_body)
{}

void StreamedText::write_children_of(const QDomElement& parent)
{
    // Once the device has failed nothing more is written, and what is finished is let go all
    // the same.
    if ( !ok )
    {
        QDomElement finished = parent;
        while ( !finished.firstChild().isNull() )
            finished.removeChild(finished.firstChild());
        return;
    }
    if ( parent.firstChild().isNull() )
        return;
    std::vector<QDomElement> chain;
    for ( QDomNode n = parent; n.isElement(); n = n.parentNode() )
        chain.push_back(n.toElement());
    // Definitions no longer in the document were written with the head.
    if ( chain.back() != root )
        return;
    std::reverse(chain.begin(), chain.end());
    std::size_t common = 0;
    // The parent may be an ancestor of the element last opened: fewer links than are open.
    while ( common < opened.size() && common < chain.size() &&
            opened[common].element == chain[common] )
        common++;
    while ( opened.size() > common )
        close_last();
    for ( std::size_t i = opened.size(); i < chain.size(); i++ )
        open(chain[i]);
    write_children_before({});
    hand_over(false);
}

bool StreamedText::finish()
{
    if ( opened.empty() )
    {
        node(root, 0, false);
        while ( !root.firstChild().isNull() )
            root.removeChild(root.firstChild());
    }
    while ( !opened.empty() )
        close_last();
    hand_over(true);
    if ( !hold_body )
        return ok;
    // The held text goes out with the head, now complete, in its place.
    hold_body = false;
    if ( head.isNull() )
        return ok && write_all(*device, held);
    ok = ok && write_all(*device, QByteArray::fromRawData(held.constData(), head_at));
    bool after_text = false;
    for ( QDomNode n = head.firstChild(); !n.isNull(); n = n.nextSibling() )
    {
        node(n, 1, after_text);
        after_text = n.isText();
    }
    hand_over(true);
    return ok && write_all(*device, QByteArray::fromRawData(held.constData() + head_at,
                                                            held.size() - head_at));
}

void StreamedText::open(const QDomElement& element)
{
    if ( opened.empty() )
    {
        start_tag(element, 0, false, false);
        opened.push_back({element});
        return;
    }
    if ( hold_body && opened.size() == 1 && head.isNull() )
    {
        // The root's children before the body may still change: they wait, whole, for the end.
        hand_over(true);
        head_at = held.size();
        head = root.ownerDocument().createElement(QStringLiteral("head"));
        while ( root.firstChild() != element )
            head.appendChild(root.firstChild());
        opened.back().after_text = head.lastChild().isText();
    }
    write_children_before(element);
    start_tag(element, int(opened.size()), opened.back().after_text, false);
    opened.push_back({element});
}

void StreamedText::close_last()
{
    write_children_before({});
    const Open last = opened.back();
    opened.pop_back();
    end_tag(last.element, int(opened.size()), last.after_text);
    if ( !opened.empty() )
    {
        opened.back().element.removeChild(last.element);
        opened.back().after_text = false;
    }
}

void StreamedText::write_children_before(const QDomNode& child)
{
    Open& parent = opened.back();
    const int depth = int(opened.size());
    for ( QDomNode n = parent.element.firstChild(); !n.isNull() && n != child;
          n = parent.element.firstChild() )
    {
        node(n, depth, parent.after_text);
        parent.after_text = n.isText();
        parent.element.removeChild(n);
    }
}

void StreamedText::indentation(int depth)
{
    if ( indent > 0 )
        text += QString(depth * indent, u' ');
}

void StreamedText::newline()
{
    if ( indent != -1 )
        text += u'\n';
}

void StreamedText::start_tag(const QDomElement& element, int depth, bool after_text, bool empty)
{
    if ( !after_text )
        indentation(depth);
    text += u'<';
    text += element.tagName();
    const QDomNamedNodeMap attributes = element.attributes();
    for ( int i = 0, count = attributes.count(); i < count; i++ )
    {
        const QDomAttr attribute = attributes.item(i).toAttr();
        text += u' ';
        text += attribute.name();
        text += QLatin1String("=\"");
        escaped(text, attribute.value(), true);
        text += u'"';
    }
    if ( empty )
    {
        text += QLatin1String("/>");
        if ( !element.nextSibling().isText() )
            newline();
        return;
    }
    text += u'>';
    if ( !element.firstChild().isText() )
        newline();
}

void StreamedText::end_tag(const QDomElement& element, int depth, bool after_text)
{
    if ( !after_text )
        indentation(depth);
    text += QLatin1String("</");
    text += element.tagName();
    text += u'>';
    if ( !element.nextSibling().isText() )
        newline();
}

void StreamedText::node(const QDomNode& node, int depth, bool after_text)
{
    if ( node.isText() )
    {
        escaped(text, node.toText().data(), false);
        return;
    }
    const QDomElement element = node.toElement();
    if ( element.isNull() )
        return;
    const bool empty = element.firstChild().isNull();
    start_tag(element, depth, after_text, empty);
    if ( empty )
        return;
    for ( QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling() )
        this->node(child, depth + 1, child.previousSibling().isText());
    end_tag(element, depth, node.lastChild().isText());
}

void StreamedText::hand_over(bool all)
{
    if ( text.size() < hand_over_size && !all )
        return;
    if ( hold_body )
        held += text.toUtf8();
    else if ( ok && !text.isEmpty() )
        ok = write_all(*device, text.toUtf8());
    text.clear();
}

} // namespace kelvane::io::svg
