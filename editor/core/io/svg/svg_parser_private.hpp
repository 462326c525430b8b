#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QHash>
#include <QSet>
#include <QGradient>
#include <QTransform>
#include <QUrl>

#include "editor/core/io/svg/css_parser.hpp"
#include "editor/core/io/svg/parser_base.hpp"
#include "editor/core/io/svg/svg_parser.hpp"
#include "editor/core/model/shapes/text/font.hpp"
#include "editor/core/utils/image_budget.hpp"

namespace kelvane::model {
class Bitmap;
class Image;
class DocumentNode;
class Font;
class Group;
class Styler;
class Transform;
class VisualNode;
} // namespace kelvane::model

namespace kelvane::io::svg {

namespace detail {
/// A rectangle with elliptical corners of radii rx and ry, clockwise from after the top left
/// corner, where SVG starts it.
math::bezier::Bezier rounded_rect(const QRectF& box, double rx, double ry);
/// Sets a transform to a matrix about the anchor it already has, which a turn about a point
/// leaves on that point: the position is where the matrix takes the anchor.
void set_matrix_about_anchor(model::Transform* transform, const QTransform& matrix);
} // namespace detail

class SvgParser::Private : public detail::SvgParserPrivate
{
public:
    using Style = detail::Style;
    using Handler = void (Private::*)(const ParseFuncArgs&);

    /// A transform list and the centre of its last three-number rotation.
    struct TransformResult
    {
        QTransform matrix;
        std::optional<QPointF> center;
    };

    /// Most elements the file's own content may become; what references repeat is counted apart.
    static constexpr int max_elements = 200000;

    Private(GroupMode group_mode, model::Document* document,
            const std::function<void(const QString&)>& on_warning, ImportExport* io,
            QSize forced_size, double default_time, const QDir& resource_path);

    static const std::map<QString, Handler> shape_parsers;
    static const QSet<QString> css_atrrs;
    static const QRegularExpression url_re;
    static const QRegularExpression transform_re;

    GroupMode group_mode;
    std::vector<detail::CssStyleBlock> css_blocks;
    QDir resource_path;

