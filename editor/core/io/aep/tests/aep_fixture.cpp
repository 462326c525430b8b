/*
 * Builders such as project(), comp_item(), layer() and group() nest into one Node tree, which
 * write() then serialises through binary() or xml(). Fixed-layout chunk data waits in a Record as
 * a list of pending fields, and byte order is applied when encode() runs, so one tree can be
 * written in every form. A field placed outside its record therefore surfaces as an exception from
 * write(), not from the builder that placed it. Two node names get special handling on the way
 * out: btdk holds a bare payload, and mkif is a temporary pair that entries_to_chunks() takes
 * apart.
 */
#include "aep_fixture.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include <QtEndian>

namespace aep_fixture {

// The record is exactly as long as the bytes, which encode() copies unchanged in either byte
// order.
Record Record::raw(const QByteArray& bytes)
{
    Record record(int(bytes.size()));
    return record.bytes(0, bytes);
}

// Nothing is range-checked or written here. The value stays a number until encode() knows the byte
// order, and bits above the given width are dropped there.
Record& Record::put(int offset, int width, quint64 bits)
{
    fields_.push_back({offset, width, bits, {}});
    return *this;
}

// A field that straddles the cut goes as a whole, so no half-written number remains: a four-byte
// field at 160 ends at 164 and is dropped by a cut to 160. Removing such fields also keeps
// encode() from throwing on them.
Record& Record::cut(int size)
{
    size_ = size;
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                                 [size](const Field& field) {
                                     return field.offset + (field.width ? field.width
                                                                        : int(field.raw.size())) >
                                            size;
                                 }),
                  fields_.end());
    return *this;
}

// The float's bit pattern is copied into an integer so that encode() can order its bytes like any
// other number.
Record& Record::f32(int offset, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    return put(offset, 4, bits);
}

Record& Record::f64(int offset, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    return put(offset, 8, bits);
}

// Values are packed back to back, eight bytes apart, starting at the offset.
Record& Record::f64s(int offset, const std::vector<double>& values)
{
    for ( std::size_t i = 0; i < values.size(); i++ )
        f64(offset + int(i) * 8, values[i]);
    return *this;
}

Record& Record::bytes(int offset, const QByteArray& value)
{
    // Width 0 marks a raw field, whose length comes from its byte array and which is exempt from
    // byte swapping.
    fields_.push_back({offset, 0, 0, value});
    return *this;
}

QByteArray Record::encode(bool big_endian) const
{
    // Bytes that no field covers stay zero. Fields are applied in the order they were added, so a
    // later one overwrites an earlier one where they overlap.
    QByteArray out(size_, '\0');
    for ( const Field& field : fields_ )
    {
        // A field outside the record is a fault of the fixture, not data to write.
        const int width = field.width ? field.width : int(field.raw.size());
        if ( field.offset < 0 || field.offset + width > size_ )
            throw std::logic_error("fixture field at " + std::to_string(field.offset) + "+" +
                                   std::to_string(width) + " is outside its record of " +
                                   std::to_string(size_) + " bytes");
        if ( field.width == 0 )
        {
            std::memcpy(out.data() + field.offset, field.raw.constData(),
                        std::size_t(field.raw.size()));
            continue;
        }
        for ( int i = 0; i < field.width; i++ )
        {
            // For a two-byte 0x0102, big-endian shifts by 8 then 0 and gives 01 02, while
            // little-endian shifts by 0 then 8 and gives 02 01.
            int shift = big_endian ? (field.width - 1 - i) * 8 : i * 8;
            out[field.offset + i] = char((field.bits >> shift) & 0xff);
        }
    }
    return out;
}

Node list(const char* type, std::vector<Node> children)
{
    Node node;
    node.kind = Node::List;
    node.name = type;
    node.children = std::move(children);
    return node;
}

Node data(const char* header, Record record)
{
    Node node;
    node.kind = Node::Data;
    node.name = header;
    node.data = std::move(record);
    return node;
}

Node utf8(const QString& text)
{
    Node node;
    node.kind = Node::Text;
    node.name = "Utf8";
    node.text = text;
    return node;
}

Node named(const char* header, const QString& text)
{
    Node node;
    node.kind = Node::Named;
    node.name = header;
    node.children.push_back(utf8(text));
    return node;
}

