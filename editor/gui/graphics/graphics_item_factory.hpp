/*
 * Maps the address of a class's Qt meta-object to a type-erased builder, so a caller holding only
 * a base node pointer gets graphics made for the concrete class. Registration wraps two typed
 * callables in one builder; its virtual methods cast the node back to that class and pass it on.
 * Registration is private, so outside code can look builders up but not add them.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "graphics_editor.hpp"

struct QMetaObject;

namespace kelvane::model {
class VisualNode;
} // namespace kelvane::model

namespace kelvane::gui::graphics {

class DocumentNodeGraphicsItem;

/**
 * Makes the scene item and the on-canvas editors of a node with the builder registered for
 * the node's most derived registered class.
 */
class GraphicsItemFactory
{
public:
    class AbstractBuilder
    {
    public:
        // Virtual because the map destroys each builder through this base, and the derived one
        // owns callables with their captures.
        virtual ~AbstractBuilder() = default;
        virtual DocumentNodeGraphicsItem* make_graphics_item(model::VisualNode* node) const = 0;
        virtual std::unique_ptr<GraphicsEditor>
        make_graphics_editor(model::VisualNode* node) const = 0;
    };

    template <class T>
    class Builder : public AbstractBuilder
    {
    public:
        using ItemMaker = std::function<DocumentNodeGraphicsItem*(T*)>;
        using EditorMaker = std::function<std::unique_ptr<GraphicsEditor>(T*)>;

        Builder(ItemMaker item, EditorMaker editor)
            : item(std::move(item)), editor(std::move(editor))
        {}

        DocumentNodeGraphicsItem* make_graphics_item(model::VisualNode* node) const override
        {
            // The cast is unchecked: the node must be a T or derive from it. An empty callable
            // throws std::bad_function_call.
            return item(static_cast<T*>(node));
        }

        std::unique_ptr<GraphicsEditor> make_graphics_editor(model::VisualNode* node) const override
        {
            return editor(static_cast<T*>(node));
        }

    private:
        ItemMaker item;
        EditorMaker editor;
    };

    static GraphicsItemFactory& instance();

    const AbstractBuilder* builder_for(model::VisualNode* node) const;
    DocumentNodeGraphicsItem* make_graphics_item(model::VisualNode* node) const;
    std::unique_ptr<GraphicsEditor> make_graphics_editor(model::VisualNode* node) const;

    static DocumentNodeGraphicsItem* make_graphics_item_default(model::VisualNode* node);
    static std::unique_ptr<GraphicsEditor> make_graphics_editor_default(model::VisualNode* node);

private:
    GraphicsItemFactory();

    template <class T>
    void register_builder(typename Builder<T>::ItemMaker item,
                          typename Builder<T>::EditorMaker editor)
    {
        // T needs its own Q_OBJECT: without it the name resolves to the base's meta-object, and
        // this assignment would replace the base's builder. Registering T twice likewise destroys
        // the first builder.
        builders[&T::staticMetaObject] =
            std::make_unique<Builder<T>>(std::move(item), std::move(editor));
    }

    std::map<const QMetaObject*, std::unique_ptr<AbstractBuilder>> builders;
};

} // namespace kelvane::gui::graphics
