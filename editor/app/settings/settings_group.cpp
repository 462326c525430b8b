#include "editor/app/settings/settings_group.hpp"

#include <algorithm>

#include <QColor>

namespace kelvane::app::settings {

SettingsGroup::SettingsGroup(QString slug, utils::TranslatedString label, const QString& icon,
                             std::vector<Setting> settings)
    : slug_(std::move(slug)), label_(std::move(label)), icon_(icon), settings_(std::move(settings))
{
}

SettingsGroup::SettingsGroup(std::vector<Setting> settings)
    : settings_(std::move(settings))
{
}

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
        QVariant stored = typed_from_file(settings_[i], file.value(slug, settings_[i].default_value));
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
        file.setValue(setting.slug, setting.get_variant(values_));
}

} // namespace kelvane::app::settings