namespace {

QByteArray u32_bytes(quint32 value, bool big)
{
    QByteArray out(4, '\0');
    if ( big )
        qToBigEndian(value, out.data());
    else
        qToLittleEndian(value, out.data());
    return out;
}

// The size field counts the body without its padding. A three-byte body under a four-character
// header is stored with size 3 but takes 4 + 4 + 3 + 1 = 12 bytes, which keeps the next chunk on
// an even offset.
QByteArray chunk(const QByteArray& header, const QByteArray& body, bool big)
{
    QByteArray out = header + u32_bytes(quint32(body.size()), big) + body;
    if ( body.size() % 2 )
        out += '\0';
    return out;
}

QByteArray binary(const Node& node, bool big)
{
    QByteArray body;
    switch ( node.kind )
    {
        case Node::Data:
            return chunk(node.name, node.data.encode(big), big);
        case Node::Text:
            return chunk("Utf8", node.text.toUtf8(), big);
        case Node::Named:
            for ( const Node& child : node.children )
                body += binary(child, big);
            return chunk(node.name, body, big);
        case Node::List:
            // A list's type is the first part of its body, so the LIST size includes those four
            // bytes.
            body = node.name;
            // The payload of btdk follows the type directly, without a chunk header of its own, so
            // the name of its single child is not written. at(0) throws if that child is absent.
            if ( node.name == "btdk" )
                body += node.children.at(0).data.encode(big);
            else
                for ( const Node& child : node.children )
                    body += binary(child, big);
            return chunk("LIST", body, big);
    }
    return {};
}

QString xml(const Node& node)
{
    switch ( node.kind )
    {
        case Node::Data:
            // Hex data is big-endian in the XML form, matching what encode() gives for RIFX.
            return QStringLiteral("<%1 bdata=\"%2\"/>")
                .arg(QString::fromLatin1(node.name),
                     QString::fromLatin1(node.data.encode(true).toHex()));
        case Node::Text:
            return QStringLiteral("<string>%1</string>").arg(node.text.toHtmlEscaped());
        case Node::Named:
        case Node::List:
        {
            if ( node.name == "btdk" )
                return QStringLiteral("<btdk bdata=\"%1\"/>")
                    .arg(QString::fromLatin1(node.children.at(0).data.encode(true).toHex()));
            // Element names can't contain spaces, so a padded list type such as "Pin " becomes
            // Pin_.
            QString tag =
                QString::fromLatin1(node.name).replace(QLatin1Char(' '), QLatin1Char('_'));
            QString out = QStringLiteral("<%1>").arg(tag);
            for ( const Node& child : node.children )
                out += xml(child);
            return out + QStringLiteral("</%1>").arg(tag);
        }
    }
    return {};
}

} // namespace

// The root's own name and kind are not consulted: the outer wrapper is written here and the root
// contributes its children.
QByteArray write(const Node& root, Form form)
{
    if ( form == Form::Aepx )
    {
        QString out = QStringLiteral("<?xml version=\"1.0\"?>\n<AfterEffectsProject>");
        for ( const Node& child : root.children )
            out += xml(child);
        return (out + QStringLiteral("</AfterEffectsProject>")).toUtf8();
    }
    bool big = form == Form::Rifx;
    QByteArray body = "Egg!";
    for ( const Node& child : root.children )
        body += binary(child, big);
    // The outer size covers the four bytes of "Egg!" as well as the chunks. The signature and the
    // size field take the same byte order as the data inside.
    return (big ? QByteArray("RIFX") : QByteArray("RIFF")) + u32_bytes(quint32(body.size()), big) +
           body;
}

Node project(std::vector<Node> items)
{
    Node root;
    root.kind = Node::List;
    root.name = "Egg!";
    root.children.push_back(list("Fold", std::move(items)));
    return root;
}

// The kind tells item types apart: the callers pass 1 for folders, 4 for compositions and 7 for
// both solids and footage.
static Node idta(int kind, quint32 id, int label = 0)
{
    return data(
        "idta",
        Record(header_length::idta).u16(0, quint32(kind)).u32(16, id).u8(58, quint32(label)));
}

Node folder_item(quint32 id, const QString& name, std::vector<Node> items)
{
    return list("Item", {idta(1, id), utf8(name), list("Sfdr", std::move(items))});
}

