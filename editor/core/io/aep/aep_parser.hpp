#pragma once

#include <unordered_map>

#include "editor/core/io/aep/project.hpp"
#include "editor/core/io/aep/riff.hpp"

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::io::aep {

struct PropertyContext
{
    Composition* comp = nullptr;
    Layer* layer = nullptr;
};

/**
 * Builds the project model from a chunk tree: folders, footage, solids, compositions,
 * layers and their property trees. Recoverable problems are warnings; short data throws.
 */
class AepParser
{
public:
    /// Folders and property groups nested deeper than this are refused.
    static constexpr int max_depth = 64;

    explicit AepParser(ImportExport* io) : io(io) {}

    /// The whole project in the order the parts depend on: effect definitions (extended
    /// mode), the item tree, then every composition's header and layers.
    void parse_project(const RiffChunk& root, Project& project);

    QString to_string(const RiffChunk* chunk);
    std::vector<BinaryReader> list_values(const RiffChunk* chunk);

    void parse_folder(const RiffChunk* chunk, Folder& folder, Project& project);
    FolderItem* parse_asset(quint32 id, const RiffChunk* chunk, Folder& folder, Project& project);
    void parse_composition(const RiffChunk* chunk, Composition& composition);
    std::unique_ptr<Layer> parse_layer(const RiffChunk* chunk, Composition& composition);

    void parse_property_group(const RiffChunk* chunk, PropertyGroup& group,
                              const PropertyContext& context);
    std::unique_ptr<PropertyBase> parse_property(const RiffChunk* chunk,
                                                 const PropertyContext& context);
    std::unique_ptr<Property> parse_animated_property(const RiffChunk* chunk,
                                                      const PropertyContext& context,
                                                      std::vector<PropertyValue>&& values);
    void parse_animated_property(Property* property, const RiffChunk* chunk,
                                 const PropertyContext& context, std::vector<PropertyValue> values);
    BezierData parse_bezier(const RiffChunk* chunk);
    Gradient parse_gradient(const RiffChunk* chunk);
    std::unique_ptr<PropertyBase> parse_animated_text(const RiffChunk* chunk,
                                                      const PropertyContext& context);
    QVector3D parse_orientation(const RiffChunk* chunk);
    Marker parse_marker(const RiffChunk* chunk);
    template <class T>
    std::unique_ptr<Property> parse_animated_with_values(const RiffChunk* chunk,
                                                         const PropertyContext& context,
                                                         const char* container, const char* item,
                                                         T (AepParser::*reader)(const RiffChunk*));
    std::unique_ptr<EffectInstance> parse_effect_instance(const RiffChunk* chunk,
                                                          const PropertyContext& context);
    void parse_effect_definitions(const std::vector<const RiffChunk*>& definitions,
                                  Project& project);

    std::unordered_map<quint32, const RiffChunk*> comps;
    bool extended = false;
    ImportExport* io;

private:
    void warning(const QString& text);
    double ticks(double value, const Composition* comp) const;
    int depth_ = 0;
};

} // namespace kelvane::io::aep
