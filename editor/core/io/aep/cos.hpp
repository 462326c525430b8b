#pragma once

#include <memory>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include "editor/core/io/aep/riff.hpp"

namespace kelvane::io::aep {

class CosValue;
using CosObject = std::unordered_map<QString, CosValue>;
using CosArray = std::vector<CosValue>;

/// A value of the text-document notation: one of null, number, string, boolean, bytes,
/// object or array; objects and arrays are owned by the value holding them.
class CosValue
{
public:
    enum class Index
    {
        Null = 0,
        Number = 1,
        String = 2,
        Boolean = 3,
        Bytes = 4,
        Object = 5,
        Array = 6,
    };

    using Variant = std::variant<std::nullptr_t, double, QString, bool, QByteArray,
                                 std::unique_ptr<CosObject>, std::unique_ptr<CosArray>>;

    CosValue() = default;
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, CosValue>>>
    CosValue(T&& value) : value(std::forward<T>(value))
    {}
    CosValue(CosValue&&) = default;
    CosValue& operator=(CosValue&&) = default;

    Index type() const { return Index(value.index()); }

    template <Index I>
    const auto& get() const
    {
        if ( type() != I )
            throw CosError(QStringLiteral("Invalid COS value type"));
        if constexpr ( I == Index::Object || I == Index::Array )
            return *std::get<int(I)>(value);
        else
            return std::get<int(I)>(value);
    }

    Variant value;
};

/// Element n of an Array; an Object is read by the key of the decimal position.
const CosValue& get_value(const CosValue& array, int n);
/// The member key of an Object.
const CosValue& get(const CosValue& object, const QString& key);
template <class... Keys>
const CosValue& get(const CosValue& object, const QString& key, const Keys&... keys)
{
    return get(get(object, key), keys...);
}

QString decode_string(const QByteArray& bytes);

enum class CosTokenType
{
    Identifier = 0,
    Number = 1,
    String = 2,
    HexString = 3,
    Boolean = 4,
    ObjectStart = 5,
    ObjectEnd = 6,
    ArrayStart = 7,
    ArrayEnd = 8,
    Null = 9,
    Eof = 10,
};

struct CosToken
{
    CosTokenType type = CosTokenType::Eof;
    CosValue value;
};

class CosLexer
{
public:
    explicit CosLexer(QByteArray data) : data(std::move(data)) {}

    CosToken next_token();
    void unget();

    QByteArray data;
    int pos = 0;

private:
    int get_char();
    CosToken lex_identifier();
    CosToken lex_number_int(int first, QChar sign);
    CosToken lex_string();
    CosToken lex_hex(int first);
    int lex_string_escape();
    [[noreturn]] void throw_lex(const QString& text, const QString& expected = {});
};

class CosParser
{
public:
    /// Objects and arrays nested deeper than this are refused.
    static constexpr int max_depth = 64;

    explicit CosParser(QByteArray data) : lexer(std::move(data)) {}

    CosValue parse();

    CosToken token;
    CosLexer lexer;

private:
    void lex() { token = lexer.next_token(); }
    void expect(CosTokenType type);
    CosValue parse_value();
    std::unique_ptr<CosObject> parse_object_content();
    std::unique_ptr<CosArray> parse_array_content();
    int depth_ = 0;
};

} // namespace kelvane::io::aep
