// Opening, saving and dumping whole files through the registered format.
#include <gtest/gtest.h>

#include <cstring>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainterPath>
#include <QRegularExpression>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/rive/rive_format.hpp"
#include "editor/core/io/rive/rive_serializer.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/core/model/styles/stroke.hpp"

using namespace kelvane;
using namespace kelvane::io;
using namespace kelvane::io::rive;

namespace {

// Decodes two hex digits per byte. Adjacent literals at the call sites are joined before this
// runs, so a split such as "070000" "00" marks fields for the reader and has no effect on the
// bytes. QByteArray::fromHex skips characters that are no hex digits, so a typing slip shortens
// the data without any error here.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Result of one import. Both members matter on their own: a file can open with messages about what
// was left out, and a file that fails to open still tells its reason through messages.
struct Opened
{
    bool ok = false;
    // In the order they were emitted and without their severity, so a test that compares the whole
    // list also fails on an extra message or a changed order.
    QStringList messages;
};

// Imports bytes into the caller's document through a new RiveFormat, so no state of an earlier
// import carries over. The document is filled in place and has to outlive whatever pointers the
// test takes from it. A failed open is reported in the result, not asserted, as some tests expect
// it.
Opened open_bytes(const QByteArray& data, model::Document& document)
{
    RiveFormat format;
    Opened result;
    // The lambda writes into the local result by reference. Giving the format itself as the
    // context object ties the connection to the format's life, and with sender and context on one
    // thread the slot runs directly, so the list is complete when open() returns.
    QObject::connect(
        &format, &ImportExport::message, &format,
        [&](const QString& text, app::log::Severity) { result.messages.push_back(text); });
    QBuffer buffer;
    buffer.setData(data);
    // The buffer goes in with its data set but not opened, while save() below opens its buffer for
    // writing before handing it over. The file name is a label for the format; nothing is read
    // from disk.
    result.ok = format.open(buffer, QStringLiteral("test.riv"), &document, {});
    return result;
}

// Exports the document, starting from its first composition, and returns the bytes. The document
// must hold a composition already; Numbering shows that the others are written along with the
// first.
QByteArray save(model::Document& document)
{
    RiveFormat format;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one. After a failed save the test goes on with whatever
    // was written.
    EXPECT_TRUE(format.save(buffer, QStringLiteral("out.riv"), first_composition(&document), {}));
    return buffer.data();
}

// The "brief" part of the JSON dump: an array with one object per record, in file order. Data that
// cannot be dumped gives an empty array, since looking up a missing key in a QJsonObject yields an
// undefined value and toArray() turns that into an empty array.
QJsonArray brief(const QByteArray& data)
{
    RiveFormat format;
    return format.to_json(data).object()["brief"].toArray();
}

/// The brief dump as "Type:id:parentId" entries, skipping the trailing state machine.
QStringList outline(const QByteArray& data)
{
    QStringList list;
    for ( const QJsonValue& entry : brief(data) )
    {
        QJsonObject obj = entry.toObject();
        for ( auto it = obj.begin(); it != obj.end(); ++it )
        {
            // The id is stored beside the type name in the same object, so the loop steps over it
            // and takes the remaining key as the record's type.
            if ( it.key() == "-id" )
                continue;
            QString text = it.key();
            // The ids are added when the record has both an id and a parent. Artboards and the
            // animation and state machine records come out as bare type names, which lets
            // Numbering pick the component tree by looking for a colon.
            if ( obj.contains("-id") && it.key() != "Artboard" &&
                 it->toObject().contains("parentId") )
                text += QStringLiteral(":%1:%2")
                            .arg(obj["-id"].toInt())
                            .arg(it->toObject()["parentId"].toInt());
            list.push_back(text);
        }
    }
    return list;
}

// Adds a composition through the call that records no undo step and sets its size. The pointer
// returned is borrowed: the document's assets own the composition, so it is valid as long as the
// document lives.
model::Composition* add_comp(model::Document& document, int width, int height)
{
    model::Composition* comp = document.assets()->add_comp_no_undo();
    comp->width.set(width);
    comp->height.set(height);
    return comp;
}

// Creates a T, hands its ownership to the list and returns a borrowed pointer. The list returns
// its element type, and the static_cast back to T holds because the object was created as a T on
// the same line. The index -1 appends, and the tests on the order of records and shapes build on
// that.
template <class T>
T* add(model::Document& document, model::ObjectListProperty<model::ShapeElement>& list)
{
    return static_cast<T*>(list.insert(std::make_unique<T>(&document), -1));
}

/// One record of a hand-made file: a type and its values.
struct Record
{
    // Looked up in the type system by rive_file(), so a Record can hold just the types the reader
    // knows. Files with unknown types are made with raw_record() instead.
    TypeId type;
    // Property names as the type or its bases define them, with values of the C++ type the
    // property is written from: double for lengths and fractions, unsigned long long for ids and
    // counts, bool for switches, QColor for colours.
    std::vector<std::pair<QString, QVariant>> values;
};

/// A whole file of the given records after the header and an empty property table.
QByteArray rive_file(const std::vector<Record>& records)
{
    // Kept alive for the whole function, because each Object made below refers to a type that this
    // system hands out.
    TypeSystem types;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RiveSerializer serializer(&buffer);
    // Major version 7, minor version 0 and file id 0. Major version 7 is the one the reader
    // accepts, as HeaderChecks shows.
    serializer.write_header(7, 0, 0);
    // The table is empty but has to be written: a file that ends after the header is refused with
    // "Could not read property table". Being empty, it leaves the reader to size every key from
    // its own types.
    serializer.write_property_table({});
    for ( const Record& record : records )
    {
        Object object(types.get_type(record.type));
        // Names are resolved through the record's own type, which also finds inherited ones such
        // as parentId.
        for ( const auto& [name, value] : record.values )
            object.properties[object.type->property(name)] = value;
        serializer.write_object(object);
    }
    return buffer.data();
}

// Wraps a number as an unsigned long long. A plain literal like 1 would make a QVariant holding an
// int, another type than ids are written from. Besides parent ids it serves for other unsigned
// values, such as fps, duration and loopValue in the animation records.
QVariant parent(unsigned long long id)
{
    return QVariant::fromValue(id);
}

/// Opens a file that must open without a message; the first shape of its first artboard.
model::Group* first_artboard_group(const QByteArray& data, model::Document& document)
{
    Opened opened = open_bytes(data, document);
    EXPECT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.isEmpty()) << opened.messages.join('\n').toStdString();
    auto& comps = document.assets()->compositions()->values;
    // Composition 0 is the one the importer adds to show the artboards, so artboard n of the file
    // is composition n + 1 and two compositions are needed for one artboard. Without an artboard
    // or shapes the result is null, as it is when the first shape is no group, and callers must
    // check it before use.
    if ( comps.size() < 2 || comps[1]->shapes.size() == 0 )
        return nullptr;
    return qobject_cast<model::Group*>(comps[1]->shapes[0]);
}

// Encodes an unsigned number in groups of seven bits, the lowest first, with the top bit of a byte
// set while more follow. For example 2008 is 15 * 128 + 88: the first byte is 88 with the top bit,
// d8, the second is 15, 0f.
QByteArray varuint(quint64 value)
{
    QByteArray out;
    // The body runs once even for 0, so 0 becomes the single byte 00. Records need that byte both
    // for values of 0 and for the end mark.
    do
    {
        quint8 byte = value & 0x7f;
        value >>= 7;
        // Tested after the shift, so the top bit says whether bits are left to write. Testing
        // before it would mark the last byte as continued, and the reader would run on into the
        // next value.
        if ( value )
            byte |= 0x80;
        out += char(byte);
    } while ( value );
    return out;
}

// A byte count followed by the bytes, with no end mark, so values that contain zero bytes, such as
// PNG data, pass through whole. Names and raw asset contents share this encoding.
QByteArray text_value(const QByteArray& bytes)
{
    return varuint(quint64(bytes.size())) + bytes;
}

// Copies the four bytes of the float as they lie in memory. On a little-endian machine 10 gives 00
// 00 20 41, the same order as in the hand-written bytes of the Keyframes test.
QByteArray float_value(float value)
{
    QByteArray out(4, '\0');
    std::memcpy(out.data(), &value, 4);
    return out;
}

/// One record as raw bytes, of any type key, known or not, with values already encoded.
QByteArray raw_record(quint64 type, const std::vector<std::pair<quint64, QByteArray>>& values = {})
{
    // Nothing is checked against the type system, and the values keep the order given.
    // raw_record(1) is the two bytes 01 00; raw_record(3, {{5, varuint(0)}}) is the four bytes 03
    // 05 00 00. ReadStops builds its byte offsets on such sizes.
    QByteArray out = varuint(type);
    for ( const auto& [key, value] : values )
        out += varuint(key) + value;
    // Key 0 ends the list of values. Without it the reader would take the type of the next record
    // for another key of this one.
    return out + varuint(0);
}

/// A file of raw records after the header and an empty table of contents.
QByteArray raw_file(const std::vector<QByteArray>& records)
{
    // Four bytes of magic, three for version and file id, and one for the empty table: the first
    // record starts at byte 8.
    QByteArray out = QByteArray("RIVE") + hex("070000"
                                              "00");
    for ( const QByteArray& record : records )
        out += record;
    return out;
}

/// The shape in a group that carries a path's own transform.
template <class T>
T* in_group(model::ShapeElement* element)
{
    // The import puts an ellipse, a rectangle or a path into a group of its own, which holds the
    // position, rotation, scale and anchor. Exactly one child is demanded, so a stray second shape
    // or a child of another type gives null and makes the caller's assertion fail.
    auto group = qobject_cast<model::Group*>(element);
    if ( !group || group->shapes.size() != 1 )
        return nullptr;
    return qobject_cast<T*>(group->shapes[0]);
}

} // namespace

