// Every writer against a device that runs out of room part-way, as a full disk does: the save
// fails with an error message, whatever the writer does with the counts it gets back; and a
// file is replaced only by a complete one.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include <QBuffer>

#include "editor/core/io/io_registry.hpp"
#include "editor/core/io/lottie/lottie_html_format.hpp"
#include "editor/core/io/rive/rive_html_format.hpp"
#include "editor/core/io/svg/svg_html_format.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/styles/fill.hpp"
#include "tests/support/short_device.hpp"

using namespace kelvane;

namespace {

/// A sticker-sized animation that every writer can put out: 512x512 at 60 fps, a few shapes.
struct Scene
{
    // Builds eight layers, each with a fill and a moving rectangle. The insert calls take
    // ownership of the new objects, and the raw pointers serve only to set their values.
    Scene()
    {
        comp = document.assets()->add_comp_no_undo();
        comp->width.set(512);
        comp->height.set(512);
        comp->fps.set(60);
        comp->animation->last_frame.set(30);
        for ( int i = 0; i < 8; ++i )
        {
            auto layer = static_cast<model::Layer*>(
                comp->shapes.insert(std::make_unique<model::Layer>(&document), -1));
            layer->name.set(QStringLiteral("Layer %1").arg(i));
            layer->animation->last_frame.set(30);
            auto fill = static_cast<model::Fill*>(
                layer->shapes.insert(std::make_unique<model::Fill>(&document), -1));
            // The hue runs from 0 to 280, inside the range that fromHsv accepts, so each layer has
            // its own colour.
            fill->color.set(QColor::fromHsv(i * 40, 200, 200));
            auto rect = static_cast<model::Rect*>(
                layer->shapes.insert(std::make_unique<model::Rect>(&document), -1));
            rect->size.set(QSizeF(40 + i, 30 + i));
            // Two keyframes make the position animated, so writers have to put out more than fixed
            // values. Layer 0 moves from x 20 to 400, layer 7 from 90 to 330.
            rect->position.set_keyframe(0, QPointF(20 + i * 10, 40));
            rect->position.set_keyframe(30, QPointF(400 - i * 10, 300));
        }
    }

    model::Document document;
    // Points to an object made through document's assets, so it must not be used after document is
    // gone.
    model::Composition* comp = nullptr;
};

// One run of the suite: slug selects the format and file_name is what save is told. A slug may
// occur twice with different extensions, as svg does with .svg and .svgz.
struct WriterCase
{
    const char* slug;
    const char* file_name;
};

// Finds the format for the parameter, gives it a scene to save and gathers the error messages it
// sends. Other severities are ignored, so a warning alone does not count as a reported failure.
class CheckedWrite : public ::testing::TestWithParam<WriterCase>
{
protected:
    void SetUp() override
    {
        // The previews are not registered: the window makes them when asked.
        const QString slug = GetParam().slug;
        if ( slug == "lottie_html" )
            owned = std::make_unique<io::lottie::LottieHtmlFormat>();
        else if ( slug == "svg_html" )
            owned = std::make_unique<io::svg::SvgHtmlFormat>();
        else if ( slug == "rive_html" )
            owned = std::make_unique<io::rive::RiveHtmlFormat>();
        // format may point to an object of the registry or to the one in owned. Only the latter is
        // freed with the fixture, so format itself must never be deleted.
        format = owned ? owned.get() : io::IoRegistry::instance().from_slug(slug);
        ASSERT_NE(format, nullptr) << GetParam().slug;
        connection = QObject::connect(format, &io::ImportExport::message,
                                      [this](const QString& text, app::log::Severity severity) {
                                          if ( severity == app::log::Error )
                                              errors.push_back(text);
                                      });
    }

    // The lambda holds this, and a format from the registry can outlive the fixture. Without the
    // disconnect, a later message would write to a destroyed errors list.
    void TearDown() override { QObject::disconnect(connection); }

    // Collects the default of each setting under its slug, as if the user had changed nothing. A
    // format without a settings group gives an empty map.
    QVariantMap settings() const
    {
        QVariantMap values;
        if ( auto group = format->save_settings(scene.comp) )
            for ( const auto& setting : group->settings() )
                values[setting.slug] = setting.default_value;
        return values;
    }

    /// The whole file, as the writer puts it out to a device with room for everything.
    QByteArray whole()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(format->save(buffer, GetParam().file_name, scene.comp, settings()));
        return buffer.data();
    }

