/*
 * Reads a Rive binary stream into a flat list of objects. The constructor consumes the property
 * table at the current stream position, and load_object_list then reads records until the stream
 * ends or fails. A record is a type key followed by key and value pairs, closed by a zero key.
 * Values of properties the type knows are decoded, while other keys are stepped over using a size
 * found in the file's table or the built-in one. The stream's error state is shared by the whole
 * reader, so callees set it and callers test it after a read.
 */
#include "editor/core/io/rive/rive_loader.hpp"

#include <QColor>
#include <QCoreApplication>

#include "editor/core/io/base.hpp"

namespace kelvane::io::rive {

// Plain function, so it names the translation context itself; the strings are looked up under
// "RiveLoader".
static QString tr(const char* text)
{
    return QCoreApplication::translate("RiveLoader", text);
}

// The stream must already stand at the property table, as reading starts here. The table has to be
// loaded before any object, because foreign_key_type consults it.
RiveLoader::RiveLoader(BinaryInputStream& stream, ImportExport* format)
    : stream(stream), format(format)
{
    extra_props = read_property_table();
    // A record of an unknown type is read past by its keys, so the file goes on: a warning,
    // once per type.
    QObject::connect(&types, &TypeSystem::type_not_found, &types, [this](int id) {
        if ( unknown_types_.insert(id).second )
            report(tr("Unknown object of type %1").arg(id), app::log::Warning);
    });
    if ( stream.has_error() )
        report(tr("Could not read property table"), app::log::Error);
}

void RiveLoader::report(const QString& text, int severity)
{
    // Without a format the message is dropped and reading carries on the same way.
    if ( format )
        emit format->message(text, app::log::Severity(severity));
}

// Decodes a little-endian base-128 number: seven payload bits per byte, with the high bit set
// while more follow. Bytes 0xAC 0x02 give 44 + (2 << 7) = 300. Zero is also the result on failure,
// so callers must test has_error() before treating it as a value or terminator.
quint64 RiveLoader::read_varuint()
{
    if ( stream.has_error() )
        return 0;
    quint64 value = 0;
    for ( int i = 0; i < max_varuint_bytes; i++ )
    {
        quint8 byte = stream.next();
        if ( stream.has_error() )
            return 0;
        // Nine bytes fill 63 bits, so the tenth has room for only one more; a larger payload there
        // is an overflow.
        if ( i < 9 || (byte & 0x7f) <= 1 )
            value |= quint64(byte & 0x7f) << (7 * i);
        else
            break; // more than 64 bits of payload
        if ( !(byte & 0x80) )
            return value;
    }
    stream.on_overflow();
    return 0;
}

// The table is a zero-terminated list of keys, followed by their types packed as two-bit codes. A
// failed read yields an empty table, leaving the stream in error.
std::unordered_map<unsigned long long, PropertyType> RiveLoader::read_property_table()
{
    std::vector<quint64> keys;
    while ( true )
    {
        quint64 key = read_varuint();
        if ( stream.has_error() )
            return {};
        if ( key == 0 )
            break;
        keys.push_back(key);
    }

    static const PropertyType codes[] = {PropertyType::VarUint, PropertyType::String,
                                         PropertyType::Float, PropertyType::Color};
    std::unordered_map<unsigned long long, PropertyType> table;
    quint32 word = 0;
    for ( std::size_t j = 0; j < keys.size(); j++ )
    {
        // Each 32-bit word serves four keys, using only its low eight bits, so a new one is read
        // at every fourth key.
        if ( j % 4 == 0 )
        {
            word = stream.read_uint32_le();
            if ( stream.has_error() )
                return {};
        }
        // With word 0x24, keys 0 to 3 get codes 0, 1, 2 and 0: VarUint, String, Float, VarUint. A
        // key listed twice keeps its last type.
        table[keys[j]] = codes[(word >> (2 * (j % 4))) & 3];
    }
    return table;
}

// Finds how a key is encoded when the object's type doesn't define it. The file's own table wins
// over the built-in one; on false, type is left unset.
bool RiveLoader::foreign_key_type(quint64 key, PropertyType& type) const
{
    auto listed = extra_props.find(key);
    if ( listed != extra_props.end() )
    {
        type = listed->second;
        return true;
    }
    const auto& known = property_types_by_key();
    auto found = known.find(key);
    if ( found == known.end() )
        return false;
    type = found->second;
    return true;
}

void RiveLoader::report_skip(qint32 type_key, const QString& type_name, quint64 key, bool listed)
{
    // Warn once per pair of type and key, since a file may repeat the same record type many times.
    if ( !skipped_keys_.insert({type_key, key}).second )
        return;
    if ( listed )
        report(tr("Skipping unknown property %1 of %2 (%3)").arg(key).arg(type_key).arg(type_name),
               app::log::Warning);
    else
        report(tr("Skipping property %1 of %2 (%3), which that type does not have")
                   .arg(key)
                   .arg(type_key)
                   .arg(type_name),
               app::log::Warning);
}

// Ends the load at the start of the record that failed, so the part of it already consumed counts
// as unread: a record starting at byte 120 of 200 leaves 80.
Object RiveLoader::stop_at(qint64 offset)
{
    stop_.offset = offset;
    stop_.unread = stream.size() - offset;
    report(tr("Reading stopped at byte %1: %2 of %3 bytes left unread")
               .arg(offset)
               .arg(stop_.unread)
               .arg(stream.size()),
           app::log::Error);
    // An unknown property gets here with no stream error yet; raising one is what ends the loop in
    // load_object_list.
    stream.on_overflow();
    return Object();
}

Object RiveLoader::read_object()
{
    // Kept so that any failure further down reports the whole record as unread.
    const qint64 start = stream.pos();
    const quint64 type_key = read_varuint();
    if ( stream.has_error() )
    {
        report(tr("Could not load object type ID"), app::log::Error);
        return stop_at(start);
    }

    const qint32 type_id = qint32(quint32(type_key));
    const ObjectType* type = types.get_type(TypeId(type_id));
    const QString type_name = type ? type->name() : tr("unknown type");
    // A record of an unknown type stays as a typeless placeholder, read to its end.
    Object object(type);
    object.type_key = type_id;
    while ( true )
    {
        const quint64 key = read_varuint();
        if ( stream.has_error() )
        {
            report(tr("Could not load property ID in %1 (%2)").arg(type_key).arg(type_name),
                   app::log::Error);
            return stop_at(start);
        }
        if ( key == 0 )
            return object;

        if ( type )
        {
            auto known = type->property_from_key.find(key);
            if ( known != type->property_from_key.end() )
            {
                // A property that occurs twice in a record keeps its last value. On a read error
                // the partly filled object is discarded.
                object.properties[known->second] = read_property_value(known->second->type);
                if ( stream.has_error() )
                {
                    report(tr("Error loading property %1 (%2) of %3 (%4)")
                               .arg(key)
                               .arg(known->second->name)
                               .arg(type_key)
                               .arg(type_name),
                           app::log::Error);
                    return stop_at(start);
                }
                continue;
            }
        }

        PropertyType field;
        if ( !foreign_key_type(key, field) )
        {
            // Its size is unknown, so nothing after it can be trusted.
            report(tr("Unknown property %1 of %2 (%3)").arg(key).arg(type_key).arg(type_name),
                   app::log::Error);
            return stop_at(start);
        }
        // A type newer than the table is known without its own properties: skipping them is
        // no news.
        if ( type && type->id <= last_full_type )
            report_skip(type_id, type_name, key, extra_props.count(key));
        // The object remembers which keys were dropped, though their values are lost.
        object.skipped_keys.push_back(key);
        skip_value(field);
        if ( stream.has_error() )
        {
            report(tr("Error loading property %1 of %2 (%3)").arg(key).arg(type_key).arg(type_name),
                   app::log::Error);
            return stop_at(start);
        }
    }
}

std::vector<Object> RiveLoader::load_object_list()
{
    std::vector<Object> objects;
    // The end is tested only between records, so a file that runs out inside one is an error.
    // After a failure the last element is the empty object from stop_at.
    while ( !stream.has_error() && !stream.eof() )
        objects.push_back(read_object());
    return objects;
}

QVariant RiveLoader::read_property_value(PropertyType type)
{
    switch ( type )
    {
        case PropertyType::VarUint:
            return QVariant::fromValue<unsigned long long>(read_varuint());
        case PropertyType::Bool:
            return QVariant(bool(stream.next()));
        case PropertyType::String:
            return read_string_utf8();
        case PropertyType::Bytes:
            return read_raw_string();
        case PropertyType::Float:
            return stream.read_float32_le();
        case PropertyType::Color:
            return QColor::fromRgba(stream.read_uint32_le());
    }
    return {};
}

void RiveLoader::skip_value(PropertyType type)
{
    // Only the encoded size matters here, so types sharing a layout share a case: strings and
    // bytes are length-prefixed, floats and colors take four bytes.
    switch ( type )
    {
        case PropertyType::VarUint:
        case PropertyType::Bool:
            read_varuint();
            return;
        case PropertyType::String:
        case PropertyType::Bytes:
            read_raw_string();
            return;
        case PropertyType::Float:
        case PropertyType::Color:
            stream.read_uint32_le();
            return;
    }
}

QString RiveLoader::read_string_utf8()
{
    return QString::fromUtf8(read_raw_string());
}

QByteArray RiveLoader::read_raw_string()
{
    quint64 size = read_varuint();
    if ( stream.has_error() )
        return {};
    // The stream takes a signed length, so a larger size would turn negative in the cast.
    if ( size > quint64(std::numeric_limits<qint64>::max()) )
    {
        stream.on_overflow();
        return {};
    }
    return stream.read(qint64(size));
}

} // namespace kelvane::io::rive