// A record the reader cannot size ends the read, and then the import and the dump say where;
// every key known somewhere (the type's chain, the table of contents, any known type) is read
// past instead.
TEST(RiveImport, ReadStops)
{
    // In the cases that read to the end, the record under test comes second and takes component id
    // 1, which leaves id 2 for the shape. The ellipse names 2 as its parent, so it ends up in the
    // shape just when the odd record was counted.
    const QByteArray artboard = raw_record(1);
    const QByteArray shape = raw_record(3, {{5, varuint(0)}});
    const QByteArray ellipse = raw_record(4, {{5, varuint(2)}, {20, float_value(10)}});
    struct Case
    {
        const char* what;
        std::vector<QByteArray> records;
        QStringList messages;
        /// Offset of the record where reading stopped; -1 when the file is read to its end.
        qint64 stop;
    };
    // Whether a record can be passed depends on its keys, not on its type: type 9 is unknown, yet
    // its key 5 has a known size, so the reader moves on. Key 2008 has no known size here, and the
    // position of the next record is lost. In the stopping cases the unread 14 bytes are 5 of the
    // bad record and 9 of the ellipse.
    const std::vector<Case> cases{
        {"unknown type whose keys only the type table knows",
         {artboard, raw_record(9, {{5, varuint(0)}}), shape, ellipse},
         {"Unknown object of type 9"},
         -1},
        {"known key outside the type's chain",
         {raw_record(1, {{13, float_value(3)}, {7, float_value(50)}}), raw_record(2), shape,
          ellipse},
         {"Skipping property 13 of 1 (Artboard), which that type does not have"},
         -1},
        // Header 8 bytes, artboard 2, shape 4: the record at 14 cannot be read, 14 bytes of 28 remain.
        {"key known nowhere",
         {artboard, shape, raw_record(2, {{2008, varuint(7)}}), ellipse},
         {"Unknown property 2008 of 2 (Node)",
          "Reading stopped at byte 14: 14 of 28 bytes left unread"},
         14},
        {"unknown type with a key known nowhere",
         {artboard, shape, raw_record(9, {{2008, varuint(7)}}), ellipse},
         {"Unknown object of type 9", "Unknown property 2008 of 9 (unknown type)",
          "Reading stopped at byte 14: 14 of 28 bytes left unread"},
         14},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.what);
        const QByteArray data = raw_file(c.records);
        model::Document document;
        Opened opened = open_bytes(data, document);
        // Even a stopped read counts as opened: the records before the stop are kept, and the
        // messages tell that the rest is missing.
        EXPECT_TRUE(opened.ok);
        EXPECT_EQ(opened.messages, c.messages);

        RiveFormat format;
        const QJsonObject head = format.to_json(data).object()["header"].toObject();
        // The dump has a "stopped" entry just when reading ended early, so its presence itself
        // tells a full dump from a cut one.
        EXPECT_EQ(head.contains("stopped"), c.stop >= 0);
        if ( c.stop >= 0 )
        {
            EXPECT_EQ(head["stopped"].toObject()["offset"].toInteger(), c.stop);
            EXPECT_EQ(head["stopped"].toObject()["unread"].toInteger(), data.size() - c.stop);
            // The ellipse lies behind the stop in these cases, so there is no full tree to look
            // at.
            continue;
        }
        // Read to the end: the shape under id 2 holds the ellipse under it.
        auto& shapes = document.assets()->compositions()->values[1]->shapes;
        ASSERT_EQ(shapes.size(), 1);
        auto group = qobject_cast<model::Group*>(shapes[0]);
        ASSERT_TRUE(group);
        ASSERT_EQ(group->shapes.size(), 1);
        auto* shown = in_group<model::Ellipse>(group->shapes[0]);
        ASSERT_TRUE(shown);
        // The record sets key 20, the width, to 10 and leaves the height out, which then counts as
        // 0.
        EXPECT_EQ(shown->size.get(), QSizeF(10, 0));
    }
}

// An asset of a kind known nowhere (with a font's bytes here) keeps its place in the asset
// list: the image after it is the one its index names, and the font's bytes are no picture.
TEST(RiveImport, UnknownAssetKeepsImageIndices)
{
    // A size of 3 by 2 that nothing else in the file has, so the size check at the end can be met
    // by this picture alone.
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    // The length is given explicitly because the bytes begin with a zero: the constructor that
    // looks for the end of the string would make an empty array of them.
    const QByteArray font_bytes("\0\1\0\0 not a picture", 19);
    // Contents (106) belong to the asset record before them. The font is asset 0 and the picture
    // asset 1, and the image at the end (100) asks for index 1. If the unknown asset were dropped
    // from the list, the picture would move to 0 and index 1 would name nothing.
    const QByteArray data = raw_file({
        raw_record(23),
        raw_record(2000, {{203, text_value("font")}, {204, varuint(5)}}),
        raw_record(106, {{212, text_value(font_bytes)}}),
        raw_record(105, {{203, text_value("pic")}}),
        raw_record(106, {{212, text_value(png.data())}}),
        raw_record(1, {{7, float_value(10)}, {8, float_value(10)}}),
        raw_record(100, {{5, varuint(0)}, {206, varuint(1)}}),
    });
    model::Document document;
    Opened opened = open_bytes(data, document);
    ASSERT_TRUE(opened.ok);
    // The one message is about the unknown type. The font's bytes lead to no complaint about a
    // picture that cannot be decoded.
    EXPECT_EQ(opened.messages, QStringList{"Unknown object of type 2000"});
    auto& shapes = document.assets()->compositions()->values[1]->shapes;
    ASSERT_EQ(shapes.size(), 1);
    auto image = qobject_cast<model::Image*>(shapes[0]);
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->image.get());
    EXPECT_EQ(image->image.get()->name.get(), QStringLiteral("pic"));
    EXPECT_EQ(image->image.get()->size(), QSize(3, 2));
}

// Asks the registry for the format by its slug instead of making a RiveFormat, so it fails when
// the format is not registered, even though the class itself works. The .riv extension has to be
// accepted in both directions.
TEST(RiveFormat, Registered)

{
    auto* format = IoRegistry::instance().from_slug(QStringLiteral("rive"));
    ASSERT_TRUE(format);
    EXPECT_TRUE(format->can_handle_extension(QStringLiteral("riv"), ImportExport::Import));
    EXPECT_TRUE(format->can_handle_extension(QStringLiteral("riv"), ImportExport::Export));
}

TEST(RiveFormat, HeaderChecks)
{
    struct Case
    {
        const char* name;
        QByteArray data;
        bool ok;
        // The first message expected. When empty, the file must open without saying anything.
        QString message;
    };
    // The cases follow the reader's steps: some data, the magic, a complete header, the version,
    // the property table. Of the version just the major number decides: 6.3 is refused, while 7.99
    // (hex 63 is 99) opens without a message.
    const std::vector<Case> cases = {
        {"wrong magic",
         QByteArray("RIVF") + hex("070000"
                                  "00"),
         false, "Unsupported format"},
        {"empty file", QByteArray(), false, "The file is empty"},
        {"short header", QByteArray("RIVE") + hex("07"), false, "Could not read header"},
        {"version 6.3",
         QByteArray("RIVE") + hex("060300"
                                  "00"),
         false, "Loading unsupported rive file version 6.3, the only supported version is 7"},
        {"version 7.99",
         QByteArray("RIVE") + hex("076305"
                                  "00"),
         true,
         {}},
        {"no property table", QByteArray("RIVE") + hex("070000"), false,
         "Could not read property table"},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        model::Document document;
        Opened opened = open_bytes(c.data, document);
        EXPECT_EQ(opened.ok, c.ok);
        if ( c.message.isEmpty() )
            EXPECT_TRUE(opened.messages.isEmpty()) << opened.messages.join('\n').toStdString();
        else
            EXPECT_EQ(opened.messages.value(0), c.message);
    }
    // A header and an empty table with no records form a valid file. It leaves just the
    // composition the importer makes itself, 512 wide since no artboard gives a size; with an
    // artboard there would be two compositions.
    model::Document empty;
    ASSERT_TRUE(open_bytes(QByteArray("RIVE") + hex("07000000"), empty).ok);
    ASSERT_EQ(empty.assets()->compositions()->values.size(), 1);
    EXPECT_EQ(empty.assets()->compositions()->values[0]->width.get(), 512);
}

TEST(RiveFormat, JsonDumpNumbersArtboards)
{
    // Backboard, Artboard, Node (red solid colour under it), Artboard, Node.
    QByteArray data = QByteArray("RIVE") + hex("07002a"
                                               "00"
                                               "1700"
                                               "0100"
                                               "0200"
                                               "12250000ff8000"
                                               "0100"
                                               "02040000");
    // Ids count from 0 again at each artboard. The backboard comes before any artboard and has no
    // id, the first artboard is 0 with its node at 1, and the second artboard is 0 once more. A
    // parent id therefore has a meaning within its own artboard.
    RiveFormat format;
    QJsonObject dump = format.to_json(data).object();
    EXPECT_EQ(dump["header"].toObject()["version"].toArray(), (QJsonArray{7, 0}));
    EXPECT_EQ(dump["header"].toObject()["file_id"].toInt(), 42);
    QJsonArray entries = dump["brief"].toArray();
    ASSERT_EQ(entries.size(), 6);
    EXPECT_FALSE(entries[0].toObject().contains("-id"));
    EXPECT_EQ(entries[1].toObject()["-id"].toInt(), 0);
    EXPECT_EQ(entries[2].toObject()["-id"].toInt(), 1);
    EXPECT_EQ(entries[3].toObject()["SolidColor"].toObject()["colorValue"].toString(), "#ff0000");
    EXPECT_EQ(entries[4].toObject()["-id"].toInt(), 0);
    EXPECT_EQ(entries[5].toObject()["Node"].toObject()["name"].toString(), "");
    QJsonArray detail = dump["detail"].toArray();
    // The class list starts with the record's own type. The node at this place was written without
    // a single value, so the eight properties come from the type's definition: the detailed dump
    // lists them whether the file sets them or not.
    EXPECT_EQ(detail[2].toObject()["class"].toArray()[0].toObject()["name"].toString(), "Node");
    EXPECT_EQ(detail[2].toObject()["properties"].toArray().size(), 8);

    // A version the import refuses is not dumped either: the result is a null document rather than
    // a partial one.
    EXPECT_TRUE(format
                    .to_json(QByteArray("RIVE") + hex("060000"
                                                      "00"))
                    .isNull());
    // Record type 6a is 106, asset contents, and d4 01 is key 212. Raw bytes are dumped as base64,
    // since JSON has no type for them: the three bytes "abc" become YWJj.
    QByteArray bytes_record = QByteArray("RIVE") + hex("070000"
                                                       "00"
                                                       "6a"
                                                       "d40103616263"
                                                       "00");
    EXPECT_EQ(brief(bytes_record)[0].toObject()["FileAssetContents"].toObject()["bytes"].toString(),
              "YWJj");
}

TEST(RiveExport, EmptyCompositionRecords)
{
    model::Document document;
    add_comp(document, 400, 300);
    // A composition without shapes or keyframes still gets an animation and a complete state
    // machine: a layer with an animation state, its entry, any and exit states, and a transition.
    // None of these carries ids, hence the bare names.
    EXPECT_EQ(outline(save(document)).join(' '), "Backboard Artboard LinearAnimation StateMachine "
                                                 "StateMachineLayer AnimationState EntryState "
                                                 "StateTransition AnyState ExitState");
    QByteArray data = save(document);
    EXPECT_TRUE(data.startsWith(QByteArray("RIVE") + hex("070000"
                                                         "00"
                                                         "1700")));
    // Saving again gives the same bytes, so the export neither changes the document nor writes
    // anything that differs between runs.
    EXPECT_EQ(save(document), data);
}

