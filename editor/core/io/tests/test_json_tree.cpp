// The native reader's own JSON tree against QJsonDocument, and its loads against the loads
// through Qt's tree: the same values, the same messages, the same document.
#include <gtest/gtest.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "editor/core/io/native/json_tree.hpp"
#include "native_fixture.hpp"
#include "tests/support/numbered_matches.hpp"

namespace kelvane::io::test {
namespace {

using kelvane::detail::JsonTree;

/// The members of an array, named by their index, or of an object, by their key in key order.
struct Members
{
    QStringList names;
    QList<QJsonValue> values;
};

Members members(const QJsonValue& value)
{
    Members members;
    if ( value.isArray() )
    {
        const QJsonArray array = value.toArray();
        for ( qsizetype i = 0; i < array.size(); i++ )
        {
            members.names.push_back(QString::number(i));
            members.values.push_back(array[i]);
        }
        return members;
    }
    const QJsonObject object = value.toObject();
    members.names = object.keys();
    for ( const QString& key : members.names )
        members.values.push_back(object[key]);
    return members;
}

/// Equality down to the kind of number (integer or double) and its bits, and key order.
::testing::AssertionResult same(const QJsonValue& a, const QJsonValue& b, const QString& at = "/")
{
    auto differ = [&](const char* what) {
        return ::testing::AssertionFailure() << what << " differs at " << at.toStdString();
    };
    if ( a.type() != b.type() )
        return differ("type");
    switch ( a.type() )
    {
        case QJsonValue::Double:
        {
            if ( a.toVariant().metaType() != b.toVariant().metaType() ||
                 a.toInteger() != b.toInteger() )
                return differ("number kind");
            double x = a.toDouble(), y = b.toDouble();
            if ( std::memcmp(&x, &y, sizeof(x)) != 0 )
                return differ("number");
            break;
        }
        case QJsonValue::String:
            if ( a.toString() != b.toString() )
                return differ("string");
            break;
        case QJsonValue::Array:
        case QJsonValue::Object:
        {
            const Members x = members(a), y = members(b);
            if ( x.names != y.names )
                return differ(a.isArray() ? "array size" : "keys");
            for ( qsizetype i = 0; i < x.names.size(); i++ )
                if ( auto r = same(x.values[i], y.values[i], at + x.names[i] + "/"); !r )
                    return r;
            break;
        }
        default:
            if ( a != b )
                return differ("value");
    }
    return ::testing::AssertionSuccess();
}

/// Parses text both ways: whether the tree took it, and, when it did, that Qt reads the same.
::testing::AssertionResult tree_takes(const QByteArray& text)
{
    JsonTree tree;
    bool taken = tree.parse(text);
    QJsonParseError error;
    QJsonDocument qt = QJsonDocument::fromJson(text, &error);
    if ( !taken )
        return ::testing::AssertionFailure() << "left to Qt";
    if ( error.error != QJsonParseError::NoError )
        return ::testing::AssertionFailure()
               << "taken, but Qt refuses it: " << error.errorString().toStdString();
    return same(tree.to_json(tree.root()), qt.object());
}

TEST(JsonTree, ReadsWhatQtReadsOrLeavesItToQt)
{
    struct Case
    {
        const char* text;
        bool taken;
    };
    const Case cases[] = {
        {R"({})", true},
        {" \r\n\t{ \"a\" : [ ] , \"b\" : { } }\n", true},
        {R"({"n": [0, -0, 1, -1, 1.5, -0.0, 1.0, 1e2, 1E+2, 2.5e-3, 0.1, 1e308]})", true},
        // Integers by text up to 64 bits, then doubles; whole doubles in range become integers.
        {R"({"n": [9007199254740993, 9223372036854775807, -9223372036854775808]})", true},
        {R"({"n": [9223372036854775808, 123456789012345678901234, 9007199254740993.0, 1e18]})",
         true},
        {R"({"l": [true, false, null, "", [[]], {"x": {}}]})", true},
        {R"({"s": "a\"b\\c\/d\b\f\n\r\te\u0041\u00e9\u20ac\u0000"})", true},
        {"{\"s\": \"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbe\"}", true},
        // Unsorted members, and the last of equal keys.
        {R"({"b": 1, "a": 2, "b": 3, "c": {"z": 1, "y": 2, "z": [4]}})", true},
        {R"({"a\nb": 1, "a": 2})", true},
        // Errors, and forms Qt is lenient about: all left to Qt.
        {R"([1])", false},
        {R"("s")", false},
        {R"({"a": 1,})", false},
        {R"({"a": [1,]})", false},
        {R"({"a": 1} x)", false},
        {R"({"a": 01})", false},
        {R"({"a": 1.})", false},
        {R"({"a": .5})", false},
        {R"({"a": +1})", false},
        {R"({"a": 1e400})", false},
        {R"({"a": 1e-400})", false},
        {R"({"a": 5e-324})", false},
        {R"({"a": nan})", false},
        {R"({"a": tru})", false},
        {R"({"a": "\a"})", false},
        {R"({"a": "\ud800"})", false},
        {R"({"a": "\ud83d\ude00"})", false},
        {R"({"a": "\u12"})", false},
        {"{\"a\": \"\t\"}", false},
        {"{\"a\": \"\xed\xa0\x80\"}", false},
        {"{\"a\": \"\xc0\x80\"}", false},
        {"{\"a\": \"\xf4\x90\x80\x80\"}", false},
        {"{\"\xc3\xa9\": 1}", false},
        {"\xef\xbb\xbf{}", false},
        {R"({"a": "open)", false},
        {R"({"a")", false},
        {"", false},
    };
    for ( const Case& c : cases )
    {
        auto result = tree_takes(c.text);
        if ( c.taken )
            EXPECT_TRUE(result) << c.text;
        else
            EXPECT_FALSE(result) << c.text;
    }

