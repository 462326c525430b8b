// Byte layout of records, the property table, the type table and the type system.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QSignalSpy>

#include "editor/core/io/rive/rive_format.hpp"
#include "editor/core/io/rive/rive_loader.hpp"
#include "editor/core/io/rive/rive_serializer.hpp"

using namespace kelvane::io;
using namespace kelvane::io::rive;

namespace {

// Records the messages of a format, with text and severity at the same index. The connection holds
// the address of this object, so it must stay in place for as long as the format can send
// messages.
struct Messages
{
    explicit Messages(RiveFormat& format)
    {
        QObject::connect(&format, &ImportExport::message, &format,
                         [this](const QString& text, kelvane::app::log::Severity severity) {
                             texts.push_back(text);
                             severities.push_back(severity);
                         });
    }
    QStringList texts;
    std::vector<kelvane::app::log::Severity> severities;
};

// Runs write on a serializer over a memory buffer and returns the bytes, so a test can check one
// part of the format without a header or a file.
template <class F>
QByteArray written(F write)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RiveSerializer serializer(&buffer);
    write(serializer);
    return buffer.data();
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

} // namespace

TEST(RiveEncoding, ValueEncodings)
{
    // value and read_back are separate because the type can change on the way: a double 2.0
    // written as VarUint comes back as an unsigned long long.
    struct Case
    {
        PropertyType type;
        QVariant value;
        QByteArray bytes;
        QVariant read_back;
    };
    // Numbers go low part first. 300 is 0x2c in its low seven bits, sent as ac with the
    // continuation bit, then 02. The float 1.5 is 0x3fc00000, and the half transparent red is
    // 0x80ff0000, so both appear with their bytes reversed.
    const std::vector<Case> cases = {
        {PropertyType::VarUint, QVariant::fromValue<unsigned long long>(300), hex("ac02"),
         QVariant::fromValue<unsigned long long>(300)},
        {PropertyType::VarUint, QVariant::fromValue<unsigned long long>(0), hex("00"),
         QVariant::fromValue<unsigned long long>(0)},
        {PropertyType::VarUint, QVariant(2.0), hex("02"),
         QVariant::fromValue<unsigned long long>(2)},
        {PropertyType::Bool, QVariant(true), hex("01"), QVariant(true)},
        {PropertyType::String, QVariant(QStringLiteral("é")), hex("02c3a9"),
         QVariant(QStringLiteral("é"))},
        {PropertyType::Bytes, QVariant(QByteArray("ab")), hex("026162"),
         QVariant(QByteArray("ab"))},
        {PropertyType::Float, QVariant(1.5f), hex("0000c03f"), QVariant(1.5f)},
        {PropertyType::Color, QVariant(QColor(255, 0, 0, 128)), hex("0000ff80"),
         QVariant(QColor(255, 0, 0, 128))},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(property_type_to_string(c.type).toStdString());
        QByteArray bytes =
            written([&](RiveSerializer& s) { s.write_property_value(c.type, c.value); });
        EXPECT_EQ(bytes.toHex(), c.bytes.toHex());
        // The loader reads a property table on construction, so a zero byte, the empty table, has
        // to precede the value.
        BinaryInputStream stream(QByteArray(1, 0) + bytes);
        RiveLoader loader(stream, nullptr);
        EXPECT_EQ(loader.read_property_value(c.type), c.read_back);
        // Reading must use up exactly the bytes written, or the next value in a record would start
        // at the wrong place.
        EXPECT_TRUE(stream.eof());
        EXPECT_FALSE(stream.has_error());
    }
}

TEST(RiveEncoding, BoolByteTwoIsTrue)
{
    BinaryInputStream stream(hex("0002"));
    RiveLoader loader(stream, nullptr);
    EXPECT_EQ(loader.read_property_value(PropertyType::Bool), QVariant(true));
}

TEST(RiveEncoding, PropertyTableWords)
{
    // Five entries are one more than a word holds, so the test covers both a full word and a
    // partly filled one.
    std::unordered_map<unsigned long long, PropertyType> table = {
        {300, PropertyType::VarUint}, {301, PropertyType::String}, {302, PropertyType::Float},
        {303, PropertyType::Color},   {304, PropertyType::Bool},
    };
    QByteArray bytes = written([&](RiveSerializer& s) { s.write_property_table(table); });
    // The keys 300 to 304 come in ascending order with a zero after them. The first word holds the
    // codes 0, 1, 2, 3 as e4, and the second holds the code 0 of the Bool.
    EXPECT_EQ(bytes.toHex(), QByteArray("ac02ad02ae02af02b00200"
                                        "e4000000"
                                        "00000000"));

    BinaryInputStream stream(bytes);
    RiveLoader loader(stream, nullptr);
    auto read = loader.extra_properties();
    EXPECT_EQ(read.size(), 5u);
    EXPECT_EQ(read[301], PropertyType::String);
    EXPECT_EQ(read[303], PropertyType::Color);
    // Bool has no code of its own in the table, so this type does not survive the trip.
    EXPECT_EQ(read[304], PropertyType::VarUint);
    EXPECT_TRUE(stream.eof());

    // An empty table is the terminator alone, with no word after it.
    EXPECT_EQ(written([](RiveSerializer& s) { s.write_property_table({}); }), hex("00"));
}