// Checks that ids follow the written tree depth first and start anew in each artboard. In the
// first, the group with paint and rectangle becomes Shape 1, its fill 2, the fill's colour 3 and
// the rectangle 4.
TEST(RiveExport, Numbering)
{
    model::Document document;
    model::Composition* first = add_comp(document, 400, 300);
    model::Composition* second = add_comp(document, 300, 200);
    auto group = add<model::Group>(document, first->shapes);
    add<model::Fill>(document, group->shapes);
    add<model::Rect>(document, group->shapes);
    auto layer = add<model::Layer>(document, second->shapes);
    auto inner = add<model::Group>(document, layer->shapes);
    add<model::Ellipse>(document, inner->shapes);
    // Added last, yet expected as id 1 of the second artboard, ahead of the layer: siblings that
    // draw are written from last to first. The layer becomes a Node and the group with the ellipse
    // in it a Shape.
    add<model::PreCompLayer>(document, second->shapes)->composition.set(first);

    QByteArray data = save(document);
    QStringList items = outline(data);
    QStringList shapes;
    // Keeps the artboards, as separators, and the records with ids, and drops the animation and
    // state machine records, which EmptyCompositionRecords covers.
    for ( const QString& item : items )
        if ( item.contains(':') || item == "Artboard" )
            shapes.push_back(item);
    EXPECT_EQ(shapes.join(' '), "Artboard Shape:1:0 Fill:2:1 SolidColor:3:2 Rectangle:4:1 "
                                "Artboard NestedArtboard:1:0 Node:2:0 Shape:3:2 Ellipse:4:3");
    QJsonArray list = brief(data);
    int artboards = 0;
    for ( const QJsonValue& entry : list )
    {
        // A record of another type has no "Artboard" key, and the lookup then gives an empty
        // object, which the next check skips.
        QJsonObject board = entry.toObject()["Artboard"].toObject();
        if ( board.isEmpty() )
            continue;
        EXPECT_EQ(board["x"].toDouble(), artboards == 0 ? 0 : 324);
        ++artboards;
    }
    EXPECT_EQ(artboards, 2);
}

TEST(RiveExport, TransformAndKeyframes)
{
    model::Document document;
    model::Composition* comp = add_comp(document, 200, 200);
    auto group = add<model::Group>(document, comp->shapes);
    // The expected position follows from these values in the order scale, rotate, move. The anchor
    // (10, 20) scaled by (2, 0.5) is (20, 10); turned by 30 degrees it is about (12.32, 18.66).
    // Taken from (110, 220) that leaves about (97.68, 201.34) as the written x and y.
    group->transform->anchor_point.set(QPointF(10, 20));
    group->transform->position.set(QPointF(110, 220));
    group->transform->scale.set(QVector2D(2, 0.5));
    group->transform->rotation.set(30);
    group->opacity.set_keyframe(0, 1);
    group->opacity.set_keyframe(10, 0.5);
    group->opacity.set_keyframe(30, 0);

    QJsonArray list = brief(save(document));
    // Index 0 is the backboard and 1 the artboard, so the first shape is at 2.
    QJsonObject shape = list[2].toObject()["Shape"].toObject();
    // The anchor, scaled to (20, 10) and turned by 30°, moves out of the position.
    EXPECT_NEAR(shape["x"].toDouble(), 110 - (20 * std::cos(M_PI / 6) - 10 * std::sin(M_PI / 6)),
                1e-4);
    EXPECT_NEAR(shape["y"].toDouble(), 220 - (20 * std::sin(M_PI / 6) + 10 * std::cos(M_PI / 6)),
                1e-4);
    // The model keeps degrees and the file radians, so 30 is written as pi / 6.
    EXPECT_NEAR(shape["rotation"].toDouble(), M_PI / 6, 1e-6);
    EXPECT_EQ(shape["scaleX"].toDouble(), 2);
    EXPECT_EQ(shape["scaleY"].toDouble(), 0.5);

    // Flattens the animation part into one line of text. The order is part of what is checked: a
    // keyed object, then a keyed property, then its keyframes, since in the file a keyframe
    // belongs to the records before it.
    QStringList keyed;
    for ( const QJsonValue& entry : list )
    {
        QJsonObject obj = entry.toObject();
        if ( obj.contains("KeyedObject") )
            keyed.push_back(QStringLiteral("KeyedObject %1")
                                .arg(obj["KeyedObject"].toObject()["objectId"].toInt()));
        else if ( obj.contains("KeyedProperty") )
            keyed.push_back(QStringLiteral("KeyedProperty %1")
                                .arg(obj["KeyedProperty"].toObject()["propertyKey"].toInt()));
        else if ( obj.contains("KeyFrameDouble") )
        {
            QJsonObject kf = obj["KeyFrameDouble"].toObject();
            keyed.push_back(QStringLiteral("%1@%2/%3")
                                .arg(kf["value"].toDouble())
                                .arg(kf["frame"].toInt())
                                .arg(kf["interpolationType"].toInt()));
        }
    }
    // The shape has id 1 and its opacity is property 18. Each keyframe reads
    // value@frame/interpolation type. The position, scale and rotation are set but not animated,
    // so they must not appear as further keyed properties.
    EXPECT_EQ(keyed.join(", "), "KeyedObject 1, KeyedProperty 18, 1@0/1, 0.5@10/1, 0@30/1");
}

TEST(RiveRoundTrip, ShapesAndArtboards)
{
    model::Document document;
    model::Composition* comp = add_comp(document, 320, 240);
    comp->name.set(QStringLiteral("Scene"));
    auto group = add<model::Group>(document, comp->shapes);
    group->name.set(QStringLiteral("Holder"));
    group->transform->position.set(QPointF(30, 40));
    group->transform->rotation.set(45);
    auto fill = add<model::Fill>(document, group->shapes);
    fill->color.set(QColor(10, 200, 30));
    auto stroke = add<model::Stroke>(document, group->shapes);
    stroke->width.set(4);
    stroke->color.set(QColor(0, 0, 255));
    auto rect = add<model::Rect>(document, group->shapes);
    rect->position.set(QPointF(50, 60));
    rect->size.set(QSizeF(70, 80));
    rect->rounded.set(5);
    auto ellipse = add<model::Ellipse>(document, group->shapes);
    ellipse->size.set(QSizeF(20, 10));

    model::Document read;
    Opened opened = open_bytes(save(document), read);
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.isEmpty()) << opened.messages.join('\n').toStdString();
    auto& comps = read.assets()->compositions()->values;
    // Artboards come back as compositions of their own. Composition 0 is the importer's and holds
    // one layer that shows composition 1 at the artboard's size.
    ASSERT_EQ(comps.size(), 2);
    ASSERT_EQ(comps[0]->shapes.size(), 1);
    auto layer = qobject_cast<model::PreCompLayer*>(comps[0]->shapes[0]);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->composition.get(), comps[1]);
    EXPECT_EQ(layer->size.get(), QSizeF(320, 240));
    EXPECT_EQ(comps[1]->name.get(), "Scene");
    EXPECT_EQ(comps[1]->width.get(), 320);

    ASSERT_EQ(comps[1]->shapes.size(), 1);
    auto holder = qobject_cast<model::Group*>(comps[1]->shapes[0]);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->name.get(), "Holder");
    EXPECT_EQ(holder->transform->position.get(), QPointF(30, 40));
    // Compared with a tolerance because the angle passes through radians in a 32-bit float on its
    // way to the file and back.
    EXPECT_NEAR(holder->transform->rotation.get(), 45, 1e-4);
    ASSERT_EQ(holder->shapes.size(), 4);
    // Paints first, then the drawables in their original order.
    auto read_fill = qobject_cast<model::Fill*>(holder->shapes[0]);
    auto read_stroke = qobject_cast<model::Stroke*>(holder->shapes[1]);
    // Rectangles and ellipses sit in a group that carries their own transform.
    auto read_rect = in_group<model::Rect>(holder->shapes[2]);
    auto read_ellipse = in_group<model::Ellipse>(holder->shapes[3]);
    ASSERT_TRUE(read_fill && read_stroke && read_rect && read_ellipse);
    EXPECT_EQ(read_fill->color.get(), QColor(10, 200, 30));
    EXPECT_EQ(read_stroke->width.get(), 4);
    EXPECT_EQ(read_stroke->color.get(), QColor(0, 0, 255));
    // The rectangle's position moves to the group around it, and the rectangle itself then sits at
    // (0, 0). Setting both would shift it twice.
    EXPECT_EQ(qobject_cast<model::Group*>(holder->shapes[2])->transform->position.get(),
              QPointF(50, 60));
    EXPECT_EQ(read_rect->position.get(), QPointF(0, 0));
    EXPECT_EQ(read_rect->size.get(), QSizeF(70, 80));
    EXPECT_EQ(read_rect->rounded.get(), 5);
    EXPECT_EQ(read_ellipse->size.get(), QSizeF(20, 10));
}

// Component ids count the records the file counts as components: animations, data and
// records of types known nowhere without a parent take none, so the ellipse's parent id
// names the shape only when it counts right.
TEST(RiveImport, ComponentIds)
{
    struct Case
    {
        const char* what;
        // Placed between the artboard (id 0) and the shape, so whether it takes an id decides if
        // the shape is 1 or 2.
        QByteArray record;
        /// The shape's id after the record.
        unsigned shape_id;
        QStringList messages;
    };
    // A type the reader does not know counts as a component when it has a parent id. For the newer
    // types 138 and 163 the reader has its own knowledge: the first is no component, the second is
    // one, and neither leads to a message.
    const std::vector<Case> cases{
        {"type known nowhere, sized by the table of contents",
         raw_record(2000, {{2008, varuint(7)}}),
         1,
         {"Unknown object of type 2000"}},
        {"type known nowhere with a parent",
         raw_record(2000, {{5, varuint(0)}, {2008, varuint(7)}}),
         2,
         {"Unknown object of type 2000"}},
        {"newer type that is no component", raw_record(138, {{2008, varuint(7)}}), 1, {}},
        {"newer component", raw_record(163, {{5, varuint(0)}, {2008, varuint(7)}}), 2, {}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.what);
        // Unlike raw_file(), this file has an entry in its property table: d8 0f is key 2008. The
        // table gives the size of that key, so the reader steps over it, where the same key stops
        // the read in ReadStops.
        const QByteArray data = QByteArray("RIVE") +
                                hex("070000"
                                    "d80f00"
                                    "00000000") +
                                raw_record(1) + c.record + raw_record(3, {{5, varuint(0)}}) +
                                raw_record(4, {{5, varuint(c.shape_id)}});
        model::Document document;
        Opened opened = open_bytes(data, document);
        ASSERT_TRUE(opened.ok);
        EXPECT_EQ(opened.messages, c.messages);
        auto& shapes = document.assets()->compositions()->values[1]->shapes;
        ASSERT_EQ(shapes.size(), 1);
        auto group = qobject_cast<model::Group*>(shapes[0]);
        ASSERT_TRUE(group);
        ASSERT_EQ(group->shapes.size(), 1);
        // The link between ellipse and shape is the real test. With a wrong count the ellipse's
        // parent id would name another record, and the group would not hold it.
        EXPECT_TRUE(in_group<model::Ellipse>(group->shapes[0]));
    }
}

