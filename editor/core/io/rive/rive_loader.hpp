#pragma once

#include <unordered_map>
#include <vector>

#include "editor/core/io/binary_stream.hpp"
#include "editor/core/io/rive/type_system.hpp"

namespace kelvane::model {
class Document;
}

namespace kelvane::io {
class ImportExport;
}

namespace kelvane::io::rive {

/// Reads the property table and the object records that follow a Rive header. Problems are
/// reported to the format and never thrown; a record that cannot be read becomes a typeless
/// object so that the positions of the others stay the same.
class RiveLoader
{
public:
    /// A var-uint longer than this cannot hold 64 bits and marks a broken file.
    static constexpr int max_varuint_bytes = 10;

    RiveLoader(BinaryInputStream& stream, ImportExport* format);
    RiveLoader(const RiveLoader&) = delete;
    RiveLoader& operator=(const RiveLoader&) = delete;

    std::unordered_map<unsigned long long, PropertyType> read_property_table();
    Object read_object();
    std::vector<Object> load_object_list();
    QVariant read_property_value(PropertyType type);
    void skip_value(PropertyType type);
    QString read_string_utf8();
    QByteArray read_raw_string();
    const std::unordered_map<unsigned long long, PropertyType>& extra_properties() const { return extra_props; }

    bool load_document(model::Document* document);

private:
    quint64 read_varuint();
    /// Consumes the rest of a record whose type or property is unknown, through the table of
    /// contents; false when a key is neither known nor listed, so its size cannot be known.
    bool skip_record(const ObjectType* type);
    void report(const QString& text, int severity);

    BinaryInputStream& stream;
    ImportExport* format;
    std::unordered_map<unsigned long long, PropertyType> extra_props;
    TypeSystem types;
};

} // namespace kelvane::io::rive
