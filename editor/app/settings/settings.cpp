#include "editor/app/settings/settings.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMap>

#include "editor/app/log/log.hpp"
#include "editor/app/settings/settings_group.hpp"

namespace kelvane::app::settings {

SettingsFileProvider::~SettingsFileProvider() = default;

class Settings::Private
{
public:
    Groups groups;
    /// Slug to the position of the first group registered with it.
    QHash<QString, int> group_index;
    /// The settings file could not be read: what it holds is not written over.
    bool file_unread = false;
    /// What the settings file held when this run loaded it.
    QMap<QString, QVariant> loaded;
};

Settings::Settings() : d(std::make_unique<Private>()) {}

Settings::~Settings()
{
    // First registered, first destroyed.
    for ( auto& group : d->groups )
        group.reset();
}

Settings& Settings::instance()
{
    static Settings singleton;
    return singleton;
}

void Settings::add_group(std::unique_ptr<CustomSettingsGroupBase> group)
{
    if ( !group )
        return;
    QString slug = group->slug();
    if ( !d->group_index.contains(slug) )
        d->group_index[slug] = int(d->groups.size());
    d->groups.push_back(std::move(group));
}

void Settings::add_group(QString slug, utils::TranslatedString label, const QString& icon,
                         std::vector<Setting> settings)
{
    add_group(std::make_unique<SettingsGroup>(std::move(slug), std::move(label), icon,
                                              std::move(settings)));
}

CustomSettingsGroupBase* Settings::find(const QString& slug) const
{
    auto found = d->group_index.constFind(slug);
    if ( found == d->group_index.constEnd() )
        return nullptr;
    return d->groups[*found].get();
}

QVariant Settings::get_value(const QString& group, const QString& key) const
{
    if ( auto* found = find(group) )
        return found->get_variant(key);
    return {};
}

QVariant Settings::get_default(const QString& group, const QString& key) const
{
    if ( auto* found = find(group) )
        return found->get_default(key);
    return {};
}

bool Settings::set_value(const QString& group, const QString& key, const QVariant& value)
{
    if ( auto* found = find(group) )
        return found->set_variant(key, value);
    return false;
}

QVariant Settings::define(const QString& group, const QString& key, const QVariant& default_value)
{
    if ( auto* found = find(group) )
        return found->define(key, default_value);
    return default_value;
}

namespace {

// Loading and saving walk the groups by index over the count at the start: loading a group may
// register others (which then keep their defaults until the next load).
template <class Step>
void in_each_group(const Settings::Groups& groups, QSettings& file, Step step)
{
    for ( std::size_t i = 0, count = groups.size(); i < count; ++i )
    {
        auto* group = groups[i].get();
        file.beginGroup(group->slug());
        step(group);
        file.endGroup();
    }
}

} // namespace

namespace {

const SettingsFileProvider* running_provider()
{
    return dynamic_cast<const SettingsFileProvider*>(QCoreApplication::instance());
}

} // namespace

namespace {

/// A name beside `filename` that no file has yet.
QString free_name_beside(const QString& filename, const QString& suffix)
{
    QString name = filename + suffix;
    for ( int n = 2; QFile::exists(name); ++n )
        name = filename + suffix + QLatin1Char('.') + QString::number(n);
    return name;
}

void warn(const QString& message)
{
    log::Log("Settings").log(message, log::Warning);
}

/**
 * Keeps what a settings file held that the run cannot read; false when the file must not be
 * written over. Lines of a broken file that do not read would go with the next save: the
 * file is copied aside first.
 */
bool keep_unread(const QSettings& file)
{
    const QString name = file.fileName();
    if ( file.status() == QSettings::AccessError )
    {
        warn(QString("Could not read the settings file %1: the settings start from their "
                     "defaults and are not saved over it")
                 .arg(name));
        return false;
    }
    if ( file.status() != QSettings::FormatError )
        return true;
    const QString copy = free_name_beside(name, QStringLiteral(".broken"));
    if ( !QFile::copy(name, copy) )
    {
        warn(QString("The settings file %1 is broken and could not be copied aside: the "
                     "settings are not saved over it")
                 .arg(name));
        return false;
    }
    warn(QString("The settings file %1 is broken: what could be read is used, and the "
                 "file as it was is kept as %2")
             .arg(name, copy));
    return true;
}

using FileValues = QMap<QString, QVariant>;

/// Every key the settings hold, with its value.
FileValues values_of(const QSettings& file)
{
    FileValues values;
    for ( const QString& key : file.allKeys() )
        values.insert(key, file.value(key));
    return values;
}

/// Every key of the file as it is on disk now, with its value as read from there.
FileValues values_on_disk(const SettingsFileProvider& provider)
{
    QSettings file = provider.qsettings();
    file.sync();
    return values_of(file);
}

/**
 * Another run of the editor may have saved the file since this one loaded it: a value that
 * run changed and this one wrote back as it found it is put back, so that the last run to
 * exit does not undo what the user set in the other one. A value changed in both keeps this
 * run's.
 */
void keep_changes_made_elsewhere(QSettings& file, const FileValues& loaded,
                                 const FileValues& before, const FileValues& written)
{
    QStringList keys = loaded.keys() + before.keys();
    keys.removeDuplicates();
    bool restored = false;
    for ( const QString& key : keys )
    {
        // A missing key reads as an invalid value.
        const QVariant elsewhere = before.value(key);
        const QVariant found = loaded.value(key);
        if ( elsewhere == found || written.value(key) != found )
            continue;
        if ( elsewhere.isValid() )
            file.setValue(key, elsewhere);
        else
            file.remove(key);
        restored = true;
    }
    if ( restored )
        file.sync();
}

} // namespace

void Settings::load()
{
    if ( auto* provider = running_provider() )
    {
        QSettings file = provider->qsettings();
        d->file_unread = !keep_unread(file);
        d->loaded = d->file_unread ? FileValues{} : values_of(file);
        load(file);
    }
}

void Settings::save()
{
    if ( auto* provider = running_provider() )
    {
        if ( d->file_unread )
            return;
        const FileValues before = values_on_disk(*provider);
        QSettings file = provider->qsettings();
        save(file);
        // Synced, the settings hold what the file does.
        file.sync();
        keep_changes_made_elsewhere(file, d->loaded, before, values_of(file));
        d->loaded = values_of(file);
    }
}

void Settings::load(QSettings& file)
{
    in_each_group(d->groups, file, [&file](CustomSettingsGroupBase* group) { group->load(file); });
}

void Settings::save(QSettings& file)
{
    in_each_group(d->groups, file, [&file](CustomSettingsGroupBase* group) { group->save(file); });
}

Settings::Groups::const_iterator Settings::begin() const
{
    return d->groups.cbegin();
}

Settings::Groups::const_iterator Settings::end() const
{
    return d->groups.cend();
}

} // namespace kelvane::app::settings