// A keyframe of a newer kind is known without its value: the star keeps its six points
// rather than taking a value of 0 at each such keyframe.
TEST(RiveImport, NewerKeyframeKeepsTheValue)
{
    // The star (52) is component 1 and has 6 points under key 125. The animation names object 1
    // and property 125, then gives two keyframes of type 450 at frames 0 and 10. Those keyframes
    // carry a frame but no value.
    const QByteArray data = raw_file({
        raw_record(1, {{7, float_value(100)}, {8, float_value(100)}}),
        raw_record(
            52, {{5, varuint(0)}, {20, float_value(50)}, {21, float_value(50)}, {125, varuint(6)}}),
        raw_record(31, {{57, varuint(10)}}),
        raw_record(25, {{51, varuint(1)}}),
        raw_record(26, {{53, varuint(125)}}),
        raw_record(450, {{67, varuint(0)}}),
        raw_record(450, {{67, varuint(10)}}),
    });
    model::Document document;
    Opened opened = open_bytes(data, document);
    ASSERT_TRUE(opened.ok);
    auto& shapes = document.assets()->compositions()->values[1]->shapes;
    ASSERT_EQ(shapes.size(), 1);
    auto group = qobject_cast<model::Group*>(shapes[0]);
    ASSERT_TRUE(group && group->shapes.size() == 1);
    auto star = qobject_cast<model::PolyStar*>(group->shapes[0]);
    ASSERT_TRUE(star);
    // Frame 5 lies between the two keyframes, so a value of 0 taken from either of them would show
    // here, as would an interpolation between the two.
    EXPECT_EQ(star->points.get_at(5), 6);
}

// A newer type built on one the import draws is drawn as that type: the ellipse inside a
// layout stays, in a layer, and the layout's own box paint is left out with the layout.
TEST(RiveImport, NewerContainer)
{
    // The first layout (409) is component 1, and both the fill and the ellipse name it as their
    // parent. The second layout is empty; it makes the message appear twice if it is not told once
    // for the whole file.
    const QByteArray data = raw_file({
        raw_record(1, {{7, float_value(100)}, {8, float_value(100)}}),
        raw_record(409, {{5, varuint(0)}, {13, float_value(30)}}),
        raw_record(20, {{5, varuint(1)}}),
        raw_record(4, {{5, varuint(1)}, {20, float_value(10)}, {21, float_value(10)}}),
        raw_record(409, {{5, varuint(0)}}),
    });
    model::Document document;
    Opened opened = open_bytes(data, document);
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.messages,
              QStringList{
                  "Layouts are not imported; their contents keep the places the file gives them"});
    // The later sibling comes first, so the empty second layout is at 0 and the one with the
    // ellipse at 1. Its x of 30, under key 13, has become the layer's position. One child in the
    // layer means that the fill went with the layout's box.
    auto& shapes = document.assets()->compositions()->values[1]->shapes;
    ASSERT_EQ(shapes.size(), 2);
    auto layer = qobject_cast<model::Layer*>(shapes[1]);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->transform->position.get(), QPointF(30, 0));
    ASSERT_EQ(layer->shapes.size(), 1);
    EXPECT_TRUE(in_group<model::Ellipse>(layer->shapes[0]));
}

TEST(RiveImport, HostileStructure)
{
    // Artboard 0 whose nested artboard shows artboard 0; a node whose parent id is past the
    // end; a node listed under itself, which no artboard reaches.
    QByteArray data =
        QByteArray("RIVE") + hex("070000"
                                 "00"
                                 "0100"           // artboard
                                 "5c0500c5010000" // nested artboard, parent 0, artboardId 0
                                 "020563"
                                 "00" // node with parentId 99
                                 "020503"
                                 "00"); // node that is its own parent (id 3)
    model::Document document;
    Opened opened = open_bytes(data, document);
    // Broken links cost just the records that hold them: the file still opens, with a message for
    // each kind of problem, and the artboard is left empty.
    EXPECT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.contains("Nested artboard 0 shows itself"))
        << opened.messages.join('\n').toStdString();
    EXPECT_TRUE(opened.messages.contains("Could not find parent with id 99"));
    EXPECT_EQ(document.assets()->compositions()->values[1]->shapes.size(), 0);

    // Many objects without their parent are told in one message.
    // Artboard, then three nodes with parents 99, 98 and 97.
    const QByteArray orphans = QByteArray("RIVE") + hex("07000000"
                                                        "0100"
                                                        "02056300"
                                                        "02056200"
                                                        "02056100");
    model::Document orphaned;
    opened = open_bytes(orphans, orphaned);
    EXPECT_TRUE(opened.ok);
    // One message stands for all three: it names the first missing id, 99, and adds the count. A
    // file with thousands of orphans would otherwise flood the user with a line for each.
    EXPECT_EQ(opened.messages,
              (QStringList{"Could not find parent with id 99 (3 objects in all)"}));

    // Artboard 0 shows 1, which shows 0 again: the second link closes the loop and is refused.
    QByteArray loop = QByteArray("RIVE") + hex("070000"
                                               "00"
                                               "0100"
                                               "5c0500c5010100"
                                               "0100"
                                               "5c0500c5010000");
    model::Document looped;
    opened = open_bytes(loop, looped);
    EXPECT_TRUE(opened.ok);
    // The full list is compared, so each of the two boards is told once and in this order, and
    // following the loop ends.
    EXPECT_EQ(opened.messages,
              (QStringList{"Nested artboard 1 shows itself", "Nested artboard 0 shows itself"}));
}

namespace {

// Counts the groups as well as what they hold, at any depth. It does not follow a layer into the
// composition it shows, so an artboard nested elsewhere does not add to the number.
int count_elements(const model::ObjectListProperty<model::ShapeElement>& shapes)
{
    int count = 0;
    for ( model::ShapeElement* element : shapes )
    {
        ++count;
        if ( auto group = qobject_cast<model::Group*>(element) )
            count += count_elements(group->shapes);
    }
    return count;
}

} // namespace

// Many clipping shapes that clip by one large source read it a bounded number of times: the
// ones past that are told not imported.
TEST(RiveImport, ClipsOfOneLargeSourceStayBounded)
{
    // Does the same as parent() and is used here for source ids as well.
    const auto id = [](unsigned long long value) { return QVariant::fromValue(value); };
    // Large enough to tell the bounds apart. Reading the source of 2000 rectangles once for each
    // of the 2000 clips would make 4 million elements, while the limit below is ten times the 4003
    // records, about 40000.
    const int count = 2000;
    std::vector<Record> records{
        {TypeId::Artboard, {{"width", 100.0}, {"height", 100.0}}},
        {TypeId::Shape, {{"parentId", id(0)}}},
        {TypeId::Shape, {{"parentId", id(1)}}},
    };
    // The rectangles go under shape 2, the clip source, and take ids from 3 on. The clipping
    // shapes below sit in shape 1 and each names shape 2, so every one of them asks for the same
    // large content.
    for ( int i = 0; i < count; i++ )
        records.push_back(
            {TypeId::Rectangle, {{"parentId", id(2)}, {"width", 10.0}, {"height", 10.0}}});
    for ( int i = 0; i < count; i++ )
        records.push_back({TypeId::ClippingShape, {{"parentId", id(1)}, {"sourceId", id(2)}}});
    model::Document document;
    Opened opened = open_bytes(rive_file(records), document);
    ASSERT_TRUE(opened.ok);
    // Searches for the message instead of comparing the list, as the test is about the bound and
    // not about what else may be told.
    EXPECT_TRUE(opened.messages.contains(
        "Clipping shapes are not imported; the shapes are drawn unclipped"))
        << opened.messages.join('\n').toStdString();
    EXPECT_LT(count_elements(document.assets()->compositions()->values[1]->shapes),
              10 * int(records.size()));
}

// Every file of the data folder (seeds and inputs the fuzzer once tripped on) opens or fails
// with messages, and dumps without a crash.
TEST(RiveImport, DataFilesOpen)
{
    QDir dir(QStringLiteral(KV_TEST_DATA_DIR));
    QStringList files;
    for ( const QString& name : dir.entryList({"*.riv"}, QDir::Files) )
        files.push_back(dir.filePath(name));
    // No name filter here, unlike above: inputs in this folder are taken whatever their extension
    // is.
    QDir fuzz(dir.filePath("fuzz"));
    for ( const QString& name : fuzz.entryList(QDir::Files) )
        files.push_back(fuzz.filePath(name));
    // A wrong data folder gives empty lists, and the loop would then pass without having tested
    // anything.
    ASSERT_FALSE(files.isEmpty());
    for ( const QString& path : files )
    {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        RiveFormat format;
        // The result is dropped on purpose: the dump has to get through the same bytes whether or
        // not the import below accepts them.
        format.to_json(data);
        model::Document document;
        // A file may fail to open. Those that open are also rendered, at a small size to keep it
        // quick, since a broken structure can get through the import and cause trouble when it is
        // drawn.
        if ( open_bytes(data, document).ok )
            first_composition(&document)->render_image(0, QSize(32, 32));
    }
}

TEST(RiveImport, SeedFiles)
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/shapes.riv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    model::Document document;
    Opened opened = open_bytes(file.readAll(), document);
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.isEmpty()) << opened.messages.join('\n').toStdString();
    auto& comps = document.assets()->compositions()->values;
    ASSERT_EQ(comps.size(), 2);
    EXPECT_EQ(comps[1]->width.get(), 200);
    ASSERT_EQ(comps[1]->shapes.size(), 1);
    auto group = qobject_cast<model::Group*>(comps[1]->shapes[0]);
    ASSERT_TRUE(group);
    // The file's angle is 1 radian, which is 180 / pi or about 57.3 degrees in the model.
    EXPECT_NEAR(group->transform->rotation.get(), 180 / M_PI, 1e-3);
    ASSERT_EQ(group->shapes.size(), 2);
    EXPECT_EQ(qobject_cast<model::Fill*>(group->shapes[0])->color.get(), QColor(255, 0, 0));
    ASSERT_TRUE(in_group<model::Ellipse>(group->shapes[1]));
    EXPECT_EQ(in_group<model::Ellipse>(group->shapes[1])->size.get(), QSizeF(80, 60));

    QFile unknown(QStringLiteral(KV_TEST_DATA_DIR "/unknown.riv"));
    ASSERT_TRUE(unknown.open(QIODevice::ReadOnly));
    model::Document other;
    opened = open_bytes(unknown.readAll(), other);
    ASSERT_TRUE(opened.ok);
    // "Skipping unknown property" stands for a key whose size is known although its meaning is
    // not, so reading goes on. In ReadStops the same key without a known size gives "Unknown
    // property" and ends the read.
    EXPECT_EQ(opened.messages, (QStringList{"Unknown object of type 9",
                                            "Skipping unknown property 2008 of 2 (Node)"}));
    EXPECT_EQ(other.assets()->compositions()->values[1]->shapes.size(), 1);
}

