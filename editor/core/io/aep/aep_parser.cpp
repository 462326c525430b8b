/*
 * Walks a tree of RIFF chunks and fills a Project in two passes: the folder tree first, which
 * creates compositions and assets and remembers each composition's chunk, then the settings and
 * layers of those compositions. Layers lead into property groups, which call themselves for nested
 * groups. The different animated properties meet in parse_animated_property, which pairs values
 * decoded beforehand with keyframes by index. Time conversion depends on order: a composition's
 * time scale must be known before its layers are read, and a layer's start time before its
 * keyframes. Much damaged data costs one layer or property and a warning, while a missing project
 * folder stops the import.
 */
#include "editor/core/io/aep/aep_parser.hpp"

#include <QJsonDocument>
#include <QJsonObject>

#include "editor/core/io/aep/aep_format.hpp"
#include "editor/core/io/aep/cos.hpp"

namespace kelvane::io::aep {

namespace {

// Counts one level of nesting for as long as it is in scope, so that recursion driven by file
// contents cannot exhaust the stack. Folders and property groups use it on the same counter.
class DepthGuard
{
public:
    // With a max of 3, the third nested guard still passes and the fourth throws.
    DepthGuard(int& depth, int max) : depth_(depth)
    {
        if ( ++depth_ > max )
            throw RiffError(AepFormat::tr("Project nested too deeply"));
    }
    ~DepthGuard() { --depth_; }

private:
    // A reference, so the guards of nested calls all count on the parser's one number.
    int& depth_;
};

/// A reader at the given offset of a chunk's data.
BinaryReader at(const RiffChunk* chunk, qint64 offset)
{
    // A copy of the reader: skipping here does not move any other reader of the same chunk.
    BinaryReader reader = chunk->data_reader();
    reader.skip(offset);
    return reader;
}

// The count of numbers picks the type held: 1 gives a double, 2 a QPointF, 3 or more a QVector3D
// of the first three, narrowed to float. An empty list gives a default PropertyValue.
PropertyValue numbers_to_value(const std::vector<double>& numbers)
{
    switch ( numbers.size() )
    {
        case 0:
            return {};
        case 1:
            return numbers[0];
        case 2:
            return QPointF(numbers[0], numbers[1]);
        default:
            return QVector3D(float(numbers[0]), float(numbers[1]), float(numbers[2]));
    }
}

// Expects alpha first, then red, green and blue, on a scale of 0 to 255. Too few numbers or one
// out of range gives an invalid QColor, not a clamped one.
QColor numbers_to_color(const std::vector<double>& numbers)
{
    if ( numbers.size() < 4 )
        return {};
    int argb[4];
    for ( int i = 0; i < 4; i++ )
    {
        double n = numbers[i];
        // Written as a negated range so that NaN fails too. It must come before the cast, since
        // converting a double that int cannot hold is undefined. Values between -1 and 0 truncate
        // to 0, and 255.9 becomes 255.
        if ( !(n > -1 && n < 256) )
            return {};
        argb[i] = int(n);
    }
    return QColor(argb[1], argb[2], argb[3], argb[0]);
}

} // namespace

void AepParser::warning(const QString& text)
{
    // Without an io object warnings are dropped and parsing goes on in the same way.
    if ( io )
        io->warning(text);
}

// Converts a raw time by the composition's time scale: a raw 48 at a scale of 24 gives 2. A null
// comp leaves the value unchanged.
double AepParser::ticks(double value, const Composition* comp) const
{
    // A time scale of 0 would turn every time into NaN or infinity; one tick per frame is
    // the safe reading.
    double scale = comp && comp->time_scale > 0 ? comp->time_scale : 1;
    return value / scale;
}

void AepParser::parse_project(const RiffChunk& root, Project& project)
{
    const RiffChunk* fold = nullptr;
    const RiffChunk* effects = nullptr;
    // The pointers are filled in the order of the names; one whose chunk is not found stays null,
    // which is what the checks after such calls rely on.
    root.find_multiple({&fold, &effects}, {"Fold", "EfdG"});
    if ( !fold )
        throw AepError(AepFormat::tr("Missing project folder"));
    // Effect definitions are read for the extended model alone; otherwise project.effects is left
    // untouched here.
    if ( extended && effects )
        parse_effect_definitions(effects->find_all("EfDf"), project);
    parse_folder(fold, project.folder, project);
    // Must follow parse_folder, which fills both project.compositions and the comps map of chunks
    // looked up here.
    for ( Composition* comp : project.compositions )
        parse_composition(comps[comp->id], *comp);
}

// Accepts null, so callers can pass the result of an optional lookup straight in. An unknown
// encoding costs a warning and yields no text.
QString AepParser::to_string(const RiffChunk* chunk)
{
    if ( !chunk )
        return {};
    QByteArray data = chunk->data();
    // This exact content marks an absent text, so it gives an empty string without a warning.
    if ( data == "-_0_/-" )
        return {};
    if ( chunk->header_is("Utf8") )
        return QString::fromUtf8(data);
    warning(AepFormat::tr("Unknown encoding for %1").arg(chunk->header_text()));
    return {};
}

// Splits a list into one reader per item. The head chunk tells how many items there are and how
// long each is; the data chunk holds them back to back.
std::vector<BinaryReader> AepParser::list_values(const RiffChunk* chunk)
{
    const RiffChunk* head = nullptr;
    const RiffChunk* data = nullptr;
    chunk->find_multiple({&head, &data}, {"lhd3", "ldat"});
    if ( !head || !data )
    {
        warning(AepFormat::tr("Missing list data"));
        return {};
    }
    // The count is at byte 10 and the item size at byte 18, both two bytes wide.
    BinaryReader reader = at(head, 10);
    quint32 count = reader.read_uint<2>();
    reader.skip(6);
    quint32 size = reader.read_uint<2>();
    // Both factors come from two-byte fields, so the product is at most 65535 * 65535 and fits in
    // 32 bits. A count of 3 and a size of 48 need 144 bytes; with fewer the whole list is refused,
    // not cut short.
    if ( data->length < count * size )
    {
        warning(QObject::tr("Not enough data in list"));
        return {};
    }
    std::vector<BinaryReader> items;
    for ( quint32 i = 0; i < count; i++ )
    {
        // Each item is a copy of the data reader with its window narrowed: item 2 of size 48
        // starts 96 bytes in. Only the window is set, so callers take rewound() before they read.
        BinaryReader item = data->reader;
        item.offset += i * size;
        item.length = size;
        items.push_back(item);
    }
    return items;
}

// Items are owned by folder.items, while project.compositions, project.assets and current_item
// hold plain pointers to them. The folder tree must therefore live as long as those are used.
void AepParser::parse_folder(const RiffChunk* chunk, Folder& folder, Project& project)
{
    DepthGuard guard(depth_, max_depth);
    FolderItem* last = nullptr;
    for ( const auto& child : chunk->children )
    {
        // This chunk follows the item it speaks of, so it applies to the last item read. A nonzero
        // first byte makes that item the current one.
        if ( *child == "fiac" )
        {
            if ( last && child->data_reader().read_uint<1>() != 0 )
                project.current_item = last;
            continue;
        }
        if ( *child != "Item" )
            continue;

        const RiffChunk* idta = nullptr;
        const RiffChunk* utf8 = nullptr;
        child->find_multiple({&idta, &utf8}, {"idta", "Utf8"});
        // Cleared before the item can be skipped; otherwise a following "fiac" would mark the item
        // before the skipped one as current.
        last = nullptr;
        if ( !idta )
            continue;
        QString name = to_string(utf8);
        // The fields read here sit at fixed places: the kind at byte 0, the id at 16 and the label
        // at 58.
        BinaryReader reader = idta->data_reader();
        quint16 kind = reader.read_uint<2>();
        reader.skip(14);
        quint32 id = reader.read_uint<4>();
        reader.skip(38);
        int label = reader.read_uint<1>();

        FolderItem* item = nullptr;
        // A composition gets only its id and name here. Its chunk is remembered for the second
        // pass, and the plain pointers are taken before the unique_ptr is moved into the folder.
        if ( kind == 4 )
        {
            auto comp = std::make_unique<Composition>();
            comp->id = id;
            comp->name = name;
            project.compositions.push_back(comp.get());
            project.assets[id] = comp.get();
            comps[id] = child.get();
            item = comp.get();
            folder.items.push_back(std::move(comp));
        }
        else if ( kind == 7 )
        {
            // May return null after a warning; then no label is set and a following "fiac" has no
            // effect.
            item = parse_asset(id, child->child("Pin "), folder, project);
        }
        else if ( kind == 1 )
        {
            auto sub = std::make_unique<Folder>();
            sub->id = id;
            sub->name = name;
            // Taken before the move, which empties sub. The folder object itself stays where it
            // is, so it can be filled after its parent owns it.
            Folder* raw = sub.get();
            folder.items.push_back(std::move(sub));
            if ( const RiffChunk* contents = child->child("Sfdr") )
                parse_folder(contents, *raw, project);
            item = raw;
        }
        else
        {
            // The item is left out, and the rest of the folder is still read.
            warning(QObject::tr("Unknown Item type ") + QString::number(kind));
        }
        if ( item )
            item->label_color = label;
        last = item;
    }
}

// Reads a solid or a file, adds it to folder and registers it by id. It returns a plain pointer to
// the item that folder now owns, or null if required data is missing.
FolderItem* AepParser::parse_asset(quint32 id, const RiffChunk* chunk, Folder& folder,
                                   Project& project)
{
    const RiffChunk* sspc = nullptr;
    const RiffChunk* utf8 = nullptr;
    const RiffChunk* als2 = nullptr;
    const RiffChunk* opti = nullptr;
    if ( chunk )
        chunk->find_multiple({&sspc, &utf8, &als2, &opti}, {"sspc", "Utf8", "Als2", "opti"});
    // A null chunk ends up here too, since the pointers then keep their null.
    if ( !sspc || !opti )
    {
        warning(AepFormat::tr("Missing asset data"));
        return nullptr;
    }
    QString name = to_string(utf8);
    // Width is at byte 32 and height at byte 36, two bytes each.
    BinaryReader size = at(sspc, 32);
    int width = size.read_uint<2>();
    size.skip(2);
    int height = size.read_uint<2>();

    BinaryReader reader = opti->data_reader();
    Asset* asset = nullptr;
    // The first four bytes tell a solid from a file; everything that is not "Soli" is treated as a
    // file.
    if ( reader.read(4) == "Soli" )
    {
        // Moves to byte 10, where four floats follow in the order alpha, red, green, blue. The
        // setters must keep that order, as each read advances the reader.
        reader.skip(6);
        auto solid = std::make_unique<Solid>();
        QColor color;
        color.setAlphaF(reader.read_float32());
        color.setRedF(reader.read_float32());
        color.setGreenF(reader.read_float32());
        color.setBlueF(reader.read_float32());
        solid->color = color;
        // A solid takes its name from this chunk and not from the text chunk read above.
        solid->name = reader.read_utf8_nul(256);
        asset = solid.get();
        folder.items.push_back(std::move(solid));
    }
    else
    {
        const RiffChunk* alas = als2 ? als2->child("alas") : nullptr;
        if ( !alas )
        {
            warning(AepFormat::tr("Missing asset data"));
            return nullptr;
        }
        auto file = std::make_unique<FileAsset>();
        // The path is a member of a JSON object. Broken JSON or a missing member gives an empty
        // path here instead of an error, and the asset is still created.
        QString fullpath = QJsonDocument::fromJson(alas->data())
                               .object()
                               .value(QStringLiteral("fullpath"))
                               .toString();
        file->path = QFileInfo(fullpath);
        // Without a name of its own the asset is called after its file.
        file->name = name.isEmpty() ? file->path.fileName() : name;
        asset = file.get();
        folder.items.push_back(std::move(file));
    }
    // The pointer stays valid after the move above, because only ownership went to the folder.
    // Both kinds of asset get their common fields here.
    asset->id = id;
    asset->width = width;
    asset->height = height;
    project.assets[id] = asset;
    return asset;
}

// Fills a composition that parse_folder created with id and name only. Without its data chunk it
// stays in the project with default settings and no layers.
void AepParser::parse_composition(const RiffChunk* chunk, Composition& comp)
{
    const RiffChunk* cdta = chunk ? chunk->child("cdta") : nullptr;
    if ( !cdta )
    {
        warning(AepFormat::tr("Missing composition data"));
        return;
    }
    // The reads run strictly forward, so a changed width or skip shifts every later field. The
    // members with a number in their name give the byte offset and serve as a check: after the
    // skip of 16 the reader stands at 174.
    BinaryReader r = cdta->data_reader();
    comp.cdta_short_0 = r.read_uint<2>();
    comp.cdta_short_2 = r.read_uint<2>();
    r.skip(1);
    // Must be read before the first call of ticks below, which divides by it.
    comp.time_scale = r.read_uint<2>();
    if ( comp.time_scale == 0 )
        warning(AepFormat::tr("Composition time scale is 0, times are read as frames"));
    r.skip(14);
    comp.playhead_time = ticks(r.read_uint<2>(), &comp);
    r.skip(6);
    comp.in_time = ticks(r.read_uint<2>(), &comp);
    r.skip(6);
    quint16 out = r.read_uint<2>();
    r.skip(6);
    comp.end_time = ticks(r.read_uint<2>(), &comp);
    // 0xffff means that the range runs to the end of the composition, so end_time has to be read
    // first although it comes later in the data.
    comp.out_time = out == 0xffff ? comp.end_time : ticks(out, &comp);
    r.skip(5);
    int red = r.read_uint<1>();
    int green = r.read_uint<1>();
    int blue = r.read_uint<1>();
    comp.background_color = QColor(red, green, blue);
    r.skip(84);
    quint8 flags = r.read_uint<1>();
    comp.flag_bit0 = flags & 1;
    comp.flag_bit3 = flags & 8;
    comp.flag_bit4 = flags & 16;
    comp.flag_bit5 = flags & 32;
    comp.flag_bit7 = flags & 128;
    comp.width = r.read_uint<2>();
    comp.height = r.read_uint<2>();
    comp.ratio_a = r.read_uint<4>();
    comp.ratio_b = r.read_uint<4>();
    r.skip(4);
    comp.framerate = r.read_uint<2>();
    r.skip(16);
    comp.cdta_short_174 = r.read_uint<2>();
    comp.cdta_int_176 = r.read_sint<4>();
    r.skip(16);
    comp.cdta_int_196 = r.read_uint<4>();
    comp.cdta_int_200 = r.read_uint<4>();

    for ( const auto& child : chunk->children )
    {
        if ( *child == "Layr" )
        {
            // A layer whose data runs past its chunk is left out; the others are imported.
            try
            {
                // parse_layer returns null for a missing or short header, and that null is stored
                // as well. Together with the one pushed on an error this keeps one entry per
                // "Layr" chunk in file order, so users of layers must expect null entries.
                comp.layers.push_back(parse_layer(child.get(), comp));
            }
            catch ( const RiffError& error )
            {
                warning(AepFormat::tr("Layer \"%1\" skipped: %2")
                            .arg(to_string(child->child("Utf8")), error.message));
                comp.layers.push_back(nullptr);
            }
        }
        else if ( extended && *child == "SecL" )
            comp.camera_layer = parse_layer(child.get(), comp);
        else if ( extended && (*child == "CLay" || *child == "DLay" || *child == "SLay") )
            comp.extra_layers.push_back(parse_layer(child.get(), comp));
    }
}

namespace {

/// One number of a fixed-size header chunk.
struct HeaderField
{
    // Counted in bytes from the start of the chunk's data.
    int offset;
    // In bytes, at most 4, because get returns the value in 32 bits.
    int width;
    /// Trailing fields that older versions do not write.
    bool optional = false;
};

/// The layer header. Versions differ in how many trailing fields they write, so any length
/// that holds every required field is accepted.
namespace ldta {
constexpr HeaderField id{0, 4};
constexpr HeaderField short_4{4, 2};
constexpr HeaderField stretch_numerator{10, 2};
constexpr HeaderField start{13, 2};
constexpr HeaderField in{21, 2};
constexpr HeaderField out{29, 2};
// Three bytes wide, so it gives bits 0 to 23.
constexpr HeaderField flags{37, 3};
constexpr HeaderField source{40, 4};
constexpr HeaderField label{61, 1};
constexpr HeaderField matte_mode{107, 1};
constexpr HeaderField stretch_denominator{110, 2};
constexpr HeaderField type{131, 1};
constexpr HeaderField parent{132, 4};
// Optional: a header of 160 bytes is accepted and gives a matte id of 0.
constexpr HeaderField matte{160, 4, true};
// The required length is computed from this table, so a new field must be listed here as well, or
// a header too short for it would pass and the field would read as 0.
constexpr HeaderField all[] = {
    id,    short_4,    stretch_numerator,   start, in,     out,  flags, source,
    label, matte_mode, stretch_denominator, type,  parent, matte};
} // namespace ldta

/// The data of a fixed-size header, read once; a field past its end reads as 0.
class FixedHeader
{
public:
    // The byte order comes from the chunk's reader, so the fields are assembled in the order of
    // the file.
    FixedHeader(const RiffChunk* chunk) : data_(chunk->data()), endian_(chunk->reader.endian) {}

