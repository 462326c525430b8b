#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "editor/core/io/native/import_state.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/ellipse.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/path.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "io_test_nodes.hpp"

namespace kelvane::io::test {

using kelvane::KelvaneFormat;
using kelvane::detail::ImportState;

/// Messages a format emitted, as "W: text" (I, W or E for the severity).
class MessageLog
{
public:
    explicit MessageLog(ImportExport* format)
    {
        connection = QObject::connect(format, &ImportExport::message,
                                      [this](const QString& text, app::log::Severity severity) {
                                          static const char* marks[] = {"I", "W", "E"};
                                          lines.push_back(QString(marks[severity]) + ": " + text);
                                      });
    }

    ~MessageLog() { QObject::disconnect(connection); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    bool contains(const QString& line) const { return lines.contains(line); }
    /// The lines one per row, for readable comparisons.
    std::string text() const { return lines.join('\n').toStdString(); }

    QStringList lines;

private:
    QMetaObject::Connection connection;
};

/// A composition holding every shape class, the layer features and every value type.
class NativeFixture : public ::testing::Test
{
protected:
    NativeFixture() : comp(document.assets()->add_comp_no_undo()) {}

    template <class T>
    T* add(model::ObjectListProperty<model::ShapeElement>& list)
    {
        return static_cast<T*>(list.insert(std::make_unique<T>(&document), -1));
    }

    void build_rich_composition();

    /// The JSON of an object loaded into a fresh object of the same class in another document.
    QJsonObject reload(model::Object* target, const QJsonObject& json, MessageLog* log = nullptr);

    model::Document document;
    model::Composition* comp;
    model::Layer* layer = nullptr;
    model::Layer* child_layer = nullptr;
    model::Rect* rect = nullptr;
    model::test::IoValues* values = nullptr;
    KelvaneFormat format;
};

inline std::string rows(const QStringList& lines)
{
    return lines.join('\n').toStdString();
}

/// Applies the loader's per-object upgrade to every object of a JSON tree, outside in.
void upgrade_tree(ImportState& state, QJsonObject& json, bool self = true);

} // namespace kelvane::io::test