TEST(RiveRoundTrip, ImageAssets)
{
    model::Document document;
    model::Composition* comp = add_comp(document, 100, 100);
    QImage picture(8, 4, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 200));
    // One image with its pixels inside the document and one that is just a file name: the export
    // has to write both as assets, in list order.
    auto embedded =
        document.assets()->images()->values.insert(std::make_unique<model::Bitmap>(&document), -1);
    embedded->name.set(QStringLiteral("Logo"));
    embedded->set_pixmap(picture, QStringLiteral("png"));
    auto linked =
        document.assets()->images()->values.insert(std::make_unique<model::Bitmap>(&document), -1);
    // A path with folders in it, so the checks below can show that just the last part, pic.png,
    // gets into the file and the folder names stay out.
    linked->filename.set(QStringLiteral("/home/someone/private/pic.png"));
    auto placed = add<model::Image>(document, comp->shapes);
    placed->image.set(embedded);
    placed->transform->position.set(QPointF(30, 40));

    const QByteArray data = save(document);
    // Looks through the raw bytes rather than the dump, so the path would be found in whatever
    // record it were written.
    EXPECT_FALSE(data.contains("/home/someone"));
    EXPECT_EQ(save(document), data);
    QStringList names;
    for ( const QJsonValue& entry : brief(data) )
        if ( entry.toObject().contains("ImageAsset") )
            names.push_back(entry.toObject()["ImageAsset"].toObject()["name"].toString());
    EXPECT_EQ(names, (QStringList{"Logo", "pic.png"}));

    model::Document read;
    Opened opened = open_bytes(data, read);
    ASSERT_TRUE(opened.ok);
    auto& images = read.assets()->images()->values;
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0]->name.get(), "Logo");
    EXPECT_EQ(images[0]->image().pixelColor(3, 2), QColor(10, 20, 200));
    // The linked image comes back with its name but without a file name, so the import does not
    // try to load a path that the file does not give.
    EXPECT_TRUE(images[1]->filename.get().isEmpty());
    auto image = qobject_cast<model::Image*>(read.assets()->compositions()->values[1]->shapes[0]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image.get(), images[0]);
    // Rive places an image by its centre: the picture's corner stays where it was.
    EXPECT_EQ(image->transform->anchor_point.get(), QPointF(4, 2));
    // The picture is 8 by 4, so its centre and anchor are (4, 2). The position has to move by the
    // same amount, to (34, 42), for the top left corner to stay at (30, 40).
    EXPECT_EQ(image->transform->transform_matrix(0).map(QPointF(0, 0)), QPointF(30, 40));
}

namespace {

// The handles are absolute positions, not offsets from the point, and are set as given, without
// being adjusted to the type. A point at (1, 1) with its out handle at (4, 5) has an offset of (3,
// 4) and so a handle length of 5.
math::bezier::Point point(QPointF pos, QPointF in, QPointF out, math::bezier::PointType type)
{
    math::bezier::Point p(pos);
    p.tan_in = in;
    p.tan_out = out;
    p.type = type;
    return p;
}

/// The records after the path of a one-path composition, as "Type key=value..." texts.
QStringList path_records(model::Document& document, int* errors = nullptr)
{
    // Does not use save(), because it has to listen to the messages of the export, and a save with
    // problems is not a test failure in itself here.
    RiveFormat format;
    int count = 0;
    QObject::connect(&format, &ImportExport::message, &format,
                     [&](const QString&, app::log::Severity) { ++count; });
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    format.save(buffer, QStringLiteral("out.riv"), first_composition(&document), {});
    // The number of messages of any severity, for callers that ask for it.
    if ( errors )
        *errors = count;
    QStringList out;
    for ( const QJsonValue& entry : brief(buffer.data()) )
    {
        QJsonObject obj = entry.toObject();
        for ( auto it = obj.begin(); it != obj.end(); ++it )
        {
            // Drops the records that each export writes regardless of its shapes. Keyed objects,
            // keyed properties and keyframes stay in, as AnimatedPath counts them.
            if ( it.key() == "-id" || it.key() == "Backboard" || it.key() == "Artboard" ||
                 it.key().startsWith("State") || it.key().endsWith("State") ||
                 it.key() == "LinearAnimation" )
                continue;
            QStringList parts{it.key()};
            const QJsonObject values = it->toObject();
            // QJsonObject sorts its keys, so the values come out in alphabetical order and the
            // expected texts are written that way. Names are left out because they say nothing
            // about the geometry.
            for ( auto v = values.begin(); v != values.end(); ++v )
                if ( v.key() != "name" )
                    parts.push_back(
                        QStringLiteral("%1=%2").arg(v.key()).arg(v->toVariant().toString()));
            out.push_back(parts.join(' '));
        }
    }
    return out;
}

} // namespace

TEST(RiveExport, PathVertices)
{
    using namespace math::bezier;
    struct Case
    {
        const char* name;
        QList<Point> points;
        bool closed;
        QStringList records;
    };
    // The vertex type follows from the point's type and handles. A corner without handles is
    // straight; with a handle it is detached, with a distance and an angle for each side. A smooth
    // point has one rotation and two distances, a symmetrical one a single distance. Expected
    // angles go through float because the file stores 32 bits.
    const std::vector<Case> cases = {
        {"closed corner triangle",
         {Point(QPointF(0, 0)), Point(QPointF(10, 0)), Point(QPointF(0, 10))},
         true,
         {"PointsPath isClosed=true parentId=0", "StraightVertex parentId=1 x=0 y=0",
          "StraightVertex parentId=1 x=10 y=0", "StraightVertex parentId=1 x=0 y=10"}},
        {"corner with one handle",
         {point({1, 1}, {1, 1}, {4, 5}, Corner)},
         false,
         {"PointsPath isClosed=false parentId=0",
          QStringLiteral("CubicDetachedVertex inDistance=0 inRotation=0 outDistance=5 "
                         "outRotation=%1 parentId=1 x=1 y=1")
              .arg(QVariant(float(std::atan2(4, 3))).toString())}},
        {"smooth",
         {point({0, 0}, {-1, 0}, {2, 0}, Smooth)},
         false,
         {"PointsPath isClosed=false parentId=0",
          "CubicAsymmetricVertex inDistance=1 outDistance=2 parentId=1 rotation=0 x=0 y=0"}},
        {"symmetrical",
         {point({0, 0}, {0, -3}, {0, 3}, Symmetrical)},
         false,
         {"PointsPath isClosed=false parentId=0",
          QStringLiteral("CubicMirroredVertex distance=3 parentId=1 rotation=%1 x=0 y=0")
              .arg(QVariant(float(M_PI / 2)).toString())}},
    };
    for ( const Case& c : cases )
    {
        SCOPED_TRACE(c.name);
        model::Document document;
        model::Composition* comp = add_comp(document, 100, 100);
        auto path = add<model::Path>(document, comp->shapes);
        path->shape.set(Bezier(c.points, c.closed));
        path->closed.set(c.closed);
        // Joined to one text so that a failure shows the records line by line.
        EXPECT_EQ(path_records(document).join('\n'), c.records.join('\n'));
    }
}

TEST(RiveExport, AnimatedPath)
{
    using namespace math::bezier;
    // The second round gives the second keyframe one point less than the first, so the fourth
    // vertex has no partner there.
    for ( int second_size : {4, 3} )
    {
        SCOPED_TRACE(second_size);
        model::Document document;
        model::Composition* comp = add_comp(document, 100, 100);
        auto path = add<model::Path>(document, comp->shapes);
        QList<Point> square{Point(QPointF(0, 0)), Point(QPointF(10, 0)), Point(QPointF(10, 10)),
                            Point(QPointF(0, 10))};
        path->shape.set_keyframe(0, Bezier(square, true));
        path->shape.set_keyframe(10, Bezier(square.mid(0, second_size), true));
        int errors = 0;
        QStringList records = path_records(document, &errors);
        // A change in the number of points is told once and does not stop the export.
        EXPECT_EQ(errors, second_size == 4 ? 0 : 1);
        // The square has plain corners and would be written as straight vertices if it stood
        // still. An animated path uses detached vertices throughout, as they hold position, both
        // distances and both angles, all of which may change between keyframes.
        EXPECT_EQ(records.filter(QRegularExpression("^CubicDetachedVertex")).size(), 4);
        EXPECT_EQ(records.filter(QRegularExpression("^KeyedObject")).size(), 4);
        EXPECT_EQ(records.filter(QRegularExpression("^KeyedProperty")).size(), 24);
        // Six properties for each of the 4 vertices make 24 keyed properties. Three vertices have
        // two keyframes; the fourth has two with equal counts and one otherwise. That gives 6 * 8
        // = 48 or 6 * 7 = 42 keyframes.
        EXPECT_EQ(records.filter(QRegularExpression("^KeyFrameDouble")).size(),
                  6 * (3 * 2 + (second_size == 4 ? 2 : 1)));
    }
}

TEST(RiveExport, Stars)
{
    model::Document document;
    model::Composition* comp = add_comp(document, 100, 100);
    auto star = add<model::PolyStar>(document, comp->shapes);
    star->outer_radius.set(50);
    star->inner_radius.set(25);
    star->points.set(5);
    // Its outer radius is left unset and comes out as a size of 0. The inner radius is written as
    // a fraction of the outer one, so this star covers the division by zero, for which 0 is
    // written.
    auto flat = add<model::PolyStar>(document, comp->shapes);
    flat->inner_radius.set(10);
    auto polygon = add<model::PolyStar>(document, comp->shapes);
    polygon->type.set(model::PolyStar::Polygon);
    polygon->outer_radius.set(5);
    // Last shape first. A size is twice the outer radius, 100 for 50, and the inner radius of the
    // first star is 25 / 50 = 0.5. A polygon has no inner radius at all.
    EXPECT_EQ(path_records(document).join('\n'),
              "Polygon height=10 parentId=0 points=5 rotation=0 width=10 x=0 y=0\n"
              "Star height=0 innerRadius=0 parentId=0 points=5 rotation=0 width=0 x=0 y=0\n"
              "Star height=100 innerRadius=0.5 parentId=0 points=5 rotation=0 width=100 x=0 y=0");
}

