#include "editor/core/io/base.hpp"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/object_list_property.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/sub_object_property.hpp"

namespace kelvane::io {

model::ObjectListPropertyBase* asset_list(model::Document* document, const QString& asset_key)
{
    if ( !document )
        return nullptr;
    auto sub = dynamic_cast<model::SubObjectPropertyBase*>(document->assets()->get_property(asset_key));
    if ( !sub )
        return nullptr;
    return dynamic_cast<model::ObjectListPropertyBase*>(sub->sub_object()->get_property(QStringLiteral("values")));
}

model::ObjectListPropertyBase* composition_list(model::Document* document)
{
    return asset_list(document, QStringLiteral("compositions"));
}

model::Composition* first_composition(model::Document* document)
{
    auto list = composition_list(document);
    if ( !list )
        return nullptr;
    for ( const QVariant& item : list->value().toList() )
        if ( auto comp = qobject_cast<model::Composition*>(item.value<model::Object*>()) )
            return comp;
    return nullptr;
}

bool write_all(QIODevice& device, const QByteArray& data)
{
    qint64 done = 0;
    while ( done < data.size() )
    {
        qint64 written = device.write(data.constData() + done, data.size() - done);
        if ( written <= 0 )
            return false;
        done += written;
    }
    return true;
}

bool save_file(ImportExport* format, const QString& filename, model::Composition* composition,
               const QVariantMap& settings)
{
    if ( !format || !composition )
        return false;
    // The file's own errors reach whoever listens to the format, as the format's do.
    QSaveFile file(filename);
    if ( !file.open(QIODevice::WriteOnly) )
    {
        format->error(file.errorString());
        return false;
    }
    if ( !format->save(file, filename, composition, settings) )
    {
        file.cancelWriting();
        return false;
    }
    if ( !file.commit() )
    {
        format->error(file.errorString());
        return false;
    }
    return true;
}

QString ImportExport::complete_suffix(const QString& filename)
{
    return QFileInfo(filename).completeSuffix();
}

QStringList ImportExport::suffixes(const QString& filename)
{
    QStringList result;
    QString suffix = complete_suffix(filename);
    while ( !suffix.isEmpty() )
    {
        result.push_back(suffix);
        int dot = suffix.indexOf('.');
        if ( dot == -1 )
            break;
        suffix = suffix.mid(dot + 1);
    }
    return result;
}

bool ImportExport::on_open(QIODevice&, const QString&, model::Document*, const QVariantMap&)
{
    return false;
}

bool ImportExport::on_save(QIODevice&, const QString&, model::Composition*, const QVariantMap&)
{
    return false;
}

bool ImportExport::open(QIODevice& file, const QString& filename, model::Document* document, const QVariantMap& settings)
{
    if ( !file.isOpen() && auto_open() && !file.open(QIODevice::ReadOnly) )
        return false;
    bool result = on_open(file, filename, document, settings);
    emit completed(result);
    return result;
}

bool ImportExport::save(QIODevice& file, const QString& filename, model::Composition* composition, const QVariantMap& settings)
{
    if ( !file.isOpen() && auto_open() && !file.open(QIODevice::WriteOnly) )
        return false;
    bool result = on_save(file, filename, composition, settings);
    emit completed(result);
    return result;
}

bool ImportExport::save(QIODevice& file, const QString& filename, model::Document* document, const QVariantMap& settings)
{
    model::Composition* comp = first_composition(document);
    if ( !comp )
        return false;
    return save(file, filename, comp, settings);
}

QVariantMap ImportExport::complete_settings(const QVariantMap& values, const app::settings::SettingsGroup* group)
{
    QVariantMap completed = values;
    if ( group )
        for ( const auto& setting : group->settings() )
            completed[setting.slug] = setting.get_variant(completed);
    return completed;
}

QByteArray ImportExport::save(model::Composition* comp, const QVariantMap& setting_values, const QString& filename)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QVariantMap values = complete_settings(setting_values, save_settings(comp).get());
    if ( !save(buffer, filename, comp, values) )
        return {};
    return data;
}

bool ImportExport::load(model::Document* document, const QByteArray& data, const QVariantMap& setting_values, const QString& filename)
{
    if ( !document )
        return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QVariantMap values = complete_settings(setting_values, open_settings().get());
    return open(buffer, filename, document, values);
}

bool ImportExport::can_handle(Direction direction) const
{
    if ( direction == Import )
        return can_open();
    if ( direction == Export )
        return can_save();
    return false;
}

bool ImportExport::can_handle_extension(const QString& extension, Direction direction) const
{
    return can_handle(direction) && extensions().contains(extension, Qt::CaseSensitive);
}

bool ImportExport::can_handle_filename(const QString& filename, Direction direction) const
{
    for ( const QString& suffix : suffixes(filename) )
        if ( can_handle_extension(suffix, direction) )
            return true;
    return false;
}

QString ImportExport::name_filter() const
{
    QString patterns;
    for ( const QString& ext : extensions() )
        patterns += QStringLiteral("*.") + ext + QLatin1Char(' ');
    patterns.chop(1);
    if ( patterns.isEmpty() )
        return {};
    return tr("%1 (%2)").arg(name(), patterns);
}

} // namespace kelvane::io