// Layers are placed straight into the item's list after its header chunks, in the order given.
Node comp_item(const CompHeader& s, std::vector<Node> layers)
{
    Record cdta(header_length::cdta);
    cdta.u16(5, quint32(s.time_scale))
        .u16(29, quint32(s.in))
        .u16(37, quint32(s.out))
        .u16(45, quint32(s.end))
        .u8(52, 10)
        .u8(53, 20)
        .u8(54, 30)
        .u16(140, quint32(s.width))
        .u16(142, quint32(s.height))
        .u32(144, 1)
        .u32(148, 1)
        .u16(156, quint32(s.fps));
    std::vector<Node> children{idta(4, s.id, s.label), utf8(s.name), data("cdta", cdta)};
    for ( Node& layer : layers )
        children.push_back(std::move(layer));
    return list("Item", std::move(children));
}

Node solid_item(quint32 id, const QString& name, int width, int height, const QColor& color)
{
    // The colour is stored as four floats with alpha first, then red, green and blue. The name
    // starts at 26 in a record of 282 bytes, so more than 256 UTF-8 bytes make encode() throw.
    Record opti(header_length::solid_opti);
    opti.bytes(0, "Soli")
        .f32(10, float(color.alphaF()))
        .f32(14, float(color.redF()))
        .f32(18, float(color.greenF()))
        .f32(22, float(color.blueF()))
        .bytes(26, name.toUtf8());
    return list(
        "Item",
        {idta(7, id),
         list("Pin ",
              {data("sspc",
                    Record(header_length::sspc).u16(32, quint32(width)).u16(36, quint32(height))),
               data("opti", opti)})});
}

Node footage_item(quint32 id, const QString& name, int width, int height, const QString& path)
{
    // Backslashes are doubled because the path becomes a JSON string: C:\a is written as C:\\a.
    QByteArray json = "{\"fullpath\": \"" + path.toUtf8().replace("\\", "\\\\") + "\"}";
    return list(
        "Item",
        {idta(7, id),
         list("Pin ",
              {data("sspc",
                    Record(header_length::sspc).u16(32, quint32(width)).u16(36, quint32(height))),
               utf8(name), list("Als2", {data("alas", Record::raw(json))}),
               data("opti", Record(header_length::footage_opti))})});
}

// Flattens entries into siblings, a tdmn name chunk followed by the property it names, so the
// order of the entries is the order in the output.
static std::vector<Node> entries_to_chunks(std::vector<Entry> entries)
{
    std::vector<Node> out;
    for ( Entry& entry : entries )
    {
        QByteArray name = entry.match_name.toUtf8();
        // Names occupy a fixed 40 bytes: shorter ones are filled with zeros and longer ones are
        // cut.
        name.resize(40, '\0');
        out.push_back(data("tdmn", Record::raw(name)));
        if ( entry.property.name == "mkif" )
        {
            // A mask is its header followed by its property group.
            out.push_back(std::move(entry.property.children.at(0)));
            out.push_back(std::move(entry.property.children.at(1)));
            continue;
        }
        out.push_back(std::move(entry.property));
    }
    return out;
}

Node layer(const LayerHeader& s, std::vector<Entry> properties)
{
    // The record is made at least 164 bytes long so that the matte id at 160 fits while the fields
    // are placed. The cut below then sets the requested length: with the default of 160 the matte
    // id is dropped, with 164 it is kept.
    Record ldta(std::max(s.header_length, 164));
    ldta.u32(160, s.matte);
    ldta.u32(0, s.id)
        .u16(10, quint32(s.stretch_num))
        .u16(13, quint32(qint16(s.start)) & 0xffff)
        .u16(21, quint32(s.in))
        .u16(29, quint32(s.out))
        .u24(37, s.flags)
        .u32(40, s.source)
        .u8(61, quint32(s.label))
        .u16(110, quint32(s.stretch_den))
        .u8(107, quint32(s.matte_mode))
        .u8(131, quint32(s.type))
        .u32(132, s.parent);
    ldta.cut(s.header_length);
    return list("Layr", {data("ldta", ldta), utf8(s.name), group(std::move(properties))});
}

// The tdsb chunk comes before the entries, and its lowest bit carries the visibility.
Node group(std::vector<Entry> entries, bool visible)
{
    std::vector<Node> children{data("tdsb", Record(4).u32(0, visible ? 1 : 0))};
    for ( Node& chunk : entries_to_chunks(std::move(entries)) )
        children.push_back(std::move(chunk));
    return list("tdgp", std::move(children));
}

// Shorthand for masks that keep the default mode and are not inverted.
Node mask_parade(std::vector<std::vector<Entry>> masks)
{
    std::vector<MaskAtom> atoms;
    for ( auto& mask : masks )
        atoms.push_back({std::move(mask)});
    return mask_atoms(std::move(atoms));
}