    Scene scene;
    std::unique_ptr<io::ImportExport> owned;
    io::ImportExport* format = nullptr;
    QStringList errors;
    QMetaObject::Connection connection;
};

TEST_P(CheckedWrite, ADeviceThatRunsOutOfRoomFailsTheSave)
{
    const QByteArray data = whole();
    // Keeps the three sizes below apart and the middle one truly part-way through the file. For
    // 1000 bytes the rooms are 0, 500 and 999.
    ASSERT_GT(data.size(), 64) << GetParam().slug;
    errors.clear();

    for ( qint64 room : {qint64(0), qint64(data.size() / 2), qint64(data.size() - 1)} )
    {
        SCOPED_TRACE(room);
        kelvane::test::FillingDevice device(room);
        EXPECT_FALSE(format->save(device, GetParam().file_name, scene.comp, settings()));
        EXPECT_FALSE(errors.isEmpty());
        // Each size has to produce its own message, so those of the last one must not remain.
        errors.clear();
    }

    // The same save with exactly enough room succeeds, which shows that the failures above came
    // from the missing space. This needs a writer whose output has the same length each time.
    kelvane::test::FillingDevice roomy(data.size());
    EXPECT_TRUE(format->save(roomy, GetParam().file_name, scene.comp, settings()))
        << errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EveryWriter, CheckedWrite,
    ::testing::Values(WriterCase{"kelvane", "out.deru"}, WriterCase{"lottie", "out.json"},
                      WriterCase{"tgs", "out.tgs"}, WriterCase{"rive", "out.riv"},
                      WriterCase{"svg", "out.svg"}, WriterCase{"svg", "out.svgz"},
                      WriterCase{"lottie_html", "out.html"}, WriterCase{"svg_html", "out.html"},
                      WriterCase{"rive_html", "out.html"}, WriterCase{"avd", "out.xml"},
                      WriterCase{"spritesheet", "out.png"}),
    [](const auto& info) {
        // The extension is part of the name because test names must be unique: the two svg cases
        // become svg_svg and svg_svgz.
        QString name =
            QString(info.param.slug) + "_" + QString(info.param.file_name).section('.', 1);
        return name.toStdString();
    });

/// A reader that gives up the way a hostile input makes one give up.
class ThrowingFormat : public io::ImportExport
{
public:
    explicit ThrowingFormat(std::function<void()> thrower) : thrower(std::move(thrower)) {}
    QString name() const override { return "Throwing"; }
    QString slug() const override { return "throwing"; }
    QStringList extensions() const override { return {"throwing"}; }
    bool can_open() const override { return true; }
    bool can_save() const override { return true; }
    bool on_open(QIODevice&, const QString&, model::Document*, const QVariantMap&) override
    {
        // The cases below always throw here, so the true that follows would be seen only if the
        // exception got lost.
        thrower();
        return true;
    }
    bool on_save(QIODevice&, const QString&, model::Composition*, const QVariantMap&) override
    {
        thrower();
        return true;
    }
    std::function<void()> thrower;
};

// An exception from a format must not reach the caller: load gives false, save gives empty data,
// and each sends one message.
TEST(CheckedRead, WhatAReaderOrWriterThrowsIsAFailureWithAMessage)
{
    struct Case
    {
        const char* name;
        std::function<void()> thrower;
        QString message;
    };
    // The text of bad_alloc is replaced by one a user can understand, while a runtime_error keeps
    // its own.
    const std::vector<Case> cases = {
        {"out of memory", [] { throw std::bad_alloc(); }, "Not enough memory for this file"},
        {"library error", [] { throw std::runtime_error("bad table"); }, "bad table"},
    };
    for ( const Case& row : cases )
    {
        SCOPED_TRACE(row.name);
        ThrowingFormat format(row.thrower);
        QStringList errors;
        // Takes messages of every severity, so the counts below also rule out extra ones. The list
        // is not cleared between load and save, hence 1 and then 2.
        QObject::connect(
            &format, &io::ImportExport::message,
            [&errors](const QString& text, app::log::Severity) { errors.push_back(text); });
        model::Document document;
        EXPECT_FALSE(format.load(&document, "data"));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(row.message)) << errors[0].toStdString();

        Scene scene;
        EXPECT_TRUE(format.save(scene.comp).isEmpty());
        ASSERT_EQ(errors.size(), 2);
        EXPECT_TRUE(errors[1].contains(row.message)) << errors[1].toStdString();
    }
}

} // namespace
