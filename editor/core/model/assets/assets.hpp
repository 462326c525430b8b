#pragma once

#include <memory>

#include <QColor>
#include <QImage>

#include "editor/core/model/document_node.hpp"
#include "editor/core/model/property_macros.hpp"

namespace kelvane::model {

class NamedColorList;
class BitmapList;
class GradientColorsList;
class GradientList;
class CompositionList;
class FontList;
class NetworkDownloader;
class NamedColor;
class Bitmap;
class GradientColors;
class Gradient;
class EmbeddedFont;
class Composition;
class CustomFont;
class CompGraph;

/**
 * The root of a document's tree, under which its asset lists live: named colours,
 * bitmaps, gradient colour lists, gradients, compositions and embedded fonts, in that
 * order, plus the downloader that fetches linked images.
 *
 * The lists and the operations on them come from the asset library, which installs the
 * builder of a root's contents when it is linked; a root built without it has no lists.
 */
class Assets : public DocumentNode
{
    Q_OBJECT
    // The six lists by name for scripts; each value is the list object with its own
    // meta-object (NamedColorList, BitmapList, ...), typed here by the node class that
    // this library knows.
    Q_PROPERTY(kelvane::model::DocumentNode* colors READ colors_node)
    Q_PROPERTY(kelvane::model::DocumentNode* images READ images_node)
    Q_PROPERTY(kelvane::model::DocumentNode* gradient_colors READ gradient_colors_node)
    Q_PROPERTY(kelvane::model::DocumentNode* gradients READ gradients_node)
    Q_PROPERTY(kelvane::model::DocumentNode* compositions READ compositions_node)
    Q_PROPERTY(kelvane::model::DocumentNode* fonts READ fonts_node)
    KELVANE_OBJECT(Assets)

public:
    /// Adds the lists (as properties, in order) and the downloader to a new root.
    using ContentsBuilder = void (*)(Assets* assets);
    static bool set_contents_builder(ContentsBuilder builder);

    /**
     * The creation operations on the lists, installed by the asset library with the
     * contents builder. The invokable members below forward to them so that their
     * meta-object, which lives with this class, needs nothing from that library; a root
     * built without them creates nothing and returns null.
     */
    struct Operations
    {
        NamedColor* (*add_color)(Assets* assets, const QColor& color, const QString& name);
        Bitmap* (*add_image_file)(Assets* assets, const QString& filename, bool embed);
        Bitmap* (*add_image)(Assets* assets, const QImage& image, const QString& store_as);
        GradientColors* (*add_gradient_colors)(Assets* assets, int index);
        Gradient* (*add_gradient)(Assets* assets, int index);
        EmbeddedFont* (*add_font)(Assets* assets, const QByteArray& ttf_data);
        EmbeddedFont* (*font_by_index)(const Assets* assets, int database_index);
    };
    static bool set_operations(const Operations& operations);

    explicit Assets(Document* document);
    ~Assets() override;

    QIcon tree_icon() const override;
    QIcon instance_icon() const override;
    DocumentNode* docnode_parent() const override;
    int docnode_child_count() const override;
    DocumentNode* docnode_child(int index) const override;
    int docnode_child_index(DocumentNode* child) const override;
    QString type_name_human() const override;

    /// Used by the contents builder: the root owns the property, which owns the list.
    void add_list(std::unique_ptr<BaseProperty> property, DocumentNode* list);
    void set_network_downloader(std::unique_ptr<QObject> downloader);
    QObject* network_downloader_object() const;

    // Provided by the asset library.
    NamedColorList* colors() const;
    BitmapList* images() const;
    GradientColorsList* gradient_colors() const;
    GradientList* gradients() const;
    CompositionList* compositions() const;
    FontList* fonts() const;
    NetworkDownloader* network_downloader() const;
    CompGraph& comp_graph() const;

    Q_INVOKABLE kelvane::model::NamedColor* add_color(const QColor& color,
                                                      const QString& name = {});
    Q_INVOKABLE kelvane::model::Bitmap* add_image_file(const QString& filename, bool embed);
    Q_INVOKABLE kelvane::model::Bitmap* add_image(const QImage& image,
                                                  const QString& store_as = QStringLiteral("png"));
    Q_INVOKABLE kelvane::model::GradientColors* add_gradient_colors(int index = -1);
    Q_INVOKABLE kelvane::model::Gradient* add_gradient(int index = -1);
    Q_INVOKABLE kelvane::model::EmbeddedFont* add_font(const QByteArray& ttf_data);
    Q_INVOKABLE kelvane::model::EmbeddedFont* font_by_index(int database_index) const;

    // Provided by the asset library.
    EmbeddedFont* add_font(const CustomFont& font);
    Composition* add_comp_no_undo();

private:
    DocumentNode* list(int index) const;
    DocumentNode* colors_node() const { return list(0); }
    DocumentNode* images_node() const { return list(1); }
    DocumentNode* gradient_colors_node() const { return list(2); }
    DocumentNode* gradients_node() const { return list(3); }
    DocumentNode* compositions_node() const { return list(4); }
    DocumentNode* fonts_node() const { return list(5); }

    class Private;
    std::unique_ptr<Private> d_assets;
};

namespace detail {

/// The assets root of a document, parent of its lists.
Assets* defs(Document* document);

} // namespace detail

} // namespace kelvane::model