TEST(RiveRoundTrip, PathsAndStars)
{
    using namespace math::bezier;
    model::Document document;
    model::Composition* comp = add_comp(document, 100, 100);
    auto group = add<model::Group>(document, comp->shapes);
    auto path = add<model::Path>(document, group->shapes);
    // One point for each way a vertex can be written: no handles, a corner with two unrelated
    // handles, a smooth one with handles of 2 and 3, and a symmetrical one with handles of 4.
    const QList<Point> points{
        Point(QPointF(0, 0)),
        point({10, 0}, {10, -2}, {10, 3}, Corner),
        point({10, 10}, {8, 10}, {13, 10}, Smooth),
        point({0, 10}, {0, 14}, {0, 6}, Symmetrical),
    };
    path->shape.set(Bezier(points, true));
    path->closed.set(true);
    auto star = add<model::PolyStar>(document, group->shapes);
    star->position.set(QPointF(5, 6));
    star->outer_radius.set(40);
    star->inner_radius.set(10);
    star->points.set(7);
    star->angle.set(30);

    model::Document read;
    Opened opened = open_bytes(save(document), read);
    ASSERT_TRUE(opened.ok);
    auto holder = qobject_cast<model::Group*>(read.assets()->compositions()->values[1]->shapes[0]);
    ASSERT_TRUE(holder);
    ASSERT_EQ(holder->shapes.size(), 2);
    auto read_path = in_group<model::Path>(holder->shapes[0]);
    auto star_group = qobject_cast<model::Group*>(holder->shapes[1]);
    ASSERT_TRUE(read_path && star_group);
    ASSERT_EQ(star_group->shapes.size(), 1);
    auto read_star = qobject_cast<model::PolyStar*>(star_group->shapes[0]);
    ASSERT_TRUE(read_star);
    EXPECT_TRUE(read_path->closed.get());
    const Bezier bez = read_path->shape.get();
    ASSERT_EQ(bez.size(), 4);
    for ( int i = 0; i < 4; i++ )
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(bez.points()[i].type, points[i].type);
        // The handles are stored as distance and angle and turned back into positions, so they are
        // compared with a tolerance and not for equality.
        for ( auto [a, b] : {std::pair{bez.points()[i].pos, points[i].pos},
                             std::pair{bez.points()[i].tan_in, points[i].tan_in},
                             std::pair{bez.points()[i].tan_out, points[i].tan_out}} )
        {
            EXPECT_NEAR(a.x(), b.x(), 1e-4);
            EXPECT_NEAR(a.y(), b.y(), 1e-4);
        }
    }
    // A star of radius 100 scaled to the written size: the same outline where it was.
    EXPECT_EQ(star_group->transform->position.get(), QPointF(5, 6));
    EXPECT_EQ(star_group->transform->scale.get(), QVector2D(0.4f, 0.4f));
    // The star's angle turns the node it is.
    EXPECT_NEAR(star_group->transform->rotation.get(), 30, 1e-4);
    EXPECT_EQ(read_star->outer_radius.get(), 100);
    // The inner radius keeps its share of the outer one: 10 / 40 of 100 is 25, and the group's
    // scale of 0.4 makes it 10 again.
    EXPECT_FLOAT_EQ(read_star->inner_radius.get(), 25);
    EXPECT_EQ(read_star->points.get(), 7);
    // The imported star has to be mapped through its group, which now holds position, angle and
    // scale, while the original star carries position and angle itself. Equal boxes show that the
    // split leaves the outline where it was.
    QPainterPath drawn, original;
    read_star->to_bezier(0).add_to_painter_path(drawn);
    star->to_bezier(0).add_to_painter_path(original);
    const QRectF drawn_box = star_group->local_transform_matrix(0).map(drawn).boundingRect();
    const QRectF original_box = original.boundingRect();
    for ( auto [a, b] : {std::pair{drawn_box.topLeft(), original_box.topLeft()},
                         std::pair{drawn_box.bottomRight(), original_box.bottomRight()}} )
    {
        EXPECT_NEAR(a.x(), b.x(), 1e-3);
        EXPECT_NEAR(a.y(), b.y(), 1e-3);
    }
}

TEST(RiveImport, Keyframes)
{
    // A shape with y 7 whose x alone is keyed, linearly: 0 at frame 0, 10 at frame 10.
    QByteArray data = QByteArray("RIVE") + hex("070000"
                                               "00"
                                               "0100"
                                               "0305000e0000e04000"
                                               "1f00"
                                               "19330100"
                                               "1a350d00"
                                               "1e430044014600000000"
                                               "00"
                                               "1e430a44014600002041"
                                               "00");
    model::Document document;
    auto group = first_artboard_group(data, document);
    ASSERT_TRUE(group);
    // The file keys x and y as separate properties, while the model has one animated point. The
    // keyframes of x make whole points, and y is filled in from the shape's fixed value of 7,
    // giving (10, 7) at frame 10.
    auto& position = group->transform->position;
    ASSERT_EQ(position.keyframe_count(), 2);
    EXPECT_EQ(position.keyframe(0)->time(), 0);
    EXPECT_EQ(position.keyframe(1)->time(), 10);
    EXPECT_EQ(position.keyframe(1)->value().toPointF(), QPointF(10, 7));
    // The importer's own composition has to last as long as the artboard it shows, here up to the
    // last keyframe.
    EXPECT_EQ(document.assets()->compositions()->values[0]->animation->last_frame.get(), 10);
}

TEST(RiveRoundTrip, AnimatedTransform)
{
    model::Document document;
    model::Composition* comp = add_comp(document, 100, 100);
    auto group = add<model::Group>(document, comp->shapes);
    group->transform->position.set_keyframe(0, QPointF(10, 20));
    group->transform->position.set_keyframe(30, QPointF(60, 70));
    group->transform->rotation.set_keyframe(0, 0);
    group->transform->rotation.set_keyframe(30, 90);
    // Starts at frame 15, not 0: no keyframe may be added at the start, and each property keeps
    // its own times.
    group->opacity.set_keyframe(15, 0.5);
    group->opacity.set_keyframe(30, 1);

    model::Document read;
    ASSERT_TRUE(open_bytes(save(document), read).ok);
    auto holder = qobject_cast<model::Group*>(read.assets()->compositions()->values[1]->shapes[0]);
    ASSERT_TRUE(holder);
    // x and y were written as two keyed properties and have to be joined into one point property
    // with two keyframes, not four.
    ASSERT_EQ(holder->transform->position.keyframe_count(), 2);
    EXPECT_EQ(holder->transform->position.keyframe(1)->value().toPointF(), QPointF(60, 70));
    ASSERT_EQ(holder->transform->rotation.keyframe_count(), 2);
    EXPECT_NEAR(holder->transform->rotation.keyframe(1)->value().toDouble(), 90, 1e-3);
    ASSERT_EQ(holder->opacity.keyframe_count(), 2);
    EXPECT_EQ(holder->opacity.keyframe(0)->time(), 15);
    EXPECT_FLOAT_EQ(holder->opacity.keyframe(0)->value().toFloat(), 0.5f);
}

namespace {

/// A 40 x 20 rectangle in shape 1 with corner radii of 4, 8, 12 and 16, linked or not.
Record four_corners(bool linked)
{
    // Four different radii tell the two outcomes apart: linked corners take the top left value, 4,
    // and unlinked ones the mean, (4 + 8 + 12 + 16) / 4 = 10.
    Record rect{TypeId::Rectangle,
                {{"parentId", parent(1)},
                 {"width", 40.0},
                 {"height", 20.0},
                 {"cornerRadiusTL", 4.0},
                 {"cornerRadiusTR", 8.0},
                 {"cornerRadiusBL", 12.0},
                 {"cornerRadiusBR", 16.0}}};
    // Written just for the unlinked case, as corners are linked when the file says nothing.
    if ( !linked )
        rect.values.push_back({"linkCornerRadius", false});
    return rect;
}

} // namespace

TEST(RiveImport, PaintsCornersAndTriangles)
{
    // Artboard 0; shape 1 holding a rectangle 2 with four corner radii, a fill 3 whose solid
    // colour 4 has no value, a stroke 5 without thickness or paint, a triangle 6, and a fill 7
    // with a linear gradient 8 whose stops 9 and 10 come in descending order.
    const QByteArray data = rive_file({
        {TypeId::Artboard, {{"width", 200.0}, {"height", 100.0}}},
        {TypeId::Shape, {{"parentId", parent(0)}}},
        four_corners(true),
        {TypeId::Fill, {{"parentId", parent(1)}}},
        {TypeId::SolidColor, {{"parentId", parent(3)}}},
        {TypeId::Stroke, {{"parentId", parent(1)}}},
        {TypeId::Triangle,
         {{"parentId", parent(1)}, {"x", 5.0}, {"y", 6.0}, {"width", 100.0}, {"height", 60.0}}},
        {TypeId::Fill, {{"parentId", parent(1)}}},
        {TypeId::LinearGradient,
         {{"parentId", parent(7)},
          {"startX", 1.0},
          {"startY", 2.0},
          {"endX", 30.0},
          {"endY", 4.0}}},
        {TypeId::GradientStop,
         {{"parentId", parent(8)}, {"position", 1.0}, {"colorValue", QColor(Qt::red)}}},
        {TypeId::GradientStop,
         {{"parentId", parent(8)}, {"position", 0.0}, {"colorValue", QColor(Qt::blue)}}},
    });
    model::Document document;
    auto group = first_artboard_group(data, document);
    ASSERT_TRUE(group);
    // Paints first, then the drawables with the last one first.
    ASSERT_EQ(group->shapes.size(), 5);
    // The three paints keep the file's order, so the grey fill, the stroke and the gradient fill
    // are at 0, 1 and 2.
    auto grey = qobject_cast<model::Fill*>(group->shapes[0]);
    auto stroke = qobject_cast<model::Stroke*>(group->shapes[1]);
    auto gradient_fill = qobject_cast<model::Fill*>(group->shapes[2]);
    auto triangle = qobject_cast<model::Group*>(group->shapes[3]);
    auto rect = in_group<model::Rect>(group->shapes[4]);
    ASSERT_TRUE(grey && stroke && gradient_fill && triangle && rect);

    // The corners are linked, as by default: the top left one's radius serves all four.
    EXPECT_EQ(rect->rounded.get(), 4);
    // A solid colour without a value takes the default of the file format, not that of the model's
    // fill.
    EXPECT_EQ(grey->color.get(), QColor("#747474"));
    // Without a thickness in the file the width is 0. Without a paint under the stroke, the colour
    // stays what a newly made model stroke has, so the test takes it from one.
    EXPECT_EQ(stroke->width.get(), 0);
    EXPECT_EQ(stroke->color.get(), model::Stroke(&document).color.get());

    EXPECT_EQ(triangle->transform->position.get(), QPointF(5, 6));
    ASSERT_EQ(triangle->shapes.size(), 1);
    auto outline = qobject_cast<model::Path*>(triangle->shapes[0]);
    ASSERT_TRUE(outline);
    const math::bezier::Bezier bezier = outline->shape.get();
    EXPECT_TRUE(bezier.closed());
    ASSERT_EQ(bezier.size(), 3);
    // A triangle is imported as a closed path around its own centre: with 100 by 60 the base lies
    // at y 30 from x -50 to 50 and the tip at (0, -30). Its place (5, 6) is held by the group.
    EXPECT_EQ(bezier.points()[0].pos, QPointF(-50, 30));
    EXPECT_EQ(bezier.points()[1].pos, QPointF(0, -30));
    EXPECT_EQ(bezier.points()[2].pos, QPointF(50, 30));

    auto gradient = qobject_cast<model::Gradient*>(gradient_fill->use.get());
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->type.get(), model::Gradient::Linear);
    EXPECT_EQ(gradient->start_point.get(), QPointF(1, 2));
    EXPECT_EQ(gradient->end_point.get(), QPointF(30, 4));
    ASSERT_TRUE(gradient->colors.get());
    // The gradient does not hold its stops but refers to a separate colour asset, which has a
    // property of the same name.
    const QGradientStops stops = gradient->colors.get()->colors.get();
    ASSERT_EQ(stops.size(), 2);
    // The stops are kept in the order of the file, descending here, and are not sorted by
    // position.
    EXPECT_EQ(stops[0], (std::pair<double, QColor>(1, Qt::red)));
    EXPECT_EQ(stops[1], (std::pair<double, QColor>(0, Qt::blue)));
}