    // Walk
    void on_parse_prepare(const QDomElement& root) override;
    QSizeF get_size(const QDomElement& root) override;
    void parse_shape(const ParseFuncArgs& args) override;
    void on_parse(const QDomElement& root) override;
    bool may_release_children(const QDomElement& parent) const override;
    void parse_shape_impl(const ParseFuncArgs& args);
    /// Whether an element read inside a clip path adds to the clip.
    static bool clips_with(const QDomElement& element, const Style& style);
    /// The elements a clip path is made of, and that a reference in one may show.
    static const QSet<QString>& clip_shape_tags();
    bool conditions_hold(const QDomElement& element) const;
    void note_unsupported(const QDomElement& element, const Style& style);
    void warn_unsupported(const QString& feature);
    /// Passes message on the first time one of its kind is given.
    void warn_once(const QString& kind, const QString& message);
    /// Tells what of the animations of element, its own and those naming it, is left out.
    void note_left_out_animations(const QDomElement& element);
    void note_left_out_animation(const QDomElement& element, const QDomElement& animation);
    void tell_animation_left_out(const QString& attribute);
    /// The elements that lay out text.
    static const QSet<QString>& text_tags();
    /// Tells what of the layout of the text of element the document has no place for.
    void note_left_out_text(const QDomElement& element, const Style& style);
    void parseshape_switch(const ParseFuncArgs& args);
    void parseshape_svg(const ParseFuncArgs& args);
    /// How a viewBox with preserveAspectRatio maps into rect; user_box gets the box, in the
    /// user units inside, that percentages count against.
    QTransform viewbox_transform(const QDomElement& element, const QRectF& rect,
                                 QRectF* user_box) const;
    /// Where the box that percentages count against starts (the view box's corner).
    QPointF viewport_origin;
    static void set_viewbox_matrix(model::Transform* transform, const QTransform& matrix);
    /// How box fits into rect as the preserveAspectRatio text says.
    static QTransform aspect_transform(const QRectF& box, const QRectF& rect,
                                       const QString& aspect);
    /// A layer under parent that shows only what lies inside rect; its shape list.
    ShapeList* clipped_to(ShapeList* parent, const QRectF& rect);
    /// An SVG drawing (plain or gzipped) as a bitmap; intrinsic gets its size in units. A null
    /// image when it cannot be read, nothing when its pixels are past the document's budget.
    std::optional<QImage> render_svg_image(const QByteArray& bytes, QSizeF* intrinsic);
    /// The bitmap of a data URL. Each distinct payload is read once: the images that carry
    /// the same bytes share its bitmap.
    model::Bitmap* embedded_image(const QString& href, QSizeF* intrinsic);
    /// A bitmap holding raster bytes as they are (no encoding again); null, with a warning,
    /// when they do not decode or are past the document's budget.
    model::Bitmap* raster_image(const QByteArray& bytes, QSizeF* intrinsic);
    /// A bitmap of an embedded drawing, drawn into pixels; null, with a warning, when it does
    /// not read or is past the document's budget.
    model::Bitmap* drawing_image(const QByteArray& bytes, QSizeF* intrinsic);
    model::Bitmap* linked_image(const QString& href, QSizeF* intrinsic);
    /// A bitmap that names a web address and waits, without pixels, for the user to let it
    /// load.
    model::Bitmap* remote_image(const QUrl& url);
    /// Adds a bitmap to the document's images.
    model::Bitmap* add_bitmap(std::unique_ptr<model::Bitmap> bitmap);
    /// Counts a picture of that size against the document's budget of decoded pixels; past
    /// it, false, and the first time a warning.
    bool admit_image(const QSize& size);
    /// A bitmap read from a data URL, and the size in units of the picture it holds.
    struct SharedImage
    {
        model::Bitmap* bitmap = nullptr;
        QSizeF intrinsic;
    };
    /// The bitmaps of the data URLs read so far, by their bytes.
    QHash<QByteArray, SharedImage> embedded_images;
    /// What the document's images decode to: those it held before and those read here.
    utils::ImageBudget image_budget;
    /// Where an image element puts its picture: x, y, width and height (negative where the
    /// element leaves them out) and its preserveAspectRatio.
    struct ImageFrame
    {
        double x = 0;
        double y = 0;
        double width = -1;
        double height = -1;
        QString aspect;
    };
    ImageFrame image_frame(const QDomElement& element) const;
    /// The box the picture fits: a side left out follows the picture's proportions.
    static QRectF image_box(const ImageFrame& frame, const QSizeF& intrinsic);
    /// How the bitmap's pixels, a picture of the given intrinsic size, map into the frame;
    /// nothing for a picture or a box without area.
    static std::optional<QTransform> image_place(const ImageFrame& frame, const QSizeF& intrinsic,
                                                 const QSize& pixels);
    /// Fits an image whose bitmap waits into its frame once the pixels arrive.
    static void place_when_loaded(model::Image* image, model::Bitmap* bitmap,
                                  const ImageFrame& frame);
    /// Draws the children of content in rect through its viewBox, clipped unless overflow shows them.
    void add_viewport(const ParseFuncArgs& args, const QDomElement& content, const QRectF& rect,
                      Style& style);
    /// The viewport of a nested svg or symbol, sized by the use that shows it if any.
    QRectF viewport_rect(const QDomElement& element, const QDomElement& use) const;
    void parseshape_g(const ParseFuncArgs& args);
    void parse_g_to_layer(const ParseFuncArgs& args);
    void parse_g_to_shape(const ParseFuncArgs& args);
    void parse_g_common(const ParseFuncArgs& args, model::Group* group, model::Transform* transform,
                        Style& style);
    void set_name(model::DocumentNode* node, const QDomElement& element);
    /// A group for args.element in its parent, named and styled after the element; style gets
    /// the element's style, less the opacity the group already holds.
    model::Group* add_styled_group(const ParseFuncArgs& args, Style& style);

    // Definitions, metadata and style sheets
    void parse_css();
    void parse_assets();
    void parse_defs(const QDomElement& defs);
    void parse_metadata();

    /// The SMIL animations of an element. The fill, stroke and geometry of one element all ask;
    /// the element is read once, so each of its problems is reported once.
    const detail::AnimateParser::AnimatedProperties& animations_of(const QDomElement& element);
    /// The keyframes of a paint attribute of an element: its own; inside a text, without an
    /// animation or value of its own, those of the nearest element around it in the text.
    std::vector<io::detail::PropertyKeyframe> paint_keyframes(const QDomElement& element,
                                                              const QString& attribute);

