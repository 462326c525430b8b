#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

namespace kelvane::io::kelvane::detail {

/**
 * A JSON document read in one pass into flat arrays: the nodes of each object and array lie
 * side by side, keys are numbers into a table of the few names a file uses, strings are kept
 * as UTF-8. A large document costs a fraction of the memory and time of a QJsonDocument.
 *
 * It holds exactly what QJsonDocument::fromJson would give for the same bytes (members sorted
 * by key, the last of equal keys kept, integers that fit 64 bits as integers). Text it is not
 * sure to read the same way (lenient forms Qt accepts, lone surrogates, numbers at the edges
 * of double, errors) makes parse() fail, and the caller leaves the bytes to Qt.
 */
class JsonTree
{
public:
    enum Type : quint8
    {
        Null,
        False,
        True,
        Integer,
        Double,
        String,
        Array,
        Object
    };

    struct Node
    {
        static constexpr quint32 no_key = 0xffffffff;

        /// For an object's member, its key's number.
        quint32 key = no_key;
        /// Members of a container, bytes of a string.
        quint32 size : 28 = 0;
        /// A Type.
        quint32 type : 4 = Null;
        union
        {
            double number;
            qint64 integer;
            /// A container's first node, a string's first byte.
            quint64 first = 0;
        };
    };

    bool parse(QByteArrayView data);

    Node& root() { return nodes.back(); }

    Node* begin(const Node& container) { return nodes.data() + container.first; }
    Node* end(const Node& container) { return nodes.data() + container.first + container.size; }

    const QString& key_name(const Node& member) const { return key_names[member.key]; }
    /// The member of object with the key, null when there is none or it is not an object.
    Node* member(const Node& object, const QString& name);
    Node* member(const Node& object, quint32 key);
    /// The number of a key, Node::no_key when no member has that name.
    quint32 key_id(const QString& name) const;

    QString string(const Node& node) const;
    /// A string's UTF-8 bytes; empty for other nodes.
    QByteArrayView bytes(const Node& node) const;
    /// As QJsonValue::toDouble: the number, or fallback for what is not one.
    static double to_double(const Node* node, double fallback = 0);
    /// The value as QJsonDocument would hold it.
    QJsonValue to_json(const Node& node) const;

private:
    bool value(int depth);
    bool container(int depth, bool object);
    bool string_bytes();
    bool key();
    bool number();
    bool literal(const char* text, std::size_t length, Type type);
    void skip_space();
    /// Sorts the members an object has just finished with and keeps the last of equal keys.
    void order_members(std::size_t start);

    const char* at = nullptr;
    const char* stop = nullptr;
    std::vector<Node> nodes;
    /// Nodes of the containers still open, each run moved to nodes as its container closes.
    std::vector<Node> pending;
    std::string text;
    quint32 current_key = Node::no_key;
    std::deque<std::string> key_texts;
    std::unordered_map<std::string_view, quint32> key_lookup;
    std::vector<QString> key_names;
};

} // namespace kelvane::io::kelvane::detail
