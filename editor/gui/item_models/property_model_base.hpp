#pragma once

#include <memory>

#include "document_model_base.hpp"

namespace kelvane::model {
class Object;
class BaseProperty;
} // namespace kelvane::model

namespace kelvane::gui::item_models {

/**
 * Objects and their properties as one tree, each row addressed by a 64-bit id that is the
 * internal id of its indexes. Follows property changes and object removals; which
 * properties become rows, the columns and their data are the concrete model's.
 */
class PropertyModelBase : public DocumentModelBase
{
    Q_OBJECT

public:
    enum CustomRoles
    {
        PropertyObjectRole = Qt::UserRole,
        MinValueRole,
        MaxValueRole,
        FlagsRole,
    };

    struct Item
    {
        model::Object* object = nullptr;
        model::BaseProperty* property = nullptr;
    };

    class Private;

    ~PropertyModelBase() override;

    void set_document(model::Document* document);
    void clear_document();
    model::Document* document() const override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

    Item item(const QModelIndex& index) const;
    QModelIndex index_by_id(quint64 id, int column = 0) const;
    QModelIndex object_index(model::Object* object) const;
    QModelIndex property_index(model::BaseProperty* property) const;

    QModelIndex node_index(model::DocumentNode* node) const override;
    bool has_row(model::DocumentNode* node) const override;
    model::DocumentNode* node(const QModelIndex& index) const override;
    model::VisualNode* visual_node(const QModelIndex& index) const override;

public slots:
    void property_changed(const kelvane::model::BaseProperty* prop, const QVariant& value);
    /// Drops the row of the sending object. The model's own connections carry their object
    /// instead: finding the sender walks every connection the model receives.
    void on_delete_object();

protected:
    explicit PropertyModelBase(std::unique_ptr<Private> d, QObject* parent = nullptr);
    virtual void on_document_reset();

    std::unique_ptr<Private> d;
    friend class Private;
};

} // namespace kelvane::gui::item_models