    // Style
    Style parse_style(const QDomElement& element, const Style& parent_style) const;
    /// The style of the shape being read, as its element's reading worked it out before it
    /// made the shape; worked out again for any other element or parent style.
    Style shape_style(const ParseFuncArgs& args);
    /// The size in pixels a font-size value gives, against the parent's size.
    double font_size_of(const QString& text, double parent_size) const;
    static bool valid_value(const QString& name, const QString& value);
    /// The declarations of the element's style attribute, in order, comments removed.
    static std::vector<std::pair<QString, QString>> style_declarations(const QDomElement& element);
    /// The style sheet's rules whose selectors match the element, in the sheet's order.
    std::vector<const detail::CssStyleBlock*> matching_blocks(const QDomElement& element) const;
    /// The value an element gives itself for a property, from any source; empty if none.
    QString own_value(const QDomElement& element, const QString& name) const;
    void apply_common_style(model::VisualNode* node, const QDomElement& element,
                            const Style& style);
    void add_shapes(const ParseFuncArgs& args,
                    std::vector<std::unique_ptr<model::ShapeElement>>&& shapes);
    /// Dash and gap lengths of a stroke, an even count; empty for a solid stroke.
    std::vector<double> dash_pattern(const Style& style) const;
    /// The dashes of an outline as open paths.
    static math::bezier::MultiBezier dashed(const math::bezier::MultiBezier& outline,
                                            const std::vector<double>& dashes, double offset);
    /// frame is the space the fill's shapes are drawn in, as user space sees it.
    void add_fill(const ParseFuncArgs& args, ShapeList* shapes, const Style& style,
                  const QTransform& frame = QTransform());
    /// Adds the fill of shapes, in a group of its own, when it is a radial gradient stretched
    /// into ellipses, which the model draws only as circles; false leaves it to add_fill.
    bool add_stretched_fill(const ParseFuncArgs& args, ShapeList* shapes, const Style& style,
                            const std::vector<std::unique_ptr<model::ShapeElement>>& outline);
    void add_stroke(const ParseFuncArgs& args, ShapeList* shapes, const Style& style);
    void set_styler_style(model::Styler* styler, const QString& paint, const QColor& current_color,
                          const QTransform& frame = QTransform());
    /// The gradient or colour a paint such as "url(#id) red" names, if it is one we hold.
    model::BrushStyle* paint_server(const QString& paint) const;
    void display_to_opacity(model::VisualNode* node,
                            const detail::AnimateParser::AnimatedProperties& animated,
                            model::AnimatedProperty<float>& opacity, Style* style) const;

    // Shapes
    void parseshape_rect(const ParseFuncArgs& args);
    void parseshape_ellipse(const ParseFuncArgs& args);
    void parseshape_circle(const ParseFuncArgs& args);
    void parseshape_line(const ParseFuncArgs& args);
    void parseshape_polyline(const ParseFuncArgs& args);
    void parseshape_polygon(const ParseFuncArgs& args);
    void parseshape_path(const ParseFuncArgs& args);
    void handle_poly(const ParseFuncArgs& args, bool close);
    /// An ellipse at center of size with its position animations; size_animation adds the rest.
    template <class SizeAnimation>
    void add_ellipse(const ParseFuncArgs& args, const QPointF& center, const QSizeF& size,
                     const SizeAnimation& size_animation);
    math::bezier::Bezier build_poly(const std::vector<double>& coords, bool close) const;

    // Text
    struct TextStyle
    {
        QString family = QStringLiteral("sans-serif");
        int weight = 400;
        int font_style = 0;
        /// QFont::Stretch percentages, as CSS's font-stretch gives them.
        int stretch = 100;
        /// Pixels, as the style computes it.
        double font_size = 16;
        bool keep_space = false;
        QPointF pos;
    };
    void parseshape_text(const ParseFuncArgs& args);
    /// Imports one element of a text; returns where the next character would go.
    QPointF parse_text_element(const ParseFuncArgs& args, const TextStyle& parent);
    TextStyle parse_text_style(const ParseFuncArgs& args, const TextStyle& parent) const;
    /// The font face a run of text in style asks for.
    model::Font::Face text_face(const TextStyle& style) const;
    /// Whether the text read so far ends in a blank (or nothing is read yet): white space
    /// collapses across the elements of a text, so a run after it drops its leading blank.
    bool text_after_blank_ = true;

    // Stars, masks, references and images
    bool parse_star(const ParseFuncArgs& args);
    bool handle_mask(const ParseFuncArgs& args);
    /// The element of tag that an element's own property names by url(#id), unless it is
    /// missing, of another kind or already being read.
    QDomElement referenced_by(const QDomElement& element, const QString& property,
                              const QString& tag);
    /// The clipPath an element's clip-path names, unless it is missing or already in use.
    QDomElement clip_path_of(const QDomElement& element);
    /// The mask an element names in its own "mask", when it names one not being read.
    QDomElement mask_of(const QDomElement& element);
    /// Turns what a luminance mask paints into alpha (an alpha mask stays as it is); false
    /// where its content holds more than that can tell.
    bool luminance_to_alpha(model::Layer* layer, const QDomElement& mask);
    /// Reads the children of a clipPath or mask into layer, clipped by the clip path's own clip.
    void fill_mask_layer(model::Layer* layer, const QDomElement& mask, bool clip);
    /// Clips what a mask paints to the region its x, y, width and height give, when it gives
    /// any; box is the bounding box of the masked element.
    void clip_to_mask_region(const QDomElement& mask, model::Layer* mask_layer, const QRectF& box);
    /// A clipPath, outside the document, holding the basic shape function(arguments) laid on
    /// box in user units; empty when the arguments do not make a shape.
    QDomElement basic_shape_clip(const QString& function, const QString& arguments,
                                 const QRectF& box, const QString& clip_rule);
    void parseshape_use(const ParseFuncArgs& args);
    void parseshape_image(const ParseFuncArgs& args);

