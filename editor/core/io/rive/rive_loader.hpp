#pragma once

#include <set>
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
    const std::unordered_map<unsigned long long, PropertyType>& extra_properties() const
    {
        return extra_props;
    }

    /// Where reading stopped before the end of the data; offset -1 when it did not.
    struct Stop
    {
        qint64 offset = -1;
        qint64 unread = 0;
    };
    const Stop& stopped() const { return stop_; }

    bool load_document(model::Document* document);

private:
    quint64 read_varuint();
    /// The field type of a key that the record's own type does not define: from the table of
    /// contents, else from any known type. False when the key is known nowhere.
    bool foreign_key_type(quint64 key, PropertyType& type) const;
    /// Ends the object list at the record that starts at offset, saying how much is left.
    Object stop_at(qint64 offset);
    void report(const QString& text, int severity);
    /// Reports a skipped key once per type and key, however many records carry it.
    void report_skip(qint32 type_key, const QString& type_name, quint64 key, bool listed);

    BinaryInputStream& stream;
    ImportExport* format;
    std::unordered_map<unsigned long long, PropertyType> extra_props;
    TypeSystem types;
    Stop stop_;
    std::set<qint32> unknown_types_;
    std::set<std::pair<qint32, quint64>> skipped_keys_;
};

} // namespace kelvane::io::rive
