#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QDomDocument>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSize>

#include "editor/core/io/svg/animate_parser.hpp"
#include "editor/core/model/object_list_property.hpp"

namespace kelvane::model {
class BrushStyle;
class Composition;
class Document;
class GradientColors;
class Layer;
class ShapeElement;
} // namespace kelvane::model

namespace kelvane::io {
class ImportExport;
} // namespace kelvane::io

namespace kelvane::io::svg::detail {

/// Namespace prefix to namespace URI, for the attributes and elements readers look up.
extern const std::map<QString, QString> xmlns;

/// The namespace of the editor's own attributes: the root of an animated drawing it writes
/// states the composition's `fps`, `first_frame` and `last_frame` there, which SMIL cannot
/// hold (an animation that repeats says nothing of how long the document is).
extern const QString editor_namespace;

/// The frame rate and frame range a root states in the editor's namespace.
struct StatedTiming
{
    double fps;
    double first_frame;
    double last_frame;

    /// The stated timing of root; nothing when it states none, or none a document can have.
    static std::optional<StatedTiming> of(const QDomElement& root);
};

/// The inherited style of an element: property texts and the current colour.
struct Style
{
    std::map<QString, QString> map;
    QColor color = Qt::black;
    /// Computed font size in pixels, what "em" lengths count in.
    double font_size = 16;

    QString get(const QString& key, const QString& default_value = {}) const
    {
        auto it = map.find(key);
        return it == map.end() ? default_value : it->second;
    }
    bool contains(const QString& key) const { return map.count(key); }
};

/// Parses XML with namespace processing in the forms every supported Qt offers; false with
/// the reader's message and position on malformed input. When declared is given, it gets the
/// namespaces the input declares, or nothing when the input has a document type declaration
/// (whose defaults may declare more).
bool set_dom_content(QDomDocument& dom, const QByteArray& data, QString* message, int* line,
                     int* column, std::optional<QSet<QString>>* declared = nullptr);

/// What every XML vector reader shares: the DOM, lengths, ids, gradients, layers and timing.
class SvgParserPrivate
{
public:
    using ShapeList = model::ObjectListProperty<model::ShapeElement>;

    struct ParseFuncArgs
    {
        const QDomElement& element;
        ShapeList* shape_parent;
        const Style* parent_style;
        bool in_group;
    };

    SvgParserPrivate(model::Document* document,
                     const std::function<void(const QString&)>& on_warning, ImportExport* io,
                     QSize forced_size, double default_time);
    virtual ~SvgParserPrivate() = default;

    QString attr(const QDomElement& element, const QString& prefix, const QString& name,
                 const QString& default_value = {}) const;
    bool has_attr(const QDomElement& element, const QString& prefix, const QString& name) const;
    QDomElement query_element(const std::vector<QString>& path, const QDomElement& element,
                              std::size_t depth = 0) const;
    QDomElement element_by_id(const QString& id);

    double parse_unit(const QString& text) const;
    double unit_multiplier(const QString& unit) const;
    double len_attr(const QDomElement& element, const QString& name,
                    double default_value = 0) const;
    static double percent_1(const QString& text);
    /// The number a text holds, as QString::toDouble reads it.
    static double plain_number(const QString& text);
    /// A length attribute where percentages count against the viewport: x-like names its
    /// width, y-like names its height, the rest its normalised diagonal.
    double viewport_length(const QString& name, const QString& text) const;

    void parse_children(const ParseFuncArgs& args);
    model::Layer* add_layer(ShapeList* shape_parent);
    void parse(model::Document* doc = nullptr);

    void warning(const QString& text) const
    {
        if ( on_warning )
            on_warning(text);
    }

    static const QRegularExpression unit_re;
    /// Largest canvas width or height a file may set, in pixels.
    static constexpr double max_canvas_side = 1 << 20;

    QDomDocument dom;
    /// The namespaces the file declares, when known: an attribute of any other namespace is
    /// absent from every element, and looking for one on each element is costly.
    std::optional<QSet<QString>> declared_namespaces;
    double dpi = 96;
    QSizeF size{-1, -1};
    /// Size of the viewport that percentages of the element being read count against.
    QSizeF viewport{-1, -1};
    /// Font sizes of the element being read and of the root, for em, ex, ch, lh and rem.
    double em = 16;
    double root_em = 16;
    model::Document* document;
    AnimateParser animate_parser;
    std::function<void(const QString&)> on_warning;
    QHash<QString, QDomElement> map_ids;
    QHash<QString, model::BrushStyle*> brush_styles;
    QHash<QString, model::GradientColors*> gradients;
    std::vector<model::Layer*> layers;
    int to_process = 0;
    int processed = 0;
    ImportExport* io;
    QSize forced_size;
    double default_time;
    model::Composition* main_composition = nullptr;

protected:
    /// Whether the children of an element may leave the tree once read: none may where the
    /// reader goes back to elements it has read.
    virtual bool may_release_children(const QDomElement&) const { return false; }
    virtual void on_parse_prepare(const QDomElement& root) = 0;
    virtual QSizeF get_size(const QDomElement& root) = 0;
    virtual void parse_shape(const ParseFuncArgs& args) = 0;
    virtual void on_parse(const QDomElement& root) = 0;

private:
    void populate_ids(const QDomElement& element);
    /// The namespace of a prefix the readers know (empty for an unknown prefix); false when no
    /// attribute of the file can be in it.
    bool searched_namespace(const QString& prefix, QString* uri) const;

    /// What searched_namespace found for each prefix asked about so far: the elements of a
    /// file ask for the same few on each of them, once the file's namespaces are known.
    struct SearchedPrefix
    {
        QString prefix;
        std::optional<QString> uri;
        bool searched = true;
    };
    mutable std::vector<SearchedPrefix> searched_prefixes_;
};

} // namespace kelvane::io::svg::detail