    // Transforms
    TransformResult svg_transform(const QString& text, const QTransform& start) const;
    /// Transform arguments with CSS units turned into plain numbers: lengths into user units,
    /// angles into degrees.
    QString without_units(const QString& arguments, bool angles) const;
    /// The transform text that applies to an element: from its style attribute, a style
    /// sheet or its transform attribute.
    QString transform_of(const QDomElement& element) const;
    void parse_transform(const QDomElement& element, model::Group* group,
                         model::Transform* transform);
    /// Moves the content of groups whose transform skews into a turned group inside them.
    /// Only the groups noted from index from on: those of the element just read, whose
    /// content is complete, and not those of elements it lies in.
    void finish_skews(std::size_t from);

    // Gradients
    QString href_of(const QDomElement& element) const;
    std::vector<QDomElement> gradient_chain(const QDomElement& gradient);
    void parse_gradient_nolink(const QDomElement& gradient, const QString& id);
    Style ancestor_style(const QDomElement& element) const;
    QGradientStops parse_gradient_stops(const QDomElement& gradient) const;
    void parse_gradient(const std::vector<QDomElement>& chain, const QString& id,
                        model::GradientColors* colors);

    /// The brush a styler uses for a gradient given in bounding box units, placed on box, with
    /// its points in frame (user space from the space the painted shapes are drawn in).
    model::BrushStyle* placed_brush(model::BrushStyle* brush, const QRectF& box,
                                    const QTransform& frame = QTransform());
    /// For a radial gradient that its own transform or box stretch unevenly: a frame, user
    /// space from a space without skew in which its ellipses are circles. None otherwise.
    std::optional<QTransform> stretched_frame(model::BrushStyle* brush, const QRectF& box) const;

private:
    /// The style parse_shape worked out for the element it reads, until the shape takes it.
    struct ShapeStyle
    {
        QDomElement element;
        const Style* parent = nullptr;
        int clip_mode = 0;
        Style style;
    };
    std::optional<ShapeStyle> shape_style_;
    QDomElement animated_element_;
    detail::AnimateParser::AnimatedProperties animated_;
    /// How a gradient is laid on what it paints: in fractions of its box, and past its ends.
    struct PaintPlacement
    {
        bool bbox = true;
        QGradient::Spread spread = QGradient::PadSpread;
        /// A radial gradient's own transform, when it stretches the circles unevenly: its
        /// points are kept before it.
        QTransform own_transform;

        /// User space from the space the gradient's points are kept in, on a painted box.
        QTransform user_space(const QRectF& box) const
        {
            return own_transform *
                   (bbox ? QTransform(box.width(), 0, 0, box.height(), box.x(), box.y())
                         : QTransform());
        }
    };
    std::map<model::BrushStyle*, PaintPlacement> placements_;
    /// Single-stop gradients by the id of the gradient holding the stop.
    QHash<QString, model::BrushStyle*> solid_colors_;
    /// Bounding box of the geometry whose fill and stroke are being made.
    QRectF current_bbox_;
    /// While a text is read: its paints that depend on a box, placed once the whole text is
    /// laid out and anchored.
    std::vector<std::pair<model::Styler*, model::BrushStyle*>>* text_paints_ = nullptr;
    /// While a text is read: the animations of the text and of the elements inside it down to
    /// the one being read, outermost first; a run inherits the paint of the elements around it.
    std::vector<const detail::AnimateParser::AnimatedProperties*> text_scopes_;
    /// Nodes of elements with display none, which have no box; hidden ones keep theirs.
    QSet<const model::VisualNode*> undisplayed_;
    /// Ids of the `use` references being expanded, outermost first.
    QStringList use_stack_;
    /// Set when a style sheet matches elements by those before them, which must then stay.
    bool keep_read_elements_ = false;
    int depth_ = 0;
    /// Elements read again through references.
    int expanded_ = 0;
    bool limit_warned_ = false;
    QSet<QString> unsupported_warned_;
    /// Above 0 while the children of a clip path are read: only their geometry counts.
    int clip_mode_ = 0;
    /// Groups whose content must still take a transform first (a turn, or the element's own
    /// transform under a turn along its motion), and that transform.
    std::vector<std::pair<model::Group*, QTransform>> pending_skew_;
};

} // namespace kelvane::io::svg