Node mask_atoms(std::vector<MaskAtom> masks)
{
    std::vector<Entry> atoms;
    for ( auto& mask : masks )
    {
        // The pair only carries two nodes through an Entry. Its name must stay mkif and its
        // children must stay in this order, header then group, since entries_to_chunks()
        // recognises it by that name and takes them by index.
        Node pair;
        pair.name = "mkif";
        pair.children.push_back(
            data("mkif", Record(8).u8(0, mask.inverted ? 1 : 0).u16(6, quint32(mask.mode))));
        pair.children.push_back(group(std::move(mask.properties)));
        atoms.push_back({QStringLiteral("ADBE Mask Atom"), std::move(pair)});
    }
    return group(std::move(atoms));
}

// The kind is expressed through flags: Position sets the field at 4, while Color and Custom set
// different bits of the same 32-bit field at 56. Numeric leaves both at zero.
static Node tdb4(int components, Kind kind, bool animated, bool component)
{
    Record header(header_length::tdb4);
    header.u16(2, quint32(components));
    if ( kind == Kind::Position )
        header.u16(4, 8);
    if ( kind == Kind::Color )
        header.u32(56, 1);
    if ( kind == Kind::Custom )
        header.u32(56, 1u << 16);
    header.u8(68, animated ? 1 : 0).u8(75, component ? 1 : 0);
    return data("tdb4", header);
}

// The component count is taken from the numbers, so the header and the eight bytes per number in
// cdat agree. Splitting is bit 11 of tdsb, the value 2048.
Node value(std::vector<double> numbers, Kind kind, bool split, bool component)
{
    int count = int(numbers.size());
    Record cdat(count * 8);
    cdat.f64s(0, numbers);
    return list("tdbs", {data("tdsb", Record(4).u32(0, split ? 1u << 11 : 0)),
                         tdb4(count, kind, false, component), data("cdat", cdat)});
}

// The header holds the item count and the item size as 16-bit numbers, so both must fit in that
// range. The caller has to supply count times size bytes of items, as this is not checked.
static Node list_chunk(int count, int size, Record items)
{
    return list(
        "list",
        {data("lhd3", Record(header_length::lhd3).u16(10, quint32(count)).u16(18, quint32(size))),
         data("ldat", std::move(items))});
}

Node keyframes(const std::vector<Key>& keys, int components, Kind kind)
{
    // The sizes follow the layouts written below. Numeric holds five runs of components, the value
    // and four eases, at 8 bytes a number. The others hold a 48-byte block, then the value, and
    // for Position two tangents as well. With the eight leading bytes, a two-component Position
    // key takes 8 + 48 + 48 = 104. Custom has no room for a value, so its keys must leave it
    // empty.
    int body = kind == Kind::Numeric    ? 40 * components
               : kind == Kind::Position ? 48 + 24 * components
               : kind == Kind::Color    ? 48 + 8 * components
                                        : 48;
    int size = 8 + body;
    Record items(size * int(keys.size()));
    for ( std::size_t i = 0; i < keys.size(); i++ )
    {
        const Key& k = keys[i];
        int base = int(i) * size;
        items.u16(base + 1, quint32(k.time)).u8(base + 5, quint32(k.transition));
        int at = base + 8;
        if ( kind == Kind::Numeric )
        {
            items.f64s(at, k.value);
            for ( double ease : {k.in_speed, k.in_influence, k.out_speed, k.out_influence} )
            {
                at += 8 * components;
                // A single ease is spread evenly over the components so that the vector they form
                // keeps its length: with four components a speed of 10 is stored as 5 in each, and
                // the root of 4 * 25 is 10 again.
                items.f64s(at, std::vector<double>(std::size_t(components),
                                                   ease / std::sqrt(double(components))));
            }
            continue;
        }
        // The first 16 bytes of the block stay zero, and the four eases fill the remaining 32 as
        // single numbers, not one per component.
        items.f64s(at + 16, {k.in_speed, k.in_influence, k.out_speed, k.out_influence});
        at += 48;
        items.f64s(at, k.value);
        if ( kind == Kind::Position )
        {
            // Each tangent has as many numbers as the value: a one-number position has no y.
            const std::vector<double> in{k.in_tangent.x(), k.in_tangent.y()};
            const std::vector<double> out{k.out_tangent.x(), k.out_tangent.y()};
            // With three components the tangents still take three slots each, but the third number
            // stays zero because a QPointF has no z.
            const std::size_t numbers = std::size_t(std::min(components, 2));
            items.f64s(at + 8 * components, {in.begin(), in.begin() + long(numbers)});
            items.f64s(at + 16 * components, {out.begin(), out.begin() + long(numbers)});
        }
    }
    return list("tdbs", {data("tdsb", Record(4)), tdb4(components, kind, true, false),
                         list_chunk(int(keys.size()), size, items)});
}