TEST(RiveEncoding, ObjectRecordOmitsEmptyValues)
{
    TypeSystem types;
    Object node(types.get_type(TypeId::Node));
    node.set<QString>(QStringLiteral("name"), QString());
    node.set<double>(QStringLiteral("x"), 2.5);
    // Puts an invalid value straight into the map, so that the key is present and the writer has
    // to leave it out.
    node.properties[node.type->property(QStringLiteral("y"))] = QVariant();
    node.set<unsigned long long>(QStringLiteral("parentId"), 3);
    QByteArray bytes = written([&](RiveSerializer& s) { s.write_object(node); });
    // Type 2, then key 5 with value 3, key 13 with 2.5 as a float, and the end. parentId precedes
    // x although it was set later, because the type's property order decides.
    EXPECT_EQ(bytes.toHex(), QByteArray("02"
                                        "0503"
                                        "0d00002040"
                                        "00"));

    BinaryInputStream with_table(QByteArray(1, 0) + bytes);
    RiveLoader loader(with_table, nullptr);
    Object read = loader.read_object();
    ASSERT_TRUE(read.type);
    EXPECT_EQ(read.get<float>(QStringLiteral("x"), 0), 2.5f);
    EXPECT_EQ(read.get<unsigned long long>(QStringLiteral("parentId"), 0), 3u);
    EXPECT_FALSE(read.has(QStringLiteral("y")));
}

TEST(RiveEncoding, ReaderFailures)
{
    // list_continues tells whether the reader can find the start of the next record after the
    // problem. If not, the stream must end in error.
    struct Case
    {
        const char* name;
        QByteArray data;
        QString message;
        bool list_continues;
    };
    // The data starts where the header would end: table first, then records. Key 2008 is d80f.
    // Listed in the table with code 0, it is known to be a var-uint, so its value 05 can be
    // skipped. Unlisted, its length is unknown and reading cannot go on.
    const std::vector<Case> cases = {
        {"nothing after header", {}, "Could not read property table", false},
        {"unknown type skipped through its terminator",
         hex("00"
             "09"
             "00"
             "02"
             "00"),
         "Unknown object of type 9", true},
        {"unknown listed property",
         hex("d80f00"
             "00000000"
             "02"
             "d80f05"
             "00"),
         "Skipping unknown property 2008 of 2 (Node)", true},
        {"unknown unlisted property",
         hex("00"
             "02"
             "d80f05"
             "00"),
         "Unknown property 2008 of 2 (Node)", false},
        {"string past the end",
         hex("00"
             "02"
             "0405"
             "4142"),
         "Error loading property 4 (name) of 2 (Node)", false},
        {"var-uint longer than ten bytes",
         hex("00"
             "02"
             "05"
             "ffffffffffffffffffff01"
             "00"),
         "Error loading property 5 (parentId) of 2 (Node)", false},
        {"truncated property key",
         hex("00"
             "02"
             "80"),
         "Could not load property ID in 2 (Node)", false},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        RiveFormat format;
        Messages messages(format);
        BinaryInputStream stream(c.data);
        RiveLoader loader(stream, &format);
        auto objects = loader.load_object_list();
        ASSERT_FALSE(messages.texts.isEmpty());
        // Only the first message is compared; others may follow it.
        EXPECT_EQ(messages.texts.front(), c.message);
        if ( c.list_continues )
        {
            EXPECT_FALSE(stream.has_error());
            ASSERT_FALSE(objects.empty());
            // A typeless object counts as type 0 here, so the check fails cleanly instead of
            // following a null type. The last record must be the Node after or around the skipped
            // part.
            EXPECT_EQ(objects.back().type ? objects.back().type->id : TypeId(0), TypeId::Node);
        }
        else
        {
            EXPECT_TRUE(stream.has_error());
        }
    }
}

