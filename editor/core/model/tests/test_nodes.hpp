/*
 * Supplies the object classes that the model tests build their trees from. One node class carries
 * properties of different kinds with callbacks that write into its events list, so a test can
 * compare whole call sequences as text. Its public flags steer which reference targets pass
 * validation. A second, childless class serves as a mismatching type, and a root class holds nodes
 * at the top level.
 */
#pragma once

#include <QStringList>

#include "editor/core/model/document/document.hpp"
#include "editor/core/model/property_macros.hpp"

namespace kelvane::model::test {

/// A sub-object without node identity, as transforms are.
class Settings : public Object
{
    Q_OBJECT
    KELVANE_OBJECT(Settings)

    KELVANE_PROPERTY(int, level, 1)
    KELVANE_PROPERTY(QString, label, QStringLiteral("plain"))

public:
    using Object::Object;
};

/**
 * A node with one property of every kind, recording what reaches it.
 */
class Node : public DocumentNode
{
    Q_OBJECT
    KELVANE_OBJECT(Node)

public:
    enum Mode
    {
        // The values are 1, 2 and 4, so an enumerator's value is not its position in the enum:
        // Third has position 2 but value 4.
        First = 1,
        Second = 2,
        Third = 4
    };
    Q_ENUM(Mode)

private:
    // The order of these declarations is the order in which properties() lists them, after uuid
    // and name. RegistryInDeclarationOrder compares the full list, so moving or adding a property
    // here means changing that test too.
    KELVANE_PROPERTY(int, number, 0, &Node::on_number_changed, &Node::validate_number)
    KELVANE_PROPERTY(float, ratio, 0.5f, &Node::on_ratio_changed, {}, PropertyTraits::Visual)
    KELVANE_PROPERTY(kelvane::model::test::Node::Mode, mode, First)
    KELVANE_OPTION_LIST_PROPERTY(float, QList<int>, size, 12, {}, {}, &Node::sizes,
                                 OptionListPropertyBase::AnyValue)
    KELVANE_PROPERTY_REFERENCE(kelvane::model::test::Node, ref, &Node::ref_options,
                               &Node::is_valid_ref, &Node::on_ref_changed)
    KELVANE_SUBOBJECT(kelvane::model::test::Settings, settings)
    KELVANE_PROPERTY_LIST(kelvane::model::test::Node, children,
                          &DocumentNode::docnode_child_add_end,
                          &DocumentNode::docnode_child_remove_end,
                          &DocumentNode::docnode_child_add_begin,
                          &DocumentNode::docnode_child_remove_begin,
                          &DocumentNode::docnode_child_move_begin,
                          &DocumentNode::docnode_child_move_end)

public:
    using DocumentNode::DocumentNode;

    QIcon tree_icon() const override { return {}; }
    QIcon instance_icon() const override { return {}; }
    // Count, child and index all read the children list, so they agree with each other at any
    // moment.
    int docnode_child_count() const override { return children.size(); }
    DocumentNode* docnode_child(int index) const override { return children[index]; }
    int docnode_child_index(DocumentNode* child) const override;
    QString type_name_human() const override { return QStringLiteral("Node"); }

    /// Everything the node was told, in order.
    mutable QStringList events;
    /// Whether the reference accepts null, and whether it accepts other nodes.
    bool ref_accepts_null = true;
    bool ref_accepts_nodes = true;

protected:
    void on_property_changed(const BaseProperty* prop, const QVariant& value) override;
    void on_transfer(Document* document) override;
    void on_parent_changed(DocumentNode* old_parent, DocumentNode* new_parent) override;

private:
    void on_number_changed(int new_value, int old_value);
    // Zero passes and negative numbers are refused, so the default of 0 is itself a valid value.
    bool validate_number(int value) const { return value >= 0; }
    // Takes only the new value although a change offers the old one as well; on_number_changed
    // takes both, so the two cover both callback shapes.
    void on_ratio_changed(float value) { events << QStringLiteral("emitter ratio %1").arg(value); }
    QList<int> sizes() const { return {8, 12, 24}; }
    std::vector<DocumentNode*> ref_options() const;
    bool is_valid_ref(DocumentNode* node) const;
    void on_ref_changed(Node* new_ref, Node* old_ref);

public:
    // Stays null until the first transfer, then holds the document the node belonged to when
    // on_transfer ran.
    Document* document_during_transfer = nullptr;
};

/// A second node class, for class checks.
class Other : public DocumentNode
{
    Q_OBJECT
    KELVANE_OBJECT(Other)

    KELVANE_PROPERTY(int, number, 0)

public:
    using DocumentNode::DocumentNode;

    QIcon tree_icon() const override { return {}; }
    QIcon instance_icon() const override { return {}; }
    // Always childless, so count, child and index are constants that agree: 0, null and -1.
    int docnode_child_count() const override { return 0; }
    DocumentNode* docnode_child(int) const override { return nullptr; }
    int docnode_child_index(DocumentNode*) const override { return -1; }
};

/// A node holding a top-level list of nodes, standing in for a composition in a document.
class Root : public DocumentNode
{
    Q_OBJECT
    KELVANE_OBJECT(Root)

    KELVANE_PROPERTY_LIST(kelvane::model::test::Node, nodes, &DocumentNode::docnode_child_add_end,
                          &DocumentNode::docnode_child_remove_end)

public:
    using DocumentNode::DocumentNode;

    QIcon tree_icon() const override { return {}; }
    QIcon instance_icon() const override { return {}; }
    int docnode_child_count() const override { return nodes.size(); }
    DocumentNode* docnode_child(int index) const override { return nodes[index]; }
    int docnode_child_index(DocumentNode* child) const override;
};

} // namespace kelvane::model::test
