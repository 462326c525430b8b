/*
 * Builds a live document and a layer tree model over it before each test body runs, so that a test
 * edits the document through comp, x, y and z and reads the outcome from the model. The tester is
 * attached last, when the model already has its rows, and in Fatal mode it ends the run at the
 * first broken rule.
 */
#pragma once

#include <memory>

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "editor/gui/item_models/document_node_model.hpp"

namespace kelvane::gui::item_models::test {

/// A real document with one composition holding layers X, Y, Z (list order), shown by a
/// layer tree model that the model tester watches throughout.
class ModelFixture : public testing::Test
{
protected:
    ModelFixture()
    {
        comp = document.assets()->add_comp_no_undo();
        x = add_named<model::Layer>(comp->shapes, "X");
        y = add_named<model::Layer>(comp->shapes, "Y");
        z = add_named<model::Layer>(comp->shapes, "Z");
        model.set_document(&document);
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    template <class T>
    T* add_named(model::ObjectListProperty<model::ShapeElement>& list, const char* name,
                 int index = -1)
    {
        auto element = std::make_unique<T>(&document);
        element->name.set(QString::fromLatin1(name));
        T* raw = element.get();
        // The list takes over the element here, so raw has to be read beforehand; index -1
        // appends, which is how X, Y, Z get their order.
        list.insert(std::move(element), index);
        return raw;
    }

    QModelIndex comp_index() const { return model.node_index(comp); }

    QStringList names_under(const QModelIndex& parent) const
    {
        QStringList names;
        for ( int row = 0; row < model.rowCount(parent); row++ )
            names << model.index(row, DocumentNodeModel::ColumnName, parent).data().toString();
        return names;
    }

    // Members are destroyed in reverse order: the tester first, then the model it watches, then
    // the document the model shows.
    model::Document document;
    model::Composition* comp = nullptr;
    model::Layer* x = nullptr;
    model::Layer* y = nullptr;
    model::Layer* z = nullptr;
    DocumentNodeModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace kelvane::gui::item_models::test
