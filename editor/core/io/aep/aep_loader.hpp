#pragma once

#include <unordered_map>
#include <vector>

#include <QDir>
#include <QPointF>

#include "editor/core/io/aep/project.hpp"

namespace kelvane::model {
class Bitmap;
class Composition;
class Document;
class Group;
class Layer;
class NamedColor;
} // namespace kelvane::model

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::io::aep {

/// Turns a parsed project into the document: compositions, layers, assets, parents,
/// masks and transforms; shape layer contents go through the shape factory.
class AepLoader
{
public:
    struct ColorInfo
    {
        model::NamedColor* asset = nullptr;
        const Solid* solid = nullptr;
    };

    struct PendingParent
    {
        model::Layer* layer = nullptr;
        quint32 parent_id = 0;
    };

    struct CompData
    {
        model::Composition* composition = nullptr;
        std::unordered_map<quint32, model::Layer*> layers;
        std::vector<PendingParent> pending_parents;
    };

    AepLoader(model::Document* document, const Project& project, QDir asset_path, ImportExport* io)
        : document(document), project(project), asset_path(std::move(asset_path)), io(io)
    {}

    void load_project();

    /// The footage file for a path recorded on another machine: the file of the same name
    /// next to the project, or nothing; a share or a URL is never followed.
    static QString resolve_footage(const QString& recorded, const QDir& asset_path);

private:
    model::Composition* get_comp(quint32 id);
    void load_asset(const FolderItem* item);
    void load_comp(const Composition& composition);
    void load_layer(const Layer& layer, CompData& data);
    void shape_layer(model::Layer* target, const Layer& layer);
    void asset_layer(model::Layer* target, const Layer& layer);
    void load_masks(model::Layer* target, const Layer& layer);
    /// The mask atoms of parade that shape the layer, in order: a mask of mode None does not.
    static std::vector<const PropertyBase*> drawn_masks(const PropertyBase& parade);
    std::unique_ptr<model::Group> load_mask(const PropertyBase& mask);
    void warning(const QString& text);

    model::Document* document;
    const Project& project;
    QDir asset_path;
    ImportExport* io;
    std::unordered_map<quint32, ColorInfo> colors;
    std::unordered_map<quint32, model::Composition*> comps;
    std::unordered_map<quint32, model::Bitmap*> bitmaps;
    std::unordered_map<quint32, QPointF> asset_size;
};

/// The Info message for a match name that a converter does not know.
void unknown_mn(ImportExport* io, const QString& object_match_name,
                const QString& property_match_name);

} // namespace kelvane::io::aep