    // Nesting deeper than the tree goes is Qt's to judge.
    QByteArray deep = "{\"a\": " + QByteArray(600, '[') + QByteArray(600, ']') + "}";
    EXPECT_FALSE(tree_takes(deep));
}

/// Every native file at hand: the kept inputs, the templates, the older versions.
QStringList native_files()
{
    QStringList files;
    for ( QString dir : {QStringLiteral(KV_TEST_DATA_DIR), QStringLiteral(KV_TEST_DATA_DIR "/fuzz"),
                         QStringLiteral(KV_TEST_DATA_DIR "/../../../../data/templates")} )
        for ( const QFileInfo& info : QDir(dir).entryInfoList({"*.deru"}, QDir::Files) )
            files.push_back(info.filePath());
    return files;
}

QByteArray read(const QString& name)
{
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

/// Whether a native file is of the version the loader reads straight from the tree.
bool of_current_version(const QByteArray& data)
{
    return QJsonDocument::fromJson(data)["format"]["format_version"].toInt() ==
           KelvaneFormat::format_version;
}

TEST(JsonTree, FilesReadAsQtReadsThem)
{
    QStringList files = native_files();
    ASSERT_GE(files.size(), 15);
    for ( const QString& name : files )
    {
        // A kept fuzz input holds raw control characters, which only Qt takes.
        QByteArray data = read(name);
        auto result = tree_takes(data);
        if ( of_current_version(data) )
        {
            EXPECT_TRUE(result) << name.toStdString();
        }
        else if ( !result )
        {
            EXPECT_STREQ(result.message(), "left to Qt") << name.toStdString();
        }
    }
}

/// A loaded document's text with each uuid replaced by the order it first appears in, so
/// that the ones made anew for objects the file gave none compare.
QString with_uuid_numbers(model::Document& document)
{
    static const QRegularExpression uuid(
        "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    return test_text::numbered_matches(
        QString::fromUtf8(KelvaneFormat::to_json(&document).toJson()), uuid, "uuid-");
}

struct Loaded
{
    model::Document document;
    QStringList messages;
    QString text;
};

/// Loads a document of the current version through Qt's tree or through the JsonTree.
void load(const QByteArray& data, bool through_tree, Loaded& out)
{
    KelvaneFormat format;
    MessageLog log(&format);
    auto load_from = [&](auto&& source) {
        ImportState(&format, &out.document, KelvaneFormat::format_version).load_document(source);
    };
    if ( through_tree )
    {
        JsonTree tree;
        ASSERT_TRUE(tree.parse(data));
        load_from(tree);
    }
    else
    {
        load_from(QJsonDocument::fromJson(data).object());
    }
    out.messages = log.lines;
    out.text = with_uuid_numbers(out.document);
}

void expect_same_load(const QByteArray& data, const std::string& what)
{
    Loaded qt, tree;
    load(data, false, qt);
    load(data, true, tree);
    EXPECT_EQ(rows(tree.messages), rows(qt.messages)) << what;
    EXPECT_EQ(tree.text.toStdString(), qt.text.toStdString()) << what;
}

TEST(JsonTree, LoadsAsTheQtTreeLoads)
{
    for ( const QString& name : native_files() )
    {
        QByteArray data = read(name);
        if ( of_current_version(data) )
            expect_same_load(data, name.toStdString());
    }

    // Documents that take the loader's other turns: wrong and unknown types, unknown keys,
    // non-object items, null and mistyped values, keyframes, references, a sub-object of
    // another class, equal keys.
    const QByteArray head = R"({"format": {"format_version": 8}, "metadata": {"k": [1, "x"]},
        "info": {"author": "a", "keywords": ["k1", 2]}, "assets": {"__type__": "Assets",
        "compositions": {"__type__": "CompositionList", "values": [)";
    const QByteArray documents[] = {
        R"({"__type__": "Composition", "width": 1.5, "fps": "x", "shapes": [
            {"__type__": "Rect", "name": 7, "position": {"value": {"x": 1}},
             "size": {"value": {}}, "rounded": {"keyframes": [{"time": 0, "value": 2},
             {"time": 5, "value": 3, "before": {"x": 0.5, "y": 0}, "after": {"x": 1, "y": 1}},
             {"value": 1}]}, "unknown_key": {"deep": [1]}, "uuid": "not a uuid"},
            {"__type__": "NoSuchClass", "shapes": []}, 5, null,
            {"__type__": "Fill", "color": {"value": "#ff000080"}, "opacity": {"value": "x"}},
            {"__type__": "Group", "transform": {"__type__": "Rect"}, "shapes": {"a": 1}},
            {"__type__": "Layer", "parent": "00000000-0000-0000-0000-000000000001",
             "transform": {"__type__": "Transform", "position": {"keyframes": [
             {"time": 0, "value": {"x": 1, "y": 2}, "tan_in": {"x": 0, "y": 0}}]}},
             "uuid": "00000000-0000-0000-0000-000000000001", "shapes": [
             {"__type__": "Stroke", "cap": "NoSuchCap", "join": 1, "width": {"value": 2},
              "color": {"value": 5}, "color": {"value": "#00ff00"}}]}
        ]})",
        R"({"__type__": "Layer"}, {"__type__": "Composition", "animation": 3, "shapes": 4})",
        R"(])",
    };
    for ( const QByteArray& document : documents )
    {
        QByteArray text = head + document;
        if ( !text.endsWith(']') )
            text += "]";
        text += "}}}";
        expect_same_load(text, document.toStdString());
    }
}

class JsonTreeLoad : public NativeFixture
{};

TEST_F(JsonTreeLoad, EveryValueTypeLoadsAsTheQtTreeLoads)
{
    build_rich_composition();
    expect_same_load(format.save(comp), "rich composition");
}

} // namespace
} // namespace kelvane::io::test
