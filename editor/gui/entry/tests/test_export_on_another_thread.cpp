// A file written on a thread of its own, as the window writes one in the background, while the
// document's own thread paints the frames: the writer reads what the document keeps and keeps
// nothing in it, so both threads get what each gets alone. The same source runs under
// ThreadSanitizer, where a cache of the document filled by both threads fails it.
#include <atomic>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/gui/entry/tests/every_node_document.hpp"

namespace {

using namespace kelvane;

constexpr int last_frame = 24;

/**
 * Text laid along an animated wave from an animated offset, a text along that text, a text on
 * a line, and a zig-zag over a rectangle: each keeps outlines of one time, or glyphs made once.
 */
model::Composition* texts_and_modifiers(model::Document& document)
{
    model::Composition* comp = document.assets()->add_comp_no_undo();
    comp->width.set(200);
    comp->height.set(120);
    comp->animation->last_frame.set(last_frame);
    gui::test::EveryNodeBuilder build(&document);
    build.fill(comp->shapes, Qt::black);

    model::Path* followed = build.animated_wave(comp->shapes, last_frame);

    model::TextShape* previous = nullptr;
    for ( model::ShapeElement* path : std::vector<model::ShapeElement*>{followed, nullptr} )
    {
        auto along = build.add<model::TextShape>(comp->shapes);
        along->text.set(path ? QStringLiteral("Along the wave") : QStringLiteral("o"));
        along->font->size.set(14);
        along->path_offset.set_keyframe(0, 0);
        along->path_offset.set_keyframe(last_frame, 60);
        if ( !along->path.set(path ? path : previous) )
            return nullptr;
        previous = along;
    }
    auto plain = build.add<model::TextShape>(comp->shapes);
    plain->text.set(QStringLiteral("On a line"));
    plain->position.set(QPointF(20, 100));

    auto zig = build.add<model::ZigZag>(comp->shapes);
    zig->amplitude.set_keyframe(0, 2);
    zig->amplitude.set_keyframe(last_frame, 8);
    build.rect(comp->shapes, QPointF(150, 90));
    return comp;
}

/// What format writes of comp, the identities of the shapes made for the file left out.
QByteArray written_by(io::ImportExport* format, model::Composition* comp)
{
    QVariantMap settings;
    if ( auto group = format->save_settings(comp) )
        for ( const auto& setting : group->settings() )
            settings[setting.slug] = setting.default_value;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if ( !format->save(buffer, QStringLiteral("out"), comp, settings) )
        return {};
    // The outlines of text are written as shapes made for the file, each of a new identity.
    static const QRegularExpression made_identity(QStringLiteral(R"("mn":"\{[-0-9a-f]+\}")"));
    return QString::fromUtf8(bytes).replace(made_identity, QStringLiteral(R"("mn":"")")).toUtf8();
}

std::vector<QImage> frames_of(model::Composition* comp)
{
    std::vector<QImage> frames;
    for ( int frame = 0; frame <= last_frame; frame += 4 )
        frames.push_back(comp->render_image(float(frame), comp->size(), QColor()));
    return frames;
}

} // namespace

TEST(ExportOnAnotherThread, WritesWhatTheDocumentsThreadWritesWhileItPaints)
{
    for ( const char* slug : {"lottie", "svg", "avd"} )
    {
        SCOPED_TRACE(slug);
        model::Document document(QStringLiteral("doc"));
        model::Composition* comp = texts_and_modifiers(document);
        ASSERT_NE(comp, nullptr);
        document.set_current_time(7);
        io::ImportExport* format = io::IoRegistry::instance().from_slug(QString::fromLatin1(slug));
        ASSERT_NE(format, nullptr);

        const std::vector<QImage> painted = frames_of(comp);
        const QByteArray alone = written_by(format, comp);
        ASSERT_FALSE(alone.isEmpty());

        std::atomic<bool> done = false;
        QByteArray beside;
        std::thread writer([&] {
            beside = written_by(format, comp);
            done.store(true);
        });
        // At least one round of frames is painted while the writer runs: it starts after the
        // thread does and ends only once the writer is seen done.
        std::vector<QImage> while_written;
        do
            while_written = frames_of(comp);
        while ( !done.load() );
        writer.join();

        EXPECT_EQ(beside, alone);
        ASSERT_EQ(while_written.size(), painted.size());
        for ( std::size_t i = 0; i < painted.size(); i++ )
            EXPECT_TRUE(while_written[i] == painted[i]) << "frame " << i * 4;
        EXPECT_TRUE(frames_of(comp) == painted);
    }
}