    /// The length that holds every required field of the table.
    template <std::size_t N>
    static int required_length(const HeaderField (&fields)[N])
    {
        // Takes the furthest end of the required fields. For the layer table that is the parent
        // id, 132 + 4 = 136 bytes; the matte id would end at 164 but is optional.
        int length = 0;
        for ( const HeaderField& field : fields )
            if ( !field.optional )
                length = std::max(length, field.offset + field.width);
        return length;
    }

    qint64 size() const { return data_.size(); }

    quint32 get(const HeaderField& field) const
    {
        if ( field.offset + field.width > data_.size() )
            return 0;
        // The result is unsigned; a caller that needs a signed field casts it to the field's
        // width.
        return BinaryReader::assemble(data_.mid(field.offset, field.width), endian_);
    }

private:
    QByteArray data_;
    Endianness endian_;
};

} // namespace

// Returns null after a warning if the header is missing or too short. comp must already have its
// time scale, since the layer's times and those of its keyframes are converted with it.
std::unique_ptr<Layer> AepParser::parse_layer(const RiffChunk* chunk, Composition& comp)
{
    const RiffChunk* ldta = nullptr;
    const RiffChunk* utf8 = nullptr;
    const RiffChunk* tdgp = nullptr;
    chunk->find_multiple({&ldta, &utf8, &tdgp}, {"ldta", "Utf8", "tdgp"});
    if ( !ldta )
    {
        warning(AepFormat::tr("Missing layer data"));
        return nullptr;
    }
    auto layer = std::make_unique<Layer>();
    layer->name = to_string(utf8);
    const FixedHeader h(ldta);
    const int required = FixedHeader::required_length(ldta::all);
    if ( h.size() < required )
    {
        warning(AepFormat::tr("Layer \"%1\" skipped: its header has %2 bytes, %3 are needed")
                    .arg(layer->name)
                    .arg(h.size())
                    .arg(required));
        return nullptr;
    }
    layer->id = h.get(ldta::id);
    layer->ldta_short_4 = h.get(ldta::short_4);
    double numerator = h.get(ldta::stretch_numerator);
    // The start may be negative, so the 16 bits are read as signed: 0xFFE8 is -24, which gives -1
    // at a time scale of 24. Without the cast it would be 65512.
    layer->start_time = ticks(qint16(h.get(ldta::start)), &comp);
    // In and out are stored relative to the start, so start_time has to be set first. With a start
    // of -1 and a scale of 24, a raw in of 48 becomes 2 - 1 = 1.
    layer->in_time = ticks(h.get(ldta::in), &comp) + layer->start_time;
    layer->out_time = ticks(h.get(ldta::out), &comp) + layer->start_time;
    quint32 f = h.get(ldta::flags);
    // Bit 0 is the lowest bit of the assembled number, whatever the byte order of the file.
    auto bit = [f](int n) { return bool(f & (1u << n)); };
    layer->guide = bit(17);
    layer->flag_bit22 = bit(22);
    layer->auto_orient = bit(8);
    layer->flag_bit9 = bit(9);
    layer->flag_bit10 = bit(10);
    layer->flag_bit11 = bit(11);
    layer->null_layer = bit(15);
    layer->flag_bit0 = bit(0);
    layer->flag_bit2 = bit(2);
    layer->flag_bit3 = bit(3);
    layer->flag_bit5 = bit(5);
    layer->flag_bit6 = bit(6);
    layer->flag_bit7 = bit(7);
    // The source, parent and matte ids are kept as read; nothing here checks that they refer to
    // something.
    layer->source_id = h.get(ldta::source);
    layer->label_color = int(h.get(ldta::label));
    layer->matte_mode = int(h.get(ldta::matte_mode));
    double denominator = h.get(ldta::stretch_denominator);
    // A stretch denominator of 0 has no meaning; the layer plays at its own speed.
    layer->time_stretch = denominator == 0 ? 1 : numerator / denominator;
    layer->layer_type = int(h.get(ldta::type));
    layer->parent_id = h.get(ldta::parent);
    layer->matte_id = h.get(ldta::matte);

    // Comes last because keyframe times add the layer's start_time, reached through this context.
    // A layer without a property group is kept with empty properties.
    if ( tdgp )
        parse_property_group(tdgp, layer->properties, {&comp, layer.get()});
    return layer;
}

// A group is a flat run of siblings in which a "tdmn" chunk names the data chunk after it.
// match_name carries that name forward and is cleared once used, so data without a name of its own
// is ignored. Properties are appended, which keeps file order and repeated names.
void AepParser::parse_property_group(const RiffChunk* chunk, PropertyGroup& group,
                                     const PropertyContext& context)
{
    DepthGuard guard(depth_, max_depth);
    QString match_name;
    // An iterator and not a range loop, because a mask takes up two siblings at once.
    for ( auto it = chunk->children.begin(); it != chunk->children.end(); ++it )
    {
        const RiffChunk* child = it->get();
        // The try is inside the loop and nested groups have their own, so a broken property is
        // dropped at the innermost level while its siblings survive.
        try
        {
            if ( *child == "tdmn" )
            {
                match_name = child->data_reader().read_utf8_nul(child->length);
            }
            else if ( *child == "tdsb" )
            {
                // Bit 0 is the visibility of the group; parse_animated_property reads bit 11 of
                // the same kind of chunk.
                group.visible = child->data_reader().read_uint<4>() & 1;
            }
            else if ( *child == "tdsn" )
            {
                group.name = to_string(child->child("Utf8"));
            }
            else if ( *child == "mkif" )
            {
                // A mask is split in two: this chunk holds its settings, with the mode at byte 6,
                // and the next sibling holds its properties.
                auto mask = std::make_unique<Mask>();
                BinaryReader r = child->data_reader();
                mask->inverted = r.read_uint<1>() != 0;
                mask->locked = r.read_uint<1>() != 0;
                r.skip(4);
                mask->mode = r.read_uint<2>();
                auto next = it + 1;
                if ( next == chunk->children.end() )
                {
                    warning(AepFormat::tr("Missing mask properties"));
                    return;
                }
                // Moves the loop onto the mask's property group, which is consumed here as part of
                // the mask.
                it = next;
                if ( **next != "tdgp" )
                {
                    warning(AepFormat::tr("Missing mask properties"));
                    continue;
                }
                parse_property_group(next->get(), mask->properties, context);
                group.properties.push_back({match_name, std::move(mask)});
                match_name.clear();
            }
            else if ( !match_name.isEmpty() )
            {
                // A null result means the property is left out; its name is used up all the same,
                // so it cannot attach to the next chunk.
                if ( auto property = parse_property(child, context) )
                    group.properties.push_back({match_name, std::move(property)});
                match_name.clear();
            }
        }
        catch ( const RiffError& error )
        {
            // Data that runs past its chunk loses this property only.
            const QString name = match_name.isEmpty() ? child->header_text() : match_name;
            warning(AepFormat::tr("Property \"%1\" skipped: %2").arg(name, error.message));
            match_name.clear();
        }
    }
}

// Chooses the reader by chunk type. Null tells the calling group to store nothing.
std::unique_ptr<PropertyBase> AepParser::parse_property(const RiffChunk* chunk,
                                                        const PropertyContext& context)
{
    if ( *chunk == "tdgp" )
    {
        auto group = std::make_unique<PropertyGroup>();
        parse_property_group(chunk, *group, context);
        return group;
    }
    if ( *chunk == "tdbs" )
        return parse_animated_property(chunk, context, {});
    // Shapes and gradients keep their values in one chunk and their timing in another. The values
    // are decoded first and then handed over to be matched with the keyframes.
    if ( *chunk == "om-s" || *chunk == "GCst" )
    {
        bool shape = *chunk == "om-s";
        const RiffChunk* tdbs = nullptr;
        const RiffChunk* values_chunk = nullptr;
        chunk->find_multiple({&tdbs, &values_chunk}, {"tdbs", shape ? "omks" : "GCky"});
        if ( !tdbs || !values_chunk )
            return nullptr;
        std::vector<PropertyValue> values;
        // Every item must add exactly one value, even an empty one, because value i belongs to
        // keyframe i.
        for ( const RiffChunk* item : values_chunk->find_all(shape ? "shap" : "Utf8") )
        {
            if ( shape )
                values.push_back(parse_bezier(item));
            else
                values.push_back(parse_gradient(item));
        }
        return parse_animated_property(tdbs, context, std::move(values));
    }
    if ( *chunk == "btds" )
        return parse_animated_text(chunk, context);
    if ( *chunk == "sspc" )
        return parse_effect_instance(chunk, context);
    if ( *chunk == "otst" )
        return extended ? parse_animated_with_values<QVector3D>(chunk, context, "otky", "otda",
                                                                &AepParser::parse_orientation)
                        : nullptr;
    if ( *chunk == "mrst" )
        return extended ? parse_animated_with_values<Marker>(chunk, context, "mrky", "Nmrd",
                                                             &AepParser::parse_marker)
                        : nullptr;
    // Known types that are not read; listing them keeps them from causing the warning below.
    if ( *chunk == "OvG2" || *chunk == "blsi" || *chunk == "blsv" )
        return nullptr;
    warning(AepFormat::tr("Unknown property type: %1").arg(chunk->header_text()));
    return nullptr;
}

// Always returns a property, even if its header is missing; it then has its default value.
std::unique_ptr<Property> AepParser::parse_animated_property(const RiffChunk* chunk,
                                                             const PropertyContext& context,
                                                             std::vector<PropertyValue>&& values)
{
    auto property = std::make_unique<Property>();
    parse_animated_property(property.get(), chunk, context, std::move(values));
    return property;
}

// Works in three steps: the header gives the kind and the number of components, the kind decides
// how bytes are read, and the value comes from a side chunk, a keyframe list or a single static
// value, in that order of preference. values holds the decoded custom values, one per keyframe.
void AepParser::parse_animated_property(Property* property, const RiffChunk* chunk,
                                        const PropertyContext& context,
                                        std::vector<PropertyValue> values)
{
    const RiffChunk *tdsb = nullptr, *tdb4 = nullptr, *cdat = nullptr, *list = nullptr,
                    *utf8 = nullptr, *tdpi = nullptr, *tdps = nullptr, *tdli = nullptr;
    chunk->find_multiple({&tdsb, &tdb4, &cdat, &list, &utf8, &tdpi, &tdps, &tdli},
                         {"tdsb", "tdb4", "cdat", "list", "Utf8", "tdpi", "tdps", "tdli"});
    if ( tdsb )
        property->split = tdsb->data_reader().read_uint<4>() & (1u << 11);
    if ( !tdb4 )
    {
        warning(AepFormat::tr("Missing property header"));
        return;
    }

    // Byte positions in this header: components at 2, word_a at 4, word_b at 56, the animated byte
    // at 68 and the component byte at 75.
    BinaryReader header = at(tdb4, 2);
    property->components = header.read_uint<2>();
    quint16 word_a = header.read_uint<2>();
    header.skip(50);
    quint32 word_b = header.read_uint<4>();
    header.skip(8);
    property->animated = header.read_uint<1>() == 1;
    header.skip(6);
    property->component = header.read_uint<1>() == 1;

    // The first match wins, so a property with both the position and the color bit is a position.
    // The order matters because each kind has its own keyframe layout.
    if ( word_a & 8 )
        property->kind = ValueKind::Position;
    else if ( word_b & 1 )
        property->kind = ValueKind::Color;
    else if ( word_b & (1u << 16) )
        property->kind = ValueKind::Custom;
    else if ( word_b & 4 )
        property->kind = ValueKind::SideValue;
    else
        property->kind = ValueKind::Numeric;

    int components = property->components;
    bool side_value = false;
    // These values are stored in chunks of their own and replace the kind chosen above. side_value
    // then keeps the list and the static data from being read.
    if ( (word_b & 4) && tdpi )
    {
        property->kind = ValueKind::LayerSelection;
        LayerSelection selection;
        selection.tdpi_value = tdpi->data_reader().read_uint<4>();
        selection.tdps_value = tdps ? tdps->data_reader().read_sint<4>() : 0;
        property->value = selection;
        side_value = true;
    }
    else if ( (word_b & 4) && tdli )
    {
        property->kind = ValueKind::ColorWord;
        // The word is packed as alpha, red, green, blue from the highest byte down: 0x80FF0000 is
        // a half-transparent red.
        property->value = QColor::fromRgba(tdli->data_reader().read_uint<4>());
        side_value = true;
    }

    // The presence of a list decides this, not the animated flag. If the list turns out to be
    // unreadable there are no keyframes, and the static value is not used in its place.
    if ( !side_value && list )
    {
        std::vector<BinaryReader> items = list_values(list);
        for ( std::size_t i = 0; i < items.size(); i++ )
        {
            BinaryReader r = items[i].rewound();
            Keyframe kf;
            r.skip(1);
            // The stored time is relative to the layer's start; adding it puts keyframes on the
            // same time base as in_time and out_time. A raw 48 at a scale of 24 in a layer
            // starting at 1 gives 3.
            kf.time = ticks(r.read_uint<2>(), context.comp) +
                      (context.layer ? context.layer->start_time : 0);
            r.skip(2);
            kf.transition_type = r.read_uint<1>();
            kf.transition_type_2 = r.read_uint<1>();
            quint8 flags = r.read_uint<1>();
            kf.flag_bit5 = flags & 32;
            // Bit 3 takes precedence over bit 4; with neither set the mode is 0.
            kf.tangent_mode = (flags & 8) ? 1 : (flags & 16) ? 2 : 0;
            // Reads one set of speeds and influences for the whole value, after 16 bytes that are
            // passed over. It advances r, so it must be called exactly where the layout has this
            // block.
            auto read_ease = [&] {
                r.skip(16);
                kf.in_speed.push_back(r.read_float64());
                kf.in_influence.push_back(r.read_float64());
                kf.out_speed.push_back(r.read_float64());
                kf.out_influence.push_back(r.read_float64());
            };
            auto read_numbers = [&] {
                return r.read_array(&BinaryReader::read_float64, components);
            };
            // Each case reads its fields in the order they are stored. Color, custom and position
            // values have the easing first, numeric ones have the value first.
            switch ( property->kind )
            {
                case ValueKind::Color:
                    read_ease();
                    kf.value = numbers_to_color(read_numbers());
                    break;
                case ValueKind::Custom:
                    read_ease();
                    // With fewer values than keyframes the remaining keyframes keep their time and
                    // easing but have a default value.
                    if ( i < values.size() )
                        kf.value = std::move(values[i]);
                    break;
                case ValueKind::Position:
                {
                    read_ease();
                    kf.value = numbers_to_value(read_numbers());
                    // The tangents follow the value and must be read in this order, incoming
                    // before outgoing.
                    auto in = read_numbers();
                    auto out = read_numbers();
                    // Guards the access to the second number. Tangents are kept in two dimensions,
                    // so a third component is dropped.
                    if ( components > 1 )
                    {
                        kf.in_tangent = QPointF(in[0], in[1]);
                        kf.out_tangent = QPointF(out[0], out[1]);
                    }
                    break;
                }
                case ValueKind::Numeric:
                case ValueKind::SideValue:
                    kf.value = numbers_to_value(read_numbers());
                    // Here each speed and influence is an array with one number per component,
                    // unlike the single set that read_ease takes.
                    kf.in_speed = read_numbers();
                    kf.in_influence = read_numbers();
                    kf.out_speed = read_numbers();
                    kf.out_influence = read_numbers();
                    break;
                default:
                    break;
            }
            property->keyframes.push_back(std::move(kf));
        }
    }
    else if ( !side_value && cdat )
    {
        // A custom value (a text document, a gradient) is held elsewhere: its data here is
        // no list of numbers.
        if ( property->kind == ValueKind::Custom )
        {
            // A property without keyframes uses the first decoded value; further ones are ignored.
            property->value = values.empty() ? PropertyValue() : std::move(values[0]);
        }
        else
        {
            BinaryReader r = cdat->data_reader();
            auto numbers = r.read_array(&BinaryReader::read_float64, components);
            if ( property->kind == ValueKind::Color )
                property->value = numbers_to_color(numbers);
            else
                property->value = numbers_to_value(numbers);
        }
    }

    // An expression is kept beside the value and does not replace it.
    if ( utf8 )
        property->expression = to_string(utf8);
}

BezierData AepParser::parse_bezier(const RiffChunk* chunk)
{
    BezierData data;
    const RiffChunk* shph = nullptr;
    const RiffChunk* list = nullptr;
    chunk->find_multiple({&shph, &list}, {"shph", "list"});
    // Returns an empty path instead of failing, so the caller's list of values stays in step with
    // the keyframes.
    if ( !shph )
        return data;
    BinaryReader r = at(shph, 3);
    // The bit marks an open path, so closed is its inverse.
    data.closed = !(r.read_uint<1>() & 8);
    // Declarators in one declaration are evaluated from left to right, so the four reads happen in
    // file order. As arguments of a call they would have no fixed order.
    float x1 = r.read_float32(), y1 = r.read_float32(), x2 = r.read_float32(),
          y2 = r.read_float32();
    data.minimum = QPointF(x1, y1);
    data.maximum = QPointF(x2, y2);
    if ( list )
    {
        for ( BinaryReader item : list_values(list) )
        {
            BinaryReader p = item.rewound();
            float x = p.read_float32();
            float y = p.read_float32();
            // Points are stored as read and are not scaled to the minimum and maximum above.
            data.points.emplace_back(x, y);
        }
    }
    return data;
}

Gradient AepParser::parse_gradient(const RiffChunk* chunk)
{
    return parse_gradient_xml(to_string(chunk));
}

QVector3D AepParser::parse_orientation(const RiffChunk* chunk)
{
    BinaryReader r = chunk->data_reader();
    // Read into separate variables first, because the order in which the arguments of a
    // constructor call are evaluated is not fixed.
    double x = r.read_float64();
    double y = r.read_float64();
    double z = r.read_float64();
    return QVector3D(float(x), float(y), float(z));
}

Marker AepParser::parse_marker(const RiffChunk* chunk)
{
    Marker marker;
    const RiffChunk* utf8 = nullptr;
    const RiffChunk* head = nullptr;
    chunk->find_multiple({&utf8, &head}, {"Utf8", "NmHd"});
    marker.name = to_string(utf8);
    if ( head )
    {
        // The flag byte is at 4, the duration at 9 and the label at 17. Without this chunk the
        // marker has only its name.
        BinaryReader r = at(head, 4);
        marker.flag_bit1 = r.read_uint<1>() & 2;
        r.skip(4);
        // Kept as the raw number: unlike keyframe times it does not go through ticks.
        marker.duration = r.read_uint<4>();
        r.skip(4);
        marker.label_color = r.read_uint<1>();
    }
    return marker;
}

// Shared by properties whose values lie in a container chunk next to their timing. reader decodes
// one item, and its result must convert to PropertyValue. Null if either the container or the
// timing is missing.
template <class T>
std::unique_ptr<Property>
AepParser::parse_animated_with_values(const RiffChunk* chunk, const PropertyContext& context,
                                      const char* container, const char* item,
                                      T (AepParser::*reader)(const RiffChunk*))
{
    const RiffChunk* values_chunk = nullptr;
    const RiffChunk* tdbs = nullptr;
    chunk->find_multiple({&values_chunk, &tdbs}, {container, "tdbs"});
    if ( !values_chunk || !tdbs )
        return nullptr;
    std::vector<PropertyValue> values;
    for ( const RiffChunk* value : values_chunk->find_all(item) )
        values.push_back((this->*reader)(value));
    return parse_animated_property(tdbs, context, std::move(values));
}

std::unique_ptr<EffectInstance> AepParser::parse_effect_instance(const RiffChunk* chunk,
                                                                 const PropertyContext& context)
{
    auto effect = std::make_unique<EffectInstance>();
    const RiffChunk* fnam = nullptr;
    const RiffChunk* tdgp = nullptr;
    chunk->find_multiple({&fnam, &tdgp}, {"fnam", "tdgp"});
    if ( fnam )
        effect->name = to_string(fnam->child("Utf8"));
    // Without the extended model the effect keeps its name alone: the loader tells it is
    // left out.
    if ( extended && tdgp )
        parse_property_group(tdgp, effect->parameters, context);
    return effect;
}

void AepParser::parse_effect_definitions(const std::vector<const RiffChunk*>& definitions,
                                         Project& project)
{
    for ( const RiffChunk* chunk : definitions )
    {
        EffectDefinition definition;
        const RiffChunk* tdmn = chunk->child("tdmn");
        if ( tdmn )
            definition.match_name = tdmn->data_reader().read_utf8_nul(tdmn->length);
        const RiffChunk* sspc = chunk->child("sspc");
        const RiffChunk* fnam = sspc ? sspc->child("fnam") : nullptr;
        const RiffChunk* part = sspc ? sspc->child("parT") : nullptr;
        if ( fnam )
            definition.name = to_string(fnam->child("Utf8"));
        static const RiffChunk no_parameters;
        QString pending;
        for ( const auto& child : (part ? part : &no_parameters)->children )
        {
            if ( *child == "tdmn" )
            {
                // The name comes in its own chunk ahead of the parameter it belongs to, so it is
                // held until the next "pard".
                pending = child->data_reader().read_utf8_nul(child->length);
                continue;
            }
            if ( *child != "pard" )
                continue;
            EffectParameter parameter;
            parameter.match_name = pending;
            BinaryReader r = at(child.get(), 15);
            parameter.type = r.read_uint<1>();
            parameter.name = r.read_utf8_nul(32);
            r.skip(8);
            // The type decides which values follow and how they are encoded. Both value members
            // are set together, so they hold the same type or are both left at their defaults.
            switch ( parameter.type )
            {
                case 0:
                    parameter.first_value = parameter.second_value = LayerSelection{};
                    break;
                case 6:
                {
                    // Signed fixed-point numbers in steps of 1/128: a raw 256 gives 2.
                    double x = r.read_sint<4>() * 0.0078125;
                    double y = r.read_sint<4>() * 0.0078125;
                    parameter.second_value = QPointF(x, y);
                    parameter.first_value = QPointF(0, 0);
                    break;
                }
                case 16:
                {
                    auto v = r.read_array(&BinaryReader::read_float64, 3);
                    // The stored coordinates are scaled by 512, so 0.5 becomes 256.
                    parameter.second_value =
                        QVector3D(float(v[0] * 512), float(v[1] * 512), float(v[2] * 512));
                    parameter.first_value = QVector3D();
                    break;
                }
                case 2:
                case 3:
                case 4:
                case 5:
                case 7:
                case 10:
                    // Values of these kinds are not read.
                    break;
                default:
                    parameter.first_value = parameter.second_value = QColor::fromRgba(0);
                    break;
            }
            // A repeated name replaces the parameter's contents but keeps its first place in the
            // order, since only a new entry is appended below.
            auto [it, added] =
                definition.parameters.insert_or_assign(pending, std::move(parameter));
            if ( added )
                definition.parameter_order.push_back(&it->second);
        }
        // A later definition with the same match name replaces the earlier one.
        project.effects[definition.match_name] = std::move(definition);
    }
}

namespace {

// Follows the steps one level at a time: {0, 5, 0} takes entry 0, then entry 5 of that, then entry
// 0 of that. The result is a reference into the given value, which must outlive it.
const CosValue& path(const CosValue& value, std::initializer_list<int> steps)
{
    const CosValue* current = &value;
    for ( int step : steps )
        current = &get_value(*current, step);
    return *current;
}

int integer(const CosValue& value)
{
    // The fraction is cut off, not rounded: 2.9 gives 2.
    return int(value.get<CosValue::Index::Number>());
}

bool boolean(const CosValue& value)
{
    return value.get<CosValue::Index::Boolean>();
}

// Alpha comes first, as in numbers_to_color, but here the components are fractions from 0 to 1.
QColor cos_color(const CosValue& value)
{
    const auto& items = value.get<CosValue::Index::Array>();
    // Checked before the items are indexed. The error is caught in parse_animated_text, so one bad
    // color drops the whole text property.
    if ( items.size() < 4 )
        throw CosError(QStringLiteral("Not enough components for color"));
    auto n = [&](int i) { return float(items[i].get<CosValue::Index::Number>()); };
    return QColor::fromRgbF(n(1), n(2), n(3), n(0));
}

// Reads one text document from nested values addressed by number. The members with a number in
// their name give the key they were read from.
TextDocument text_document(const CosValue& x)
{
    TextDocument document;
    document.text = path(x, {0, 0}).get<CosValue::Index::String>();
    const CosValue& index_runs = path(x, {0, 5, 0});
    for ( std::size_t i = 0; i < index_runs.get<CosValue::Index::Array>().size(); i++ )
    {
        const CosValue& y = get_value(index_runs, int(i));
        // A run is a pair: entry 0 leads to the index, and entry 1 is the second number of the
        // pair.
        document.index_runs.push_back({integer(path(y, {0, 0, 5, 0})), integer(get_value(y, 1))});
    }
    const CosValue& style_runs = path(x, {0, 6, 0});
    for ( std::size_t i = 0; i < style_runs.get<CosValue::Index::Array>().size(); i++ )
    {
        const CosValue& z = get_value(style_runs, int(i));
        const CosValue& s = path(z, {0, 0, 6});
        TextStyleRun run;
        run.font_index = integer(get_value(s, 0));
        run.size = get_value(s, 1).get<CosValue::Index::Number>();
        run.flag_2 = boolean(get_value(s, 2));
        run.flag_3 = boolean(get_value(s, 3));
        run.int_12 = integer(get_value(s, 12));
        run.int_13 = integer(get_value(s, 13));
        run.color_53 = cos_color(path(s, {53, 0, 1}));
        run.color_54 = cos_color(path(s, {54, 0, 1}));
        run.flag_57 = boolean(get_value(s, 57));
        run.flag_58 = boolean(get_value(s, 58));
        run.number_63 = get_value(s, 63).get<CosValue::Index::Number>();
        // The length belongs to the run z and not to its style s, unlike the fields above.
        run.length = integer(get_value(z, 1));
        document.style_runs.push_back(run);
    }
    return document;
}

} // namespace

// Decodes the text documents first and the timing last, so that document i goes to keyframe i.
// Null if either chunk is missing or the text data is invalid.
std::unique_ptr<PropertyBase> AepParser::parse_animated_text(const RiffChunk* chunk,
                                                             const PropertyContext& context)
{
    const RiffChunk* btdk = nullptr;
    const RiffChunk* tdbs = nullptr;
    chunk->find_multiple({&btdk, &tdbs}, {"btdk", "tdbs"});
    if ( !btdk || !tdbs )
        return nullptr;
    try
    {
        // The window of a binary text-document list already starts after its list type.
        BinaryReader r = btdk->data_reader();
        CosValue root = CosParser(r.read(r.length)).parse();
        // Everything below looks values up by key from this root, so another type is refused at
        // once.
        if ( root.type() != CosValue::Index::Object )
            throw CosError(QStringLiteral("Expected Object"));
        auto text = std::make_unique<TextProperty>();
        const CosValue& fonts = path(root, {0, 1, 0});
        for ( std::size_t i = 0; i < fonts.get<CosValue::Index::Array>().size(); i++ )
            text->fonts.push_back(
                path(get_value(fonts, int(i)), {0, 0, 0}).get<CosValue::Index::String>());
        const CosValue& documents = path(root, {1, 1});
        std::vector<PropertyValue> values;
        for ( std::size_t i = 0; i < documents.get<CosValue::Index::Array>().size(); i++ )
            values.push_back(text_document(get_value(documents, int(i))));
        // Fills the documents member in place, which is why the overload that takes a pointer is
        // used here.
        parse_animated_property(&text->documents, tdbs, context, std::move(values));
        return text;
    }
    catch ( const CosError& error )
    {
        // Only errors in the text data are handled here. A RiffError passes on to the enclosing
        // property group, which also drops just this property.
        warning(AepFormat::tr("Invalid text document: %1").arg(error.message));
        return nullptr;
    }
}

} // namespace kelvane::io::aep