TEST(RiveRoundTrip, KeyedColours)
{
    model::Document document;
    model::Composition* comp = add_comp(document, 100, 100);
    auto group = add<model::Group>(document, comp->shapes);
    auto fill = add<model::Fill>(document, group->shapes);
    // The colour is animated on the fill, but the file stores it in a SolidColor record under the
    // fill. The export has to key that child, and the import has to bring the keyframes back to
    // the fill.
    fill->color.set_keyframe(0, QColor(255, 0, 0));
    fill->color.set_keyframe(20, QColor(0, 0, 255));
    add<model::Rect>(document, group->shapes)->size.set(QSizeF(10, 10));

    model::Document read;
    ASSERT_TRUE(open_bytes(save(document), read).ok);
    auto holder = qobject_cast<model::Group*>(read.assets()->compositions()->values[1]->shapes[0]);
    ASSERT_TRUE(holder);
    auto read_fill = qobject_cast<model::Fill*>(holder->shapes[0]);
    ASSERT_TRUE(read_fill);
    ASSERT_EQ(read_fill->color.keyframe_count(), 2);
    EXPECT_EQ(read_fill->color.keyframe(0)->value().value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(read_fill->color.keyframe(1)->time(), 20);
    EXPECT_EQ(read_fill->color.keyframe(1)->value().value<QColor>(), QColor(0, 0, 255));
}

TEST(RiveRoundTrip, GradientsKeepPointsAndStops)
{
    model::Document document;
    model::Composition* comp = add_comp(document, 100, 100);
    auto* colors = document.assets()->gradient_colors()->values.insert(
        std::make_unique<model::GradientColors>(&document), -1);
    colors->colors.set(
        QGradientStops{{0, QColor(255, 0, 0)}, {0.25, QColor(0, 255, 0)}, {1, QColor(0, 0, 255)}});
    auto* gradient = document.assets()->gradients()->values.insert(
        std::make_unique<model::Gradient>(&document), -1);
    // The link matters: the stops live in the document's list of colours, and the gradient without
    // this reference would have none to write.
    gradient->colors.set(colors);
    gradient->type.set(model::Gradient::Radial);
    gradient->start_point.set(QPointF(50, 50));
    // The end point moves while the start point stands still, so both an animated and a fixed
    // point go through the file.
    gradient->end_point.set_keyframe(0, QPointF(60, 50));
    gradient->end_point.set_keyframe(10, QPointF(90, 50));
    auto group = add<model::Group>(document, comp->shapes);
    auto fill = add<model::Fill>(document, group->shapes);
    fill->use.set(gradient);
    add<model::Rect>(document, group->shapes)->size.set(QSizeF(10, 10));

    model::Document read;
    Opened opened = open_bytes(save(document), read);
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.isEmpty()) << opened.messages.join('\n').toStdString();
    auto holder = qobject_cast<model::Group*>(read.assets()->compositions()->values[1]->shapes[0]);
    ASSERT_TRUE(holder);
    auto read_fill = qobject_cast<model::Fill*>(holder->shapes[0]);
    ASSERT_TRUE(read_fill);
    auto read_gradient = qobject_cast<model::Gradient*>(read_fill->use.get());
    ASSERT_TRUE(read_gradient && read_gradient->colors.get());
    EXPECT_EQ(read_gradient->type.get(), model::Gradient::Radial);
    EXPECT_EQ(read_gradient->start_point.get(), QPointF(50, 50));
    ASSERT_EQ(read_gradient->end_point.keyframe_count(), 2);
    EXPECT_EQ(read_gradient->end_point.keyframe(1)->value().toPointF(), QPointF(90, 50));
    // Exact equality works because 0, 0.25 and 1 are represented exactly in a 32-bit float.
    EXPECT_EQ(read_gradient->colors.get()->colors.get(), colors->colors.get());
}

TEST(RiveImport, StarsScaleToTheirSides)
{
    const QByteArray data = rive_file({
        {TypeId::Artboard, {{"width", 200.0}, {"height", 100.0}}},
        {TypeId::Shape, {{"parentId", parent(0)}}},
        {TypeId::Star,
         {{"parentId", parent(1)},
          {"width", 100.0},
          {"height", 50.0},
          {"innerRadius", 0.4},
          {"scaleX", 2.0}}},
        {TypeId::Polygon,
         {{"parentId", parent(1)},
          {"width", 20.0},
          {"height", 20.0},
          {"points", QVariant::fromValue(6ull)}}},
    });
    model::Document document;
    auto shape = first_artboard_group(data, document);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->shapes.size(), 2);
    struct Case
    {
        int index;
        QVector2D scale;
        float inner;
        int points;
        model::PolyStar::StarType type;
    };
    // Stars are imported with radius 100 and scaled. For the star, x is 50 / 100 times its own
    // scale of 2, so 1, and y is 25 / 100 = 0.25; its inner radius is 0.4 of 100. The polygon gets
    // 10 / 100 = 0.1. It was written last, so it is at index 0.
    for ( const Case& c : {Case{1, {1.f, 0.25f}, 40.f, 5, model::PolyStar::Star},
                           Case{0, {0.1f, 0.1f}, 50.f, 6, model::PolyStar::Polygon}} )
    {
        SCOPED_TRACE(c.index);
        auto group = qobject_cast<model::Group*>(shape->shapes[c.index]);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->transform->scale.get(), c.scale);
        auto star = qobject_cast<model::PolyStar*>(group->shapes[0]);
        ASSERT_TRUE(star);
        EXPECT_EQ(star->type.get(), c.type);
        EXPECT_EQ(star->outer_radius.get(), 100);
        EXPECT_FLOAT_EQ(star->inner_radius.get(), c.inner);
        EXPECT_EQ(star->points.get(), c.points);
    }
}

// Nodes become layers that last the artboard's whole timeline: a layer's own range left at
// the model's default would hide it, and the artboard would draw nothing. Strokes keep
// Rive's butt caps and miter joins; the artboard's own fill is its background.
TEST(RiveImport, NodesStrokesAndBackground)
{
    // Ids in order: artboard 0, its fill 1, the colour 2, the node 3, the shape 4, the stroke 5
    // and the ellipse 6. The fill names the artboard itself as its parent, which makes it the
    // background. The stroke has a thickness but no paint.
    const QByteArray data = raw_file({
        raw_record(1, {{7, float_value(40)}, {8, float_value(20)}}),
        raw_record(20, {{5, varuint(0)}}),
        raw_record(18, {{5, varuint(1)}, {37, hex("ff0000ff")}}),
        raw_record(2, {{5, varuint(0)}, {13, float_value(20)}, {14, float_value(10)}}),
        raw_record(3, {{5, varuint(3)}}),
        raw_record(24, {{5, varuint(4)}, {47, float_value(2)}}),
        raw_record(4, {{5, varuint(4)}, {20, float_value(8)}, {21, float_value(8)}}),
    });
    model::Document document;
    Opened opened = open_bytes(data, document);
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.isEmpty()) << opened.messages.join('\n').toStdString();
    model::Composition* board = document.assets()->compositions()->values[1];
    // The background is at 0 and is drawn beneath the node.
    ASSERT_EQ(board->shapes.size(), 2);
    auto background = qobject_cast<model::Group*>(board->shapes[0]);
    auto node = qobject_cast<model::Layer*>(board->shapes[1]);
    ASSERT_TRUE(background && node);
    EXPECT_EQ(node->animation->last_frame.get(), board->animation->last_frame.get());
    auto shape = qobject_cast<model::Group*>(node->shapes[0]);
    ASSERT_TRUE(shape);
    auto stroke = qobject_cast<model::Stroke*>(shape->shapes[0]);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->cap.get(), model::Stroke::ButtCap);
    EXPECT_EQ(stroke->join.get(), model::Stroke::MiterJoin);

    // Renders the importer's composition, not the artboard, so the picture passes through the
    // layer that shows the artboard and would come out white if a layer on the way were hidden.
    QImage frame =
        document.assets()->compositions()->values[0]->render_image(0, QSize(40, 20), Qt::white);
    // The pixel at (2, 2) shows the background alone. The circle has radius 4, so its edge is at x
    // 24 and the stroke of width 2 covers 23 to 25; the pixel at (23, 10) is inside it.
    EXPECT_EQ(QColor(frame.pixel(2, 2)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(frame.pixel(23, 10)), QColor(0, 0, 0))
        << "the stroke of the circle at (20, 10)";
}

