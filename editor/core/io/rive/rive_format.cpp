/*
 * Opens, saves and dumps binary Rive data, handing the records themselves to RiveLoader and
 * RiveExporter. Opening and dumping both start with read_header, which leaves the stream just past
 * the header, where the loader goes on reading. Opening reports problems through the format's
 * error call, while a dump with a bad header quietly yields a null document. Saving goes through a
 * memory buffer that reaches the device in one step.
 */
#include "editor/core/io/rive/rive_format.hpp"

#include <QBuffer>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>

#include "editor/core/io/base.hpp"
#include "editor/core/io/rive/rive_exporter.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/io/rive/rive_loader.hpp"

namespace kelvane::io::rive {

namespace {

// valid stays false until every check has passed, so callers test it before using the numbers.
// After a version mismatch the numbers are filled in but valid is still false.
struct Header
{
    bool valid = false;
    quint64 major = 0;
    quint64 minor = 0;
    quint64 file_id = 0;
};

/// Reads the magic and the three header numbers; reports only when format is set.
Header read_header(BinaryInputStream& stream, ImportExport* format)
{
    Header header;
    // Tested before the magic, which empty data would also fail, so that an empty file gets its
    // own message.
    if ( stream.size() == 0 )
    {
        if ( format )
            format->error(RiveFormat::tr("The file is empty"));
        return header;
    }
    if ( stream.read(4) != "RIVE" )
    {
        if ( format )
            format->error(RiveFormat::tr("Unsupported format"));
        return header;
    }
    header.major = stream.read_uint_leb128();
    header.minor = stream.read_uint_leb128();
    header.file_id = stream.read_uint_leb128();
    // One test covers all three numbers. It comes before the version check so that a header cut
    // short is reported as unreadable and not as a wrong version.
    if ( stream.has_error() )
    {
        if ( format )
            format->error(RiveFormat::tr("Could not read header"));
        return header;
    }
    // Only the major number decides: 7.0 and 7.4 both pass, 6.0 is refused.
    if ( header.major != RiveFormat::supported_major )
    {
        if ( format )
            format->error(
                RiveFormat::tr(
                    "Loading unsupported rive file version %1.%2, the only supported version is %3")
                    .arg(header.major)
                    .arg(header.minor)
                    .arg(RiveFormat::supported_major));
        return header;
    }
    header.valid = true;
    return header;
}

// JSON has no type for colours or raw bytes, so these become text: the colour's name and Base64.
QJsonValue dump_value(const QVariant& value)
{
    switch ( value.metaType().id() )
    {
        case QMetaType::QColor:
            return value.value<QColor>().name();
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            return int(value.toULongLong());
        case QMetaType::QByteArray:
            return QString::fromLatin1(value.toByteArray().toBase64());
        default:
            return QJsonValue::fromVariant(value);
    }
}

} // namespace

bool RiveFormat::on_open(QIODevice& file, const QString&, model::Document* document,
                         const QVariantMap&)
{
    // Exceptions from reading end here as an error message and a false result, so none reaches the
    // caller. A bad header needs no message of its own, as read_header has already given one.
    try
    {
        BinaryInputStream stream(&file);
        if ( !read_header(stream, this).valid )
            return false;
        RiveLoader loader(stream, this);
        return loader.load_document(document);
    }
    catch ( const std::exception& e )
    {
        error(tr("Could not load file: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    catch ( ... )
    {
        error(tr("Could not load file"));
        return false;
    }
}

bool RiveFormat::on_save(QIODevice& file, const QString&, model::Composition* composition,
                         const QVariantMap&)
{
    // Built in memory first so a device that takes only part of it is a failed save.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RiveExporter exporter(&buffer, this);
    // The composition only leads to its document: all compositions are written, not just this one.
    exporter.write_document(composition->document());
    return write_all(file, buffer.data());
}

QJsonDocument RiveFormat::to_json(const QByteArray& data)
{
    BinaryInputStream stream(data);
    // The null format keeps header problems silent; the loader below still gets this format.
    Header header = read_header(stream, nullptr);
    if ( !header.valid )
        return {};

    RiveLoader loader(stream, this);
    std::vector<Object> objects = loader.load_object_list();

    QJsonArray brief, detail;
    int counter = 0;
    bool numbering = false;
    for ( const Object& object : objects )
    {
        if ( !object.type )
        {
            brief.push_back(QStringLiteral("Invalid"));
            detail.push_back(QStringLiteral("Invalid"));
            continue;
        }
        // Component ids count from the artboard, so the count restarts at each one. Backboard,
        // Artboard, Shape, Artboard come out as no id, 0, 1, 0.
        if ( object.type->id == TypeId::Artboard )
        {
            counter = 0;
            numbering = true;
        }

        QJsonArray classes;
        for ( const ObjectDefinition* def : object.type->definitions )
            classes.push_back(QJsonObject{{"id", int(def->type_id)}, {"name", def->name}});

        QJsonArray props;
        QJsonObject brief_props;
        for ( const Property* prop : object.type->properties )
        {
            QJsonValue value = QJsonValue::Null;
            auto it = object.properties.find(prop);
            // A property that is unset or holds an invalid value stays null in the detail list and
            // is absent from the brief one.
            if ( it != object.properties.end() && it->second.isValid() )
            {
                value = dump_value(it->second);
                brief_props[prop->name] = value;
            }
            props.push_back(QJsonObject{
                {"id", int(prop->id)},
                {"name", prop->name},
                {"type", property_type_to_string(prop->type)},
                {"value", value},
            });
        }

        QJsonObject detail_object{{"class", classes}, {"properties", props}};
        QJsonObject brief_object{{object.type->name(), brief_props}};
        if ( numbering )
        {
            brief_object["-id"] = counter;
            detail_object["object_id"] = counter;
            ++counter;
        }
        detail.push_back(detail_object);
        brief.push_back(brief_object);
    }

    QJsonArray toc;
    for ( const auto& entry : loader.extra_properties() )
        toc.push_back(
            QJsonObject{{"id", int(entry.first)}, {"type", property_type_to_string(entry.second)}});

    // read_header lets only supported_major through, so the constant equals the major number in
    // the file.
    QJsonObject head{
        {"version", QJsonArray{supported_major, int(header.minor)}},
        {"file_id", int(header.file_id)},
        {"toc", toc},
    };
    // A dump that ends early says so, and where: the rest of the file is not in it.
    if ( loader.stopped().offset >= 0 )
        head["stopped"] = QJsonObject{{"offset", double(loader.stopped().offset)},
                                      {"unread", double(loader.stopped().unread)}};
    return QJsonDocument(QJsonObject{{"header", head}, {"brief", brief}, {"detail", detail}});
}

QByteArray RiveFormat::to_json_data(const QByteArray& data)
{
    return to_json(data).toJson(QJsonDocument::Indented);
}

} // namespace kelvane::io::rive