// Points are written as they come, as float pairs of 8 bytes, with no scaling to the minimum and
// maximum, so the caller must supply them in the form the reader expects relative to that box.
Node shape(const Bezier& bezier)
{
    Record points(int(bezier.points.size()) * 8);
    for ( std::size_t i = 0; i < bezier.points.size(); i++ )
        points.f32(int(i) * 8, float(bezier.points[i].x()))
            .f32(int(i) * 8 + 4, float(bezier.points[i].y()));
    Record shph(20);
    // The flag is set for open paths: 8 means open and 0 means closed.
    shph.u8(3, bezier.closed ? 0 : 8)
        .f32(4, float(bezier.minimum.x()))
        .f32(8, float(bezier.minimum.y()))
        .f32(12, float(bezier.maximum.x()))
        .f32(16, float(bezier.maximum.y()));
    Node shap =
        list("shap", {data("shph", shph), list_chunk(int(bezier.points.size()), 8, points)});
    // The actual path is in omks. This property has a zeroed cdat and describes a custom value.
    Node tdbs = list("tdbs", {data("tdsb", Record(4)), tdb4(1, Kind::Custom, false, false),
                              data("cdat", Record(8))});
    return list("om-s", {tdbs, list("omks", {shap})});
}

QString gradient_xml(const std::vector<std::vector<double>>& colors,
                     const std::vector<std::vector<double>>& alphas)
{
    // Numbering restarts at Stop-0 for each list. The 17 significant digits are enough for a
    // double to be read back unchanged.
    auto stops = [](const std::vector<std::vector<double>>& list, const char* item) {
        QString out;
        int index = 0;
        for ( const auto& stop : list )
        {
            QString numbers;
            for ( double n : stop )
                numbers += QStringLiteral("<float>%1</float>").arg(n, 0, 'g', 17);
            out += QStringLiteral(
                       "<prop.pair><key>Stop-%1</key><prop.list><prop.pair><key>%2</key><array>"
                       "<array.type><float/></array.type>%3</array></prop.pair></prop.list></"
                       "prop.pair>")
                       .arg(index++)
                       .arg(QString::fromLatin1(item), numbers);
        }
        return out;
    };
    return QStringLiteral(
               "<?xml version='1.0'?><prop.map version='4'><prop.list><prop.pair><key>Gradient "
               "Color Data</key><prop.list>"
               "<prop.pair><key>Alpha Stops</key><prop.list><prop.pair><key>Stops "
               "List</key><prop.list>%1</prop.list>"
               "</prop.pair></prop.list></prop.pair><prop.pair><key>Color "
               "Stops</key><prop.list><prop.pair><key>Stops List</key>"
               "<prop.list>%2</prop.list></prop.pair></prop.list></prop.pair></prop.list></"
               "prop.pair></prop.list></prop.map>")
        .arg(stops(alphas, "Stops Alpha"), stops(colors, "Stops Color"));
}

// The gradient's XML travels as ordinary text, so in the XML form it is escaped by xml() and
// becomes the content of a string element.
Node gradient(const QString& xml)
{
    Node tdbs = list("tdbs", {data("tdsb", Record(4)), tdb4(1, Kind::Custom, false, false),
                              data("cdat", Record(8))});
    return list("GCst", {tdbs, list("GCky", {utf8(xml)})});
}

// Here the payload list precedes the property, the reverse of shape() and gradient(). value_bytes
// sets the length of the zero-filled cdat and has no effect on the text data.
Node text_document(const QByteArray& cos, int value_bytes)
{
    Node tdbs = list("tdbs", {data("tdsb", Record(4)), tdb4(1, Kind::Custom, false, false),
                              data("cdat", Record(value_bytes))});
    Node btdk = list("btdk", {data("raw", Record::raw(cos))});
    return list("btds", {btdk, tdbs});
}

} // namespace aep_fixture
