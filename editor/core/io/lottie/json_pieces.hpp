#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

namespace kelvane::io::lottie::detail {

/// A range [first, second) of a JSON text.
using JsonSpan = std::pair<qsizetype, qsizetype>;

/// A Lottie text whose layers and their shapes are parsed one at a time, so that a large
/// file is never held as one tree.
struct LottiePieces
{
    /// The file, with each layer in "layers"; a shape layer's "shapes" left empty and
    /// the index of its shapes in `shapes` under `shapes_key`.
    QJsonObject root;
    /// The text the spans are in.
    QByteArray text;
    std::vector<std::vector<JsonSpan>> shapes;
    /// Where each large container of the text ends, by where it starts.
    mutable std::unordered_map<qsizetype, qsizetype> ends;
    /// The heads of unnamed shapes, by the text of their type: most shapes of a large file
    /// share a few, and a shared object costs nothing to hand out again.
    mutable QHash<QByteArray, QJsonObject> unnamed_heads;

    static QString shapes_key();
    /// The object at a span of the text.
    QJsonObject object(const JsonSpan& span) const;
    /// The "ty" and "nm" members of the object at a span, all that making a shape reads:
    /// each parsed from its own text, or the whole object where its outline is in doubt.
    QJsonObject head(const JsonSpan& span) const;
    /// The object at a span with its "it" left empty, and the spans of the items of its
    /// "it". False where the outline is in doubt or "it" is not an array: the whole object
    /// is then read.
    bool without_items(const JsonSpan& span, QJsonObject& object,
                       std::vector<JsonSpan>& items) const;
};

/// True where `text` is an object in strict JSON of printable ASCII with numbers of plain size
/// and shallow nesting, which the JSON parser always accepts; false is no verdict: the
/// parser decides.
bool plainly_valid_object(QByteArrayView text);

/// An object of the strict grammar of plainly_valid_object whose strings hold no escapes,
/// read into a flat tree without the parser's: a container is followed by what it holds,
/// an object's members each as its name and then its value. Numbers are kept as the parser
/// keeps them, so that a value taken from here is the one the parsed tree gives.
class PlainJson
{
public:
    enum Kind : quint8
    {
        Null,
        False,
        True,
        Number,
        String,
        Array,
        Object,
    };

    /// False where the text is outside the grammar, holds an escape, or has an object with
    /// a name twice or with more than max_members members; the tree is then of no use.
    bool read(QByteArrayView text);

    /// The root object.
    static constexpr int root = 0;
    Kind kind(int node) const { return nodes_[std::size_t(node)].kind; }
    /// Members of an object, elements of an array.
    int count(int node) const { return nodes_[std::size_t(node)].count; }
    /// The value of the member `key` of an object, or -1.
    int member(int object, QLatin1String key) const;
    /// member for each of `count` keys, in one pass over the object's members.
    void members(int object, const QLatin1String* keys, int* values, int count) const;
    /// The element at `index` of an array, or -1.
    int element(int array, int index) const;
    /// The names of an object's members, in the text's order: from first_name to past, by next.
    int first_name(int object) const { return object + 1; }
    int past(int node) const { return nodes_[std::size_t(node)].end; }
    int next(int name) const { return nodes_[std::size_t(nodes_[std::size_t(name)].end)].end; }
    QLatin1String string(int node) const;
    double to_double(int node) const;
    /// A value that is no container, as the parsed tree holds it; undefined for a container.
    QJsonValue scalar(int node) const;

private:
    template <bool fills>
    friend class StrictChecker;
    static constexpr int max_members = 32;

    struct Node
    {
        Kind kind = Null;
        /// A number the parser keeps as an integer.
        bool integer = false;
        int count = 0;
        /// Past the node and what it holds.
        int end = 0;
        /// A string's text without its quotes, a number's text.
        qsizetype first = 0;
        qsizetype last = 0;
        double number = 0;
        qint64 whole = 0;
    };

    void add(Kind kind, qsizetype first, qsizetype last);
    void read_number(Node& node) const;
    int open(Kind kind);
    bool close(int container, int count);

    QByteArrayView text_;
    std::vector<Node> nodes_;
};

/// Splits a Lottie text into pieces. False where the text is not plainly a valid object of
/// valid pieces: the whole tree is then parsed, with its own error messages.
bool split_lottie(const QByteArray& text, LottiePieces& pieces);

} // namespace kelvane::io::lottie::detail
