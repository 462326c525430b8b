#pragma once

#include <vector>

#include <QDomElement>

class QIODevice;

namespace kelvane::io::svg {

/**
 * Writes a document's text while its tree is being built, and lets go of each element once its
 * text is out: the text is that of QDomDocument::toByteArray over the whole tree. An element is
 * written once the builder has moved past it, so the builder must not change an element (its
 * attributes or children) after it has asked for the children of a later one to go out.
 */
class StreamedText
{
public:
    /// indent: spaces per level, or -1 for one line. With hold_body the body waits in memory for
    /// the end, as the root's first children (the definitions) may still change while it is made.
    StreamedText(QIODevice* device, const QDomElement& root, int indent, bool hold_body);

    /// Writes the children parent has now, with the start tags of its ancestors and what comes
    /// before them, and closes every element already open that is not one of them.
    void write_children_of(const QDomElement& parent);
    /// Writes the rest of the document; false when the device took less than all of it.
    bool finish();

private:
    struct Open
    {
        QDomElement element;
        /// Whether the last child written was text, which the next child's indentation follows.
        bool after_text = false;
    };

    void open(const QDomElement& element);
    void close_last();
    /// Writes the children of the innermost open element before child (all when null) and
    /// releases them.
    void write_children_before(const QDomNode& child);
    void start_tag(const QDomElement& element, int depth, bool after_text, bool empty);
    void end_tag(const QDomElement& element, int depth, bool after_text);
    /// The whole text of a node; after_text when the node before it was text.
    void node(const QDomNode& node, int depth, bool after_text);
    void indentation(int depth);
    void newline();
    void hand_over(bool all);

    QIODevice* device;
    QDomElement root;
    int indent;
    bool hold_body;
    /// With hold_body, the root's children before the body, and where in held they go.
    QDomElement head;
    qsizetype head_at = 0;
    std::vector<Open> opened;
    QString text;
    /// With hold_body, all the text so far.
    QByteArray held;
    bool ok = true;
};

} // namespace kelvane::io::svg
