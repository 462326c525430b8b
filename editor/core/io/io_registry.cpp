#include "editor/core/io/io_registry.hpp"

#include <algorithm>

namespace kelvane::io {

bool detail::compare_ie_ptr(const ImportExport* a, const ImportExport* b)
{
    return a->priority() > b->priority();
}

bool detail::compare_ie_unique_ptr(const std::unique_ptr<ImportExport>& a,
                                   const std::unique_ptr<ImportExport>& b)
{
    return compare_ie_ptr(a.get(), b.get());
}

IoRegistry& IoRegistry::instance()
{
    static IoRegistry registry;
    return registry;
}

IoRegistry::~IoRegistry()
{
    // Serializers first, in registration order, then the formats in list order.
    for ( auto& serializer : serializers_ )
        serializer.reset();
    for ( auto& format : object_list_ )
        format.reset();
}

ImportExport* IoRegistry::register_object(std::unique_ptr<ImportExport> format)
{
    if ( !format )
        return nullptr;
    ImportExport* raw = format.get();
    // Upper bound: a new format goes after every format of greater or equal priority.
    auto owned_at = std::upper_bound(object_list_.begin(), object_list_.end(), format,
                                     detail::compare_ie_unique_ptr);
    object_list_.insert(owned_at, std::move(format));
    if ( raw->can_save() )
        exporters_.insert(
            std::upper_bound(exporters_.begin(), exporters_.end(), raw, detail::compare_ie_ptr),
            raw);
    if ( raw->can_open() )
        importers_.insert(
            std::upper_bound(importers_.begin(), importers_.end(), raw, detail::compare_ie_ptr),
            raw);
    return raw;
}

void IoRegistry::register_serializer(std::unique_ptr<mime::MimeSerializer> serializer)
{
    if ( !serializer )
        return;
    serializer_ptrs_.push_back(serializer.get());
    serializers_.push_back(std::move(serializer));
}

void IoRegistry::unregister(ImportExport* format)
{
    auto it = std::find_if(object_list_.begin(), object_list_.end(),
                           [format](const auto& owned) { return owned.get() == format; });
    if ( it == object_list_.end() )
        return;
    object_list_.erase(it);
    std::erase(importers_, format);
    std::erase(exporters_, format);
}

std::vector<ImportExport*> IoRegistry::formats() const
{
    std::vector<ImportExport*> result;
    for ( const auto& format : object_list_ )
        result.push_back(format.get());
    return result;
}

ImportExport* IoRegistry::from_extension(const QString& extension,
                                         ImportExport::Direction direction) const
{
    // The list is in priority order, equals in registration order: the first format that
    // takes the extension is the best one, and the formats after it are never asked (some
    // learn their extensions from image plugins that take time to load).
    for ( const auto& format : object_list_ )
        if ( format->can_handle_extension(extension, direction) )
            return format.get();
    return nullptr;
}

ImportExport* IoRegistry::from_filename(const QString& filename,
                                        ImportExport::Direction direction) const
{
    for ( const QString& suffix : ImportExport::suffixes(filename) )
        if ( ImportExport* format = from_extension(suffix, direction) )
            return format;
    return nullptr;
}

ImportExport* IoRegistry::from_slug(const QString& slug) const
{
    for ( const auto& format : object_list_ )
        if ( format->slug() == slug )
            return format.get();
    return nullptr;
}

mime::MimeSerializer* IoRegistry::serializer_from_slug(const QString& slug) const
{
    for ( auto serializer : serializer_ptrs_ )
        if ( serializer->slug() == slug )
            return serializer;
    return nullptr;
}

} // namespace kelvane::io
