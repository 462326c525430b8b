#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "editor/core/io/base.hpp"
#include "editor/core/io/mime/mime_serializer.hpp"

namespace kelvane::io {

namespace detail {

/// Higher priority first.
bool compare_ie_ptr(const ImportExport* a, const ImportExport* b);
bool compare_ie_unique_ptr(const std::unique_ptr<ImportExport>& a,
                           const std::unique_ptr<ImportExport>& b);

} // namespace detail

/**
 * The process-wide owner of every file format and clipboard serializer, and the lookups
 * by file name, extension and slug. Registration happens on one thread.
 */
class IoRegistry
{
public:
    static IoRegistry& instance();

    IoRegistry(const IoRegistry&) = delete;
    IoRegistry& operator=(const IoRegistry&) = delete;
    ~IoRegistry();

    ImportExport* register_object(std::unique_ptr<ImportExport> format);
    void register_serializer(std::unique_ptr<mime::MimeSerializer> serializer);
    void unregister(ImportExport* format);

    const std::vector<ImportExport*>& importers() const { return importers_; }
    const std::vector<ImportExport*>& exporters() const { return exporters_; }
    const std::vector<mime::MimeSerializer*>& serializers() const { return serializer_ptrs_; }
    /// Every registered format, highest priority first.
    std::vector<ImportExport*> formats() const;

    ImportExport* from_filename(const QString& filename, ImportExport::Direction direction) const;
    ImportExport* from_extension(const QString& extension, ImportExport::Direction direction) const;
    ImportExport* from_slug(const QString& slug) const;
    mime::MimeSerializer* serializer_from_slug(const QString& slug) const;

private:
    IoRegistry() = default;

    std::vector<std::unique_ptr<ImportExport>> object_list_;
    std::vector<ImportExport*> importers_;
    std::vector<ImportExport*> exporters_;
    std::vector<std::unique_ptr<mime::MimeSerializer>> serializers_;
    std::vector<mime::MimeSerializer*> serializer_ptrs_;
};

/**
 * Creates one T and registers it when constructed; built-in formats and serializers keep
 * one as their static member autoreg.
 */
template <class T>
class Autoreg
{
public:
    Autoreg()
    {
        if constexpr ( std::is_base_of_v<mime::MimeSerializer, T> )
        {
            auto object = std::make_unique<T>();
            registered = object.get();
            IoRegistry::instance().register_serializer(std::move(object));
        }
        else
        {
            registered =
                static_cast<T*>(IoRegistry::instance().register_object(std::make_unique<T>()));
        }
    }

    /// The registered instance, owned by the registry.
    T* registered = nullptr;
};

} // namespace kelvane::io
