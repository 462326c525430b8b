/*
 * Holds a project in memory as plain data: a tree of folder items, the compositions with their
 * layers, and a property tree for each layer. Property classes share PropertyBase, whose defaults
 * describe a property without children, so code can look up and iterate without knowing the class,
 * and uses class_type before casting down. Values of differing types travel in PropertyValue.
 * Trees own their children through unique_ptr, which also makes groups, layers and folders movable
 * but not copyable.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include <QColor>
#include <QFileInfo>
#include <QPointF>
#include <QString>
#include <QVector3D>

#include "editor/core/io/aep/gradient_data.hpp"

namespace kelvane::io::aep {

struct BezierData
{
    bool closed = false;
    QPointF minimum;
    QPointF maximum;
    std::vector<QPointF> points;
};

struct Marker
{
    double duration = 0;
    int label_color = 0;
    bool flag_bit1 = false;
    QString name;
};

struct TextStyleRun
{
    int font_index = 0;
    double size = 0;
    bool flag_2 = false;
    bool flag_3 = false;
    int int_12 = 0;
    int int_13 = 0;
    QColor color_53;
    QColor color_54;
    bool flag_57 = false;
    bool flag_58 = false;
    double number_63 = 0;
    int length = 0;
};

struct TextDocument
{
    struct IndexRun
    {
        int value = 0;
        int length = 0;
    };
    QString text;
    std::vector<IndexRun> index_runs;
    std::vector<TextStyleRun> style_runs;
};

struct LayerSelection
{
    quint32 tdpi_value = 0;
    qint32 tdps_value = 0;
};

class PropertyValue
    : public std::variant<std::nullptr_t, QPointF, QVector3D, QColor, double, Gradient, BezierData,
                          Marker, TextDocument, LayerSelection>
{
public:
    // The enumerators number the variant's alternatives, and magnitude switches on index() by
    // these names. A type added, removed or moved in the list above needs the same change here, or
    // values are read as the wrong type.
    enum Index
    {
        None = 0,
        Vector2D = 1,
        Vector3D = 2,
        Color = 3,
        Number = 4,
        Gradient = 5,
        BezierData = 6,
        Marker = 7,
        TextDocument = 8,
        LayerSelection = 9,
    };

    using variant::variant;
    // Starts out as None, so a value that was never set answers true to empty().
    PropertyValue() : variant(nullptr) {}

    // Tells only whether a value was set: a Number of 0 is not empty.
    bool empty() const { return index() == None; }
    double magnitude() const;
};

struct Keyframe
{
    PropertyValue value;
    double time = 0;
    std::vector<double> in_influence;
    std::vector<double> in_speed;
    std::vector<double> out_influence;
    std::vector<double> out_speed;
    QPointF in_tangent;
    QPointF out_tangent;
    int transition_type = 1;
    int tangent_mode = 0;
    bool flag_bit5 = false;
    int transition_type_2 = 0;
};

enum class ValueKind
{
    Color = 0,
    Custom = 1,
    Position = 2,
    Numeric = 3,
    LayerSelection = 4,
    SideValue = 5,
    ColorWord = 6,
};

// Declared ahead because the two types need each other: PropertyBase hands out pointers to pairs,
// and a pair owns a PropertyBase.
struct PropertyPair;

class PropertyBase
{
public:
    enum Type
    {
        PropertyBaseType = 0,
        PropertyGroup = 1,
        Property = 2,
        TextProperty = 3,
        EffectInstance = 4,
        Mask = 5,
    };

    // Pairs delete their property through a PropertyBase pointer, so the destructor has to be
    // virtual.
    virtual ~PropertyBase() = default;
    virtual Type class_type() const { return PropertyBaseType; }
    virtual const PropertyPair* get_pair(const QString&) const { return nullptr; }
    // Equal null pointers make a loop over a property without children run zero times.
    virtual const PropertyPair* begin() const { return nullptr; }
    virtual const PropertyPair* end() const { return nullptr; }

    /// The child of that match name, or the shared empty property.
    const PropertyBase& operator[](const QString& match_name) const;
};

// Owns its property, and may be without one; whoever goes through the pairs has to test the value
// before using it, whereas operator[] already does so.
struct PropertyPair
{
    QString match_name;
    std::unique_ptr<PropertyBase> value;
};

class PropertyGroup : public PropertyBase
{
public:
    Type class_type() const override { return PropertyBase::PropertyGroup; }
    // Pointers from here and from begin and end point into the vector and are invalid once a pair
    // is added or removed.
    const PropertyPair* get_pair(const QString& match_name) const override;
    const PropertyPair* begin() const override { return properties.data(); }
    const PropertyPair* end() const override { return properties.data() + properties.size(); }

    bool visible = true;
    QString name;
    // A vector rather than a map: the pairs keep the order in which they were added, and a match
    // name may occur more than once, as with several shapes in one group.
    std::vector<PropertyPair> properties;
};

// Lookup by name is forwarded to the inner group, but begin and end are not, so the children are
// iterated through properties.
class Mask : public PropertyBase
{
public:
    Type class_type() const override { return PropertyBase::Mask; }
    const PropertyPair* get_pair(const QString& match_name) const override
    {
        return properties.get_pair(match_name);
    }

    bool inverted = false;
    bool locked = false;
    int mode = 1;
    // The namespace is spelled out because within this class the plain name means the enumerator
    // inherited from PropertyBase, which hides the class. The members of TextProperty and
    // EffectInstance need it for the same reason.
    aep::PropertyGroup properties;
};

// A leaf of the tree, with either a fixed value or keyframes. The import checks take it as
// keyframed only if animated is set and the list is not empty.
class Property : public PropertyBase
{
public:
    Type class_type() const override { return PropertyBase::Property; }

    bool split = false;
    bool animated = false;
    bool component = false;
    int components = 0;
    PropertyValue value;
    std::vector<Keyframe> keyframes;
    ValueKind kind = ValueKind::Numeric;
    // Absent and blank are distinct states here, though has_expression treats both as no
    // expression.
    std::optional<QString> expression;
};

// Wraps a Property instead of deriving from it, so code that tests for the Property class type
// passes it by; the inner one is reached by casting to this class.
class TextProperty : public PropertyBase
{
public:
    Type class_type() const override { return PropertyBase::TextProperty; }

    std::vector<QString> fonts;
    aep::Property documents;
};

// The parameters are a member, not children: lookup by name and iteration on the effect itself
// find nothing.
class EffectInstance : public PropertyBase
{
public:
    Type class_type() const override { return PropertyBase::EffectInstance; }

    QString name;
    aep::PropertyGroup parameters;
};

struct EffectParameter
{
    QString match_name;
    QString name;
    quint32 type = 15;
    PropertyValue first_value;
    PropertyValue second_value;
};

struct EffectDefinition
{
    QString match_name;
    QString name;
    // These pointers own nothing. Elements of a std::map keep their addresses when others are
    // inserted, so pointers to entries of the map below outlast its growth, but not the removal of
    // the entry.
    std::vector<const EffectParameter*> parameter_order;
    std::map<QString, EffectParameter> parameters;
};

class FolderItem
{
public:
    enum Type
    {
        Composition = 0,
        Folder = 1,
        Asset = 2,
        Solid = 3,
    };

    virtual ~FolderItem() = default;
    // The type tells which class to cast to. Its enumerators share names with the classes below,
    // hence the qualified names in the overrides.
    virtual Type type() const = 0;

    quint32 id = 0;
    QString name;
    int label_color = 0;
};

class Folder : public FolderItem
{
public:
    Type type() const override { return FolderItem::Folder; }
    std::vector<std::unique_ptr<FolderItem>> items;
};

// Leaves type undefined and so cannot be created itself; the value FolderItem::Asset is reported
// by FileAsset.
class Asset : public FolderItem
{
public:
    int width = 0;
    int height = 0;
};

class Solid : public Asset
{
public:
    Type type() const override { return FolderItem::Solid; }
    QColor color;
};

class FileAsset : public Asset
{
public:
    Type type() const override { return FolderItem::Asset; }
    QFileInfo path;
};

struct Layer
{
    quint32 id = 0;
    int ldta_short_4 = 1;
    double start_time = 0;
    double time_stretch = 1;
    double in_time = 0;
    double out_time = 0;
    bool guide = false;
    bool flag_bit22 = false;
    bool auto_orient = false;
    bool flag_bit9 = false;
    bool flag_bit10 = false;
    bool flag_bit11 = false;
    bool null_layer = false;
    bool flag_bit0 = true;
    bool flag_bit2 = false;
    bool flag_bit3 = false;
    bool flag_bit5 = false;
    bool flag_bit6 = false;
    bool flag_bit7 = false;
    quint32 source_id = 0;
    int label_color = 0;
    QString name;
    // tell_layer_left_out reads 3 as text unless null_layer is set.
    int layer_type = 4;
    quint32 parent_id = 0;
    // 0 means that the layer has no track matte.
    int matte_mode = 0;
    quint32 matte_id = 0;
    aep::PropertyGroup properties;
};

class Composition : public FolderItem
{
public:
    Type type() const override { return FolderItem::Composition; }

    // Held by pointer, so a layer keeps its address when the vector grows.
    std::vector<std::unique_ptr<Layer>> layers;
    quint16 cdta_short_0 = 0;
    quint16 cdta_short_2 = 0;
    double time_scale = 0;
    double playhead_time = 0;
    double in_time = 0;
    double out_time = 0;
    double end_time = 0;
    QColor background_color;
    bool flag_bit0 = false;
    bool flag_bit3 = false;
    bool flag_bit4 = false;
    bool flag_bit5 = false;
    bool flag_bit7 = false;
    double width = 0;
    double height = 0;
    quint32 ratio_a = 1;
    quint32 ratio_b = 1;
    double framerate = 0;
    quint16 cdta_short_174 = 0;
    qint32 cdta_int_176 = 0;
    quint32 cdta_int_196 = 0;
    quint32 cdta_int_200 = 0;
    std::unique_ptr<Layer> camera_layer;
    std::vector<std::unique_ptr<Layer>> extra_layers;
};

struct Project
{
    // The raw pointers in this struct own nothing and must not be deleted; ownership lies with the
    // unique_ptr lists of the folders, so an item has to stay in its folder while it is pointed
    // to.
    std::unordered_map<quint32, FolderItem*> assets;
    Folder folder;
    std::vector<Composition*> compositions;
    std::unordered_map<QString, EffectDefinition> effects;
    FolderItem* current_item = nullptr;
};

} // namespace kelvane::io::aep
