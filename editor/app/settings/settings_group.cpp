#include "editor/app/settings/settings_group.hpp"

#include <algorithm>

#include <QColor>

#include "editor/app/log/log.hpp"

namespace kelvane::app::settings {

SettingsGroup::SettingsGroup(QString slug, utils::TranslatedString label, const QString& icon,
                             std::vector<Setting> settings)
    : slug_(std::move(slug)), label_(std::move(label)), icon_(icon), settings_(std::move(settings))
{}

SettingsGroup::SettingsGroup(std::vector<Setting> settings) : settings_(std::move(settings)) {}

SettingsGroup::~SettingsGroup() = default;

QString SettingsGroup::slug() const
{
    return slug_;
}

QString SettingsGroup::label() const
{
    return label_.translated();
}

QIcon SettingsGroup::icon() const
{
    return QIcon::fromTheme(icon_);
}

const Setting* SettingsGroup::find(const QString& slug) const
{
    for ( const auto& setting : settings_ )
        if ( setting.slug == slug )
            return &setting;
    return nullptr;
}

bool SettingsGroup::has_visible_settings() const
{
    return std::any_of(settings_.begin(), settings_.end(),
                       [](const Setting& setting) { return setting.type != Setting::Internal; });
}

QVariant SettingsGroup::get_variant(const QString& slug) const
{
    if ( const Setting* setting = find(slug) )
        return setting->get_variant(values_);
    return {};
}

QVariant SettingsGroup::get_default(const QString& slug) const
{
    if ( const Setting* setting = find(slug) )
        return setting->default_value;
    return {};
}

bool SettingsGroup::set_variant(const QString& slug, const QVariant& value)
{
    const Setting* setting = find(slug);
    if ( !setting || !setting->accepts(value) )
        return false;
    values_[slug] = value;
    // A copy: the side effect may declare further settings, which moves the declarations.
    if ( auto effect = setting->side_effects )
        effect(value);
    return true;
}

QVariant SettingsGroup::define(const QString& slug, const QVariant& default_value)
{
    if ( const Setting* setting = find(slug) )
        return setting->get_variant(values_);

    settings_.emplace_back(slug, utils::TranslatedString(), utils::TranslatedString(),
                           Setting::Internal, default_value);
    auto found = values_.find(slug);
    if ( found != values_.end() )
        return *found;
    return default_value;
}

namespace {

// The INI format hands every number, truth value and colour back as text. A value read back
// takes its kind's type again when its text is one of that type, so that a number stays a
// number and a choice finds its item after a restart; any other text is kept as it is.
QVariant typed_from_file(const Setting& setting, const QVariant& stored)
{
    if ( stored.typeId() != QMetaType::QString )
        return stored;
    QString text = stored.toString();
    bool ok = false;
    switch ( setting.type )
    {
        case Setting::Bool:
            if ( text == QLatin1String("true") )
                return true;
            if ( text == QLatin1String("false") )
                return false;
            break;
        case Setting::Int:
            if ( int number = text.toInt(&ok); ok )
                return number;
            break;
        case Setting::Float:
            if ( float number = text.toFloat(&ok); ok )
                return number;
            break;
        case Setting::Color:
            if ( QColor color = QColor::fromString(text); color.isValid() )
                return color;
            break;
        default:
            break;
    }
    return stored;
}

bool is_list(const QVariant& value)
{
    return value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList;
}

// The INI format keeps no empty list (Qt writes "@Invalid()") and reads a list of one back
// as plain text: a list setting takes the list again.
QVariant list_from_file(const QVariant& default_value, const QVariant& stored)
{
    QStringList items;
    if ( stored.typeId() == QMetaType::QString )
    {
        if ( !stored.toString().isEmpty() )
            items.push_back(stored.toString());
    }
    else if ( stored.isValid() )
    {
        return stored;
    }
    if ( default_value.typeId() == QMetaType::QStringList )
        return items;
    return QVariant(items).toList();
}

// Whether a value read from the file is one of the kind's type and within its bounds.
bool usable(const Setting& setting, const QVariant& value)
{
    switch ( setting.type )
    {
        case Setting::Bool:
            return value.typeId() == QMetaType::Bool;
        case Setting::Int:
        case Setting::Float:
        {
            if ( value.typeId() == QMetaType::QString || !setting.accepts(value) )
                return false;
            bool bounded = setting.min != -1 || setting.max != -1;
            double number = value.toDouble();
            return !bounded || (number >= setting.min && number <= setting.max);
        }
        case Setting::Color:
            return value.typeId() == QMetaType::QColor;
        default:
            return setting.accepts(value);
    }
}

} // namespace

void SettingsGroup::load(QSettings& file)
{
    QStringList undeclared = file.childKeys();
    std::sort(undeclared.begin(), undeclared.end());

    // By index, with copies: a side effect may declare further settings.
    for ( std::size_t i = 0, count = settings_.size(); i < count; ++i )
    {
        QString slug = settings_[i].slug;
        undeclared.removeAll(slug);
        const Setting& setting = settings_[i];
        QVariant stored = setting.default_value;
        if ( file.contains(slug) )
        {
            QVariant read = file.value(slug);
            stored = is_list(setting.default_value) ? list_from_file(setting.default_value, read)
                                                    : typed_from_file(setting, read);
            if ( !usable(setting, stored) )
            {
                log::Log("Settings")
                    .log(QString("Unusable value %1 for the setting %2/%3: using its default")
                             .arg(read.toString(), slug_, slug),
                         log::Warning);
                stored = setting.default_value;
            }
        }
        values_[slug] = stored;
        if ( auto effect = settings_[i].side_effects )
            effect(stored);
    }

    for ( const auto& key : undeclared )
        values_[key] = file.value(key);
}

void SettingsGroup::save(QSettings& file)
{
    for ( const auto& setting : settings_ )
    {
        QVariant value = setting.get_variant(values_);
        // An empty list is written as empty text, which reads back as the empty list.
        if ( is_list(value) && value.toList().isEmpty() )
            value = QString();
        file.setValue(setting.slug, value);
    }
}

} // namespace kelvane::app::settings
