#pragma once

#include <unordered_map>

#include "editor/core/io/binary_stream.hpp"
#include "editor/core/io/rive/type_system.hpp"

namespace kelvane::io::rive {

/// Writes a Rive file's header, property table and object records to a device it does not
/// own. Output depends only on the objects, never on hash or address order.
class RiveSerializer
{
public:
    explicit RiveSerializer(QIODevice* device) : stream(device) {}

    void write_header(int major, int minor, unsigned long long file_id);
    /// Keys are written in ascending order.
    void write_property_table(const std::unordered_map<unsigned long long, PropertyType>& table);
    /// Pairs follow the type's property order; invalid values and empty strings are left out.
    void write_object(const Object& object);
    void write_property_value(PropertyType type, const QVariant& value);

private:
    BinaryOutputStream stream;
};

} // namespace kelvane::io::rive