TEST(RiveTypeTable, Invariants)
{
    // Shared by all types, since a key has to mean one property across the whole table. That lets
    // a reader find the field type of a key that the record's own type does not define.
    std::set<unsigned long long> keys;
    std::size_t full = 0;
    for ( const auto& [id, def] : defined_objects() )
    {
        EXPECT_GE(int(id), 1);
        // Type 0 stands for no base. Any other base must be in the table, or the chain could not
        // be followed to its root.
        if ( def.extends != TypeId(0) )
        {
            EXPECT_TRUE(defined_objects().count(def.extends)) << def.name.toStdString();
        }
        // The newer types are known by their place in the tree alone.
        if ( id > last_full_type )
        {
            EXPECT_TRUE(def.properties.empty()) << def.name.toStdString();
            continue;
        }
        full++;
        for ( const Property& prop : def.properties )
        {
            EXPECT_TRUE(keys.insert(prop.id).second) << prop.id;
            EXPECT_GE(prop.id, 4u);
            EXPECT_LE(prop.id, 240u);
        }
    }
    EXPECT_EQ(full, 121u);
    // These ids must stay undefined. Other tests here use 9 as their unknown type.
    for ( int missing : {0, 9, 32, 33, 94, 101, 2000} )
        EXPECT_FALSE(defined_objects().count(TypeId(missing))) << missing;

    TypeSystem types;
    std::size_t longest = 0;
    for ( const auto& [id, def] : defined_objects() )
    {
        const ObjectType* type = types.get_type(id);
        ASSERT_TRUE(type);
        longest = std::max(longest, type->definitions.size());
        // Equal sizes mean that no two properties along a chain share a name; otherwise a lookup
        // by name would hide one of them.
        EXPECT_EQ(type->property_from_name.size(), type->properties.size())
            << def.name.toStdString();
    }
    EXPECT_EQ(longest, 9u);
    EXPECT_EQ(types.get_type(TypeId::Star)->definitions.size(), 9u);
    EXPECT_EQ(property_type_to_string(PropertyType(6)), QStringLiteral("?"));
}

TEST(RiveTypeTable, ResolvedChains)
{
    auto names = [](const ObjectType* type) {
        QStringList list;
        for ( const Property* prop : type->properties )
            list.push_back(prop->name);
        return list.join(' ');
    };
    TypeSystem types;
    // Inherited properties come first and the type's own last. write_object follows this order, so
    // a change here changes the bytes of exported files.
    EXPECT_EQ(names(types.get_type(TypeId::Artboard)),
              "name parentId opacity clip width height x y originX originY defaultStateMachineId");
    EXPECT_EQ(
        names(types.get_type(TypeId::Ellipse)),
        "name parentId opacity rotation scaleX scaleY x y pathFlags width height originX originY");
    const ObjectType* shape = types.get_type(TypeId::Shape);
    QStringList chain;
    // The definitions run the other way from the properties: from the type itself up to its root.
    for ( const ObjectDefinition* def : shape->definitions )
        chain.push_back(def->name);
    EXPECT_EQ(chain.join(' '), "Shape Drawable Node TransformComponent WorldTransformComponent "
                               "ContainerComponent Component");
    EXPECT_EQ(names(shape),
              "name parentId opacity rotation scaleX scaleY x y blendModeValue drawableFlags");
    // A second request must give the same pointer. Objects store their values under Property
    // pointers, which would not match those of a type built anew.
    EXPECT_EQ(types.get_type(TypeId::Shape), shape);

    QSignalSpy spy(&types, &TypeSystem::type_not_found);
    EXPECT_FALSE(types.get_type(TypeId(9)));
    EXPECT_FALSE(types.get_type(TypeId(9)));
    // Each failed lookup sends the signal, not just the first.
    EXPECT_EQ(spy.count(), 2);

    // The fallback is returned both for a property that is defined but not set, as here, and for
    // one the type lacks, as with the node below.
    Object rect(types.get_type(TypeId::Rectangle));
    EXPECT_EQ(rect.get<float>(QStringLiteral("width"), 5), 5.f);
    Object node(types.get_type(TypeId::Node));
    EXPECT_EQ(node.get<float>(QStringLiteral("width"), 5), 5.f);
    EXPECT_FALSE(node.has(QStringLiteral("x")));
    node.set<double>(QStringLiteral("x"), 2.5);
    // Key 13 is x. The value is kept as the double that was passed in, and becomes a float only
    // when written.
    EXPECT_EQ(node.properties.at(node.type->property_from_key.at(13)), QVariant(2.5));
    // Setting a property the type lacks reports false and stores nothing, so the map still holds x
    // alone.
    EXPECT_FALSE(node.set<double>(QStringLiteral("width"), 1));
    EXPECT_EQ(node.properties.size(), 1u);
}
