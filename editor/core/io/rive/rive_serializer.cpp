/*
 * Encodes Rive data as bytes: a header, a table that gives a field type for each listed key, and
 * object records. Bytes go out in the order of the calls, so the caller has to write the header
 * first, then the table, then the objects. write_object picks the pairs worth storing and leaves
 * the encoding of each value to write_property_value.
 */
#include "editor/core/io/rive/rive_serializer.hpp"

#include <algorithm>

#include <QColor>

namespace kelvane::io::rive {

void RiveSerializer::write_header(int major, int minor, unsigned long long file_id)
{
    stream.write("RIVE");
    stream.write_uint_leb128(quint64(qint64(major)));
    stream.write_uint_leb128(quint64(qint64(minor)));
    stream.write_uint_leb128(file_id);
}

// VarUint and Bool share code 0, so a Bool key in the table is read back as VarUint.
static quint32 field_code(PropertyType type)
{
    switch ( type )
    {
        case PropertyType::String:
        case PropertyType::Bytes:
            return 1;
        case PropertyType::Float:
            return 2;
        case PropertyType::Color:
            return 3;
        default:
            return 0;
    }
}

void RiveSerializer::write_property_table(
    const std::unordered_map<unsigned long long, PropertyType>& table)
{
    // The map has no fixed order, and the keys and their codes go out in two passes that must
    // match.
    std::vector<std::pair<unsigned long long, PropertyType>> entries(table.begin(), table.end());
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    for ( const auto& entry : entries )
        stream.write_uint_leb128(entry.first);
    // Zero ends the key list, so it cannot itself be a key.
    stream.write_byte(0);

    quint32 word = 0;
    std::size_t index = 0;
    for ( const auto& entry : entries )
    {
        // Four codes fill the low byte of a word. VarUint, String, Float, Color give 0 + 4 + 32 +
        // 192 = 0xe4.
        word |= field_code(entry.second) << (2 * (index % 4));
        ++index;
        if ( index % 4 == 0 )
        {
            stream.write_uint32_le(word);
            word = 0;
        }
    }
    if ( index % 4 != 0 )
        stream.write_uint32_le(word);
}

void RiveSerializer::write_object(const Object& object)
{
    if ( !object.type )
        return;
    stream.write_uint_leb128(quint64(qint64(object.type->id)));
    for ( const Property* prop : object.type->properties )
    {
        auto it = object.properties.find(prop);
        if ( it == object.properties.end() || !it->second.isValid() )
            continue;
        if ( it->second.metaType().id() == QMetaType::QString && it->second.toString().isEmpty() )
            continue;
        stream.write_uint_leb128(prop->id);
        write_property_value(prop->type, it->second);
    }
    // A zero in place of a key ends the record.
    stream.write_byte(0);
}

void RiveSerializer::write_property_value(PropertyType type, const QVariant& value)
{
    switch ( type )
    {
        case PropertyType::VarUint:
            stream.write_uint_leb128(value.value<unsigned long long>());
            return;
        case PropertyType::Bool:
            stream.write_byte(value.toBool() ? 1 : 0);
            return;
        case PropertyType::String:
        case PropertyType::Bytes:
        {
            QByteArray bytes =
                type == PropertyType::String ? value.toString().toUtf8() : value.toByteArray();
            // The length counts UTF-8 bytes, not characters: "é" gives 2.
            stream.write_uint_leb128(quint64(bytes.size()));
            stream.write(bytes);
            return;
        }
        case PropertyType::Float:
            stream.write_float32_le(value.toFloat());
            return;
        case PropertyType::Color:
            stream.write_uint32_le(value.value<QColor>().rgba());
            return;
    }
}

} // namespace kelvane::io::rive