// Origins as fractions of a box: an ellipse's own origin becomes its group's anchor, and an
// artboard's origin is where its children's (0, 0) sits.
TEST(RiveImport, OriginsPlaceShapes)
{
    const QByteArray data = raw_file({
        raw_record(1, {{7, float_value(200)},
                       {8, float_value(100)},
                       {11, float_value(0.5)},
                       {12, float_value(0.5)}}),
        raw_record(3, {{5, varuint(0)}}),
        raw_record(4, {{5, varuint(1)},
                       {13, float_value(10)},
                       {14, float_value(20)},
                       {20, float_value(100)},
                       {21, float_value(50)},
                       {123, float_value(0)},
                       {124, float_value(0)}}),
        raw_record(4, {{5, varuint(1)}, {20, float_value(30)}, {21, float_value(30)}}),
    });
    model::Document document;
    Opened opened = open_bytes(data, document);
    ASSERT_TRUE(opened.ok);
    EXPECT_TRUE(opened.messages.isEmpty()) << opened.messages.join('\n').toStdString();
    model::Composition* board = document.assets()->compositions()->values[1];
    ASSERT_EQ(board->shapes.size(), 1);
    auto content = qobject_cast<model::Group*>(board->shapes[0]);
    ASSERT_TRUE(content);
    // The artboard's origin of (0.5, 0.5) in a box of 200 by 100 is (100, 50). One extra group
    // around the content holds that shift.
    EXPECT_EQ(content->transform->position.get(), QPointF(100, 50));
    auto shape = qobject_cast<model::Group*>(content->shapes[0]);
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->shapes.size(), 2);
    // Later children come first: the default-origin ellipse, then the one at (0, 0).
    auto centred = qobject_cast<model::Group*>(shape->shapes[0]);
    auto corner = qobject_cast<model::Group*>(shape->shapes[1]);
    ASSERT_TRUE(centred && corner);
    // An origin of 0.5, the default, is the middle of the ellipse, where the model has its centre
    // too, so no anchor is needed.
    EXPECT_EQ(centred->transform->anchor_point.get(), QPointF(0, 0));
    EXPECT_EQ(corner->transform->position.get(), QPointF(10, 20));
    // An origin of (0, 0) means the top left corner. Measured from the centre that is (0 - 0.5) *
    // 100 = -50 and (0 - 0.5) * 50 = -25.
    EXPECT_EQ(corner->transform->anchor_point.get(), QPointF(-50, -25));
    ASSERT_TRUE(in_group<model::Ellipse>(corner));
    EXPECT_EQ(in_group<model::Ellipse>(corner)->size.get(), QSizeF(100, 50));
}

// A composition has one timeline: the animation the state machine enters first, else the
// first animation, with its frame rate and length; the other animations' keyframes stay out.
TEST(RiveImport, OneAnimationPerTimeline)
{
    const auto keyframe = [](unsigned long long frame, float value) {
        return raw_record(30, {{67, varuint(frame)}, {68, varuint(1)}, {70, float_value(value)}});
    };
    // Two animations of the same x: the first with 24 frames a second and length 10, the second
    // with 30 and length 20. Their values differ, so the last keyframe tells which one was taken.
    const std::vector<QByteArray> board{
        raw_record(1, {{7, float_value(100)}, {8, float_value(100)}}),
        raw_record(3, {{5, varuint(0)}}),
        raw_record(31, {{56, varuint(24)}, {57, varuint(10)}}),
        raw_record(25, {{51, varuint(1)}}),
        raw_record(26, {{53, varuint(13)}}),
        keyframe(0, 0),
        keyframe(10, 10),
        raw_record(31, {{56, varuint(30)}, {57, varuint(20)}}),
        raw_record(25, {{51, varuint(1)}}),
        raw_record(26, {{53, varuint(13)}}),
        keyframe(0, 100),
        keyframe(20, 200),
    };
    // The animation state refers to animation 1, the second one, and the transition leads from the
    // entry state to that state.
    const std::vector<QByteArray> machine{
        raw_record(53),
        raw_record(57),
        raw_record(61, {{149, varuint(1)}}),
        raw_record(63),
        raw_record(65, {{151, varuint(0)}}),
    };
    struct Case
    {
        const char* what;
        bool with_machine;
        float fps;
        float last;
        double last_key;
    };
    for ( const Case& c : {Case{"the first", false, 24, 10, 10},
                           Case{"the state machine's entry", true, 30, 20, 200}} )
    {
        SCOPED_TRACE(c.what);
        // A copy, so that the state machine added in one case does not stay for the other.
        std::vector<QByteArray> records = board;
        if ( c.with_machine )
            records.insert(records.end(), machine.begin(), machine.end());
        model::Document document;
        auto group = first_artboard_group(raw_file(records), document);
        ASSERT_TRUE(group);
        model::Composition* comp = document.assets()->compositions()->values[1];
        EXPECT_EQ(comp->fps.get(), c.fps);
        EXPECT_EQ(comp->animation->last_frame.get(), c.last);
        EXPECT_EQ(document.assets()->compositions()->values[0]->animation->last_frame.get(),
                  c.last);
        auto& position = group->transform->position;
        // Both animations have a keyframe at 0, so mixing them would give three, at 0, 10 and 20.
        // Two show that one animation was left out entirely.
        ASSERT_EQ(position.keyframe_count(), 2);
        EXPECT_EQ(position.keyframe(1)->value().toPointF().x(), c.last_key);
    }
}

// What records hold in values the document has no place for is told once per kind, however
// often; the same values at Rive's defaults tell nothing.
TEST(RiveImport, ValuesLeftOutAreToldOnce)
{
    const Record unlinked = four_corners(false);
    const Record rounded_path{TypeId::PointsPath, {{"parentId", parent(1)}}};
    // The parent is passed in because the paths' ids depend on their place in the list. With
    // artboard 0 and shape 1 ahead, the first path is 2, its two vertices 3 and 4, and the second
    // path 5.
    auto vertex = [](unsigned long long path, double radius) {
        return Record{TypeId::StraightVertex, {{"parentId", parent(path)}, {"radius", radius}}};
    };
    auto stroke = [](bool scaled) {
        return Record{TypeId::Stroke,
                      {{"parentId", parent(1)}, {"transformAffectsStroke", scaled}}};
    };
    // A loop value of 2 is ping-pong and 1 a plain loop. parent() serves here to make unsigned
    // values; none of them is an id.
    auto animation = [](unsigned long long loop, double speed) {
        return Record{TypeId::LinearAnimation,
                      {{"fps", parent(60)},
                       {"duration", parent(60)},
                       {"loopValue", parent(loop)},
                       {"speed", speed}}};
    };
    const Record polygon{
        TypeId::Polygon,
        {{"parentId", parent(1)}, {"width", 20.0}, {"height", 20.0}, {"cornerRadius", 4.0}}};
    struct Case
    {
        const char* name;
        std::vector<Record> records;
        QStringList warnings;
    };
    // The first four cases hold the value that cannot be kept in two or more records, or twice in
    // paths, and still expect one message. The last case uses the same properties at values that
    // change nothing: radius 0, a stroke that scales, a plain loop and speed 1.
    const std::vector<Case> cases{
        {"corners of different radii",
         {unlinked, unlinked},
         {"Rectangles with corners of different radii are not imported as such; every corner "
          "takes their mean"}},
        {"rounded path corners",
         {rounded_path, vertex(2, 3), vertex(2, 0), rounded_path, vertex(5, 3)},
         {"Rounded path corners are not imported; the corners are sharp"}},
        {"rounded polygons",
         {polygon, polygon},
         {"Rounded corners of stars and polygons are not imported; the corners are sharp"}},
        {"strokes that keep their width",
         {stroke(false), stroke(false)},
         {"Strokes that keep their width when scaled are not imported; they scale with their "
          "shapes"}},
        {"ping-pong",
         {animation(2, 1)},
         {"Ping-pong loops are not imported; the animation plays forwards only"}},
        {"backwards",
         {animation(1, -1)},
         {"Animations played backwards or stopped (a speed of 0 or less) are not imported; they "
          "play forwards"}},
        {"defaults", {rounded_path, vertex(2, 0), stroke(true), animation(1, 1)}, {}},
    };
    for ( const Case& c : cases )
    {
        // Every case starts with these two records, which is why the records above name 1 as their
        // parent.
        std::vector<Record> records{{TypeId::Artboard, {{"width", 100.0}, {"height", 100.0}}},
                                    {TypeId::Shape, {{"parentId", parent(0)}}}};
        records.insert(records.end(), c.records.begin(), c.records.end());
        model::Document document;
        Opened opened = open_bytes(rive_file(records), document);
        ASSERT_TRUE(opened.ok) << c.name;
        // The whole list is compared, so neither a repeated message nor one about something else
        // gets through.
        EXPECT_EQ(opened.messages, c.warnings) << c.name;
    }
}

// Corners not linked round by their mean; a gradient's own opacity fades its stops; a speed
// plays the animation's frames at another rate.
TEST(RiveImport, UnlinkedCornersGradientOpacityAndSpeed)
{
    const QByteArray data = rive_file({
        {TypeId::Artboard, {{"width", 100.0}, {"height", 100.0}}},
        {TypeId::Shape, {{"parentId", parent(0)}}},
        four_corners(false),
        {TypeId::Fill, {{"parentId", parent(1)}}},
        {TypeId::LinearGradient, {{"parentId", parent(3)}, {"endX", 10.0}, {"opacity", 0.5}}},
        {TypeId::GradientStop,
         {{"parentId", parent(4)}, {"position", 0.0}, {"colorValue", QColor(Qt::red)}}},
        {TypeId::LinearAnimation, {{"fps", parent(30)}, {"duration", parent(60)}, {"speed", 2.0}}},
    });
    model::Document document;
    Opened opened = open_bytes(data, document);
    ASSERT_TRUE(opened.ok);
    auto& comps = document.assets()->compositions()->values;
    ASSERT_GE(comps.size(), 2);
    // The speed of 2 goes into the frame rate: 30 * 2 = 60 frames a second. The keyframes keep
    // their frame numbers and are played in half the time.
    EXPECT_FLOAT_EQ(comps[1]->fps.get(), 60);
    auto group = qobject_cast<model::Group*>(comps[1]->shapes[0]);
    ASSERT_TRUE(group);
    auto rect = in_group<model::Rect>(group->shapes[1]);
    ASSERT_TRUE(rect);
    // The mean of 4, 8, 12 and 16, where the linked version of the same rectangle gives 4.
    EXPECT_EQ(rect->rounded.get(), 10);
    auto& gradients = document.assets()->gradients()->values;
    ASSERT_EQ(gradients.size(), 1);
    const QGradientStops stops = gradients[0]->colors.get()->colors.get();
    ASSERT_EQ(stops.size(), 1);
    // The stop is opaque red in the file. The gradient's opacity of 0.5 is multiplied into its
    // alpha, and the tolerance allows for the rounding of alpha in QColor.
    EXPECT_NEAR(stops[0].second.alphaF(), 0.5, 0.01);
}
