/*
 * Reads and writes gzip-compressed Lottie stickers and checks documents against the limits of
 * sticker players. Opening inflates the bytes under a cap and leaves the JSON to load_json. Saving
 * validates, exports to a CBOR map, turns that into compressed JSON in memory, checks its size and
 * only then writes to the device, so a refused sticker puts nothing into the file. The checks are
 * visitors: the function that makes one sets its limits before calling visit, the base class tests
 * the composition, the subclass tests nodes, and both reach report, which counts the errors and
 * emits the messages.
 */
#include "editor/core/io/lottie/tgs_format.hpp"

#include <array>

#include <QBuffer>
#include <QCoreApplication>
#include <QLocale>

#include "editor/core/io/left_out.hpp"
#include "editor/core/io/lottie/cbor_write_json.hpp"
#include "editor/core/io/lottie/lottie_exporter_state.hpp"
#include "editor/core/model/assets/bitmap.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/image.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/core/model/shapes/modifiers/inflate_deflate.hpp"
#include "editor/core/model/shapes/modifiers/offset_path.hpp"
#include "editor/core/model/shapes/modifiers/repeater.hpp"
#include "editor/core/model/shapes/modifiers/zig_zag.hpp"
#include "editor/core/model/shapes/polystar.hpp"
#include "editor/core/model/styles/stroke.hpp"
#include "editor/core/model/visitor.hpp"
#include "editor/core/utils/gzip.hpp"
#include "editor/core/utils/resource_limits.hpp"

namespace kelvane::io::lottie {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("TgsFormat", text);
}

/// A number in the shortest text that reads back as the same double.
QString shortest(double value)
{
    // Rounding would let a message contradict itself: an fps of 59.5 is refused and has to read
    // 59.5, not 60.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

/// Checks the canvas, frame rate and length of a document, and each of its nodes.
class ValidationVisitor : public model::Visitor
{
public:
    explicit ValidationVisitor(ImportExport* fmt) : fmt(fmt) {}
    // What tells the broken rules holds this visitor.
    ValidationVisitor(const ValidationVisitor&) = delete;
    ValidationVisitor& operator=(const ValidationVisitor&) = delete;

    // Not owned; it has to outlive the visitor, which emits its messages through it.
    ImportExport* fmt;
    /// Reports of severity Error so far: each is a rule the sticker player would reject.
    int errors = 0;
    // A negative side switches the size check off.
    QSize fixed_size{-1, -1};
    // Empty means that any frame rate passes.
    std::vector<int> allowed_fps;
    // Zero leaves the length unchecked, as in validate_discord.
    int max_frames = 0;

protected:
    void on_visit(model::Document*, model::Composition* composition) override
    {
        if ( !composition )
            return;
        if ( fixed_size.width() >= 0 && fixed_size.height() >= 0 )
        {
            if ( composition->width.get() != fixed_size.width() )
                report(tr("Invalid width: %1, should be %2")
                           .arg(shortest(composition->width.get()))
                           .arg(fixed_size.width()),
                       app::log::Error);
            if ( composition->height.get() != fixed_size.height() )
                report(tr("Invalid height: %1, should be %2")
                           .arg(shortest(composition->height.get()))
                           .arg(fixed_size.height()),
                       app::log::Error);
        }
        if ( !allowed_fps.empty() )
        {
            // The comparison is exact: with 30 and 60 allowed, 29.5 matches neither and the
            // message ends in "should be 30 or 60".
            const double fps = composition->fps.get();
            bool allowed = false;
            QStringList names;
            for ( int value : allowed_fps )
            {
                allowed = allowed || fps == value;
                names.push_back(QString::number(value));
            }
            if ( !allowed )
                report(tr("Invalid fps: %1, should be %2")
                           .arg(shortest(fps))
                           .arg(names.join(QStringLiteral(" or "))),
                       app::log::Error);
        }
        if ( max_frames > 0 )
        {
            // The limit itself passes: with 180, a duration of 180 is accepted and 180.5 is
            // reported.
            const float duration = composition->animation->duration();
            if ( duration > max_frames )
                report(tr("Too many frames: %1, should be less than %2")
                           .arg(shortest(duration))
                           .arg(max_frames),
                       app::log::Error);
        }
    }

    /// Each rule is told once, naming the first node that breaks it: a sticker of a hundred
    /// stars gets one line about stars.
    void show_error(model::DocumentNode* node, const QString& message, app::log::Severity severity)
    {
        // severity doubles as the index into broken, so the order of that array has to follow the
        // numeric values of the enumeration, and a further severity needs a further entry.
        broken[severity].tell(message, tr("%1: %2").arg(node->object_name()).arg(message));
    }

    // The one place where errors grows. Node rules arrive here through broken, once per rule, so a
    // document with ten images adds one error; canvas rules come directly.
    void report(const QString& message, app::log::Severity severity)
    {
        if ( severity == app::log::Error )
            ++errors;
        emit fmt->message(message, severity);
    }

private:
    LeftOut reported_as(app::log::Severity severity)
    {
        return LeftOut([this, severity](const QString& text) { report(text, severity); });
    }

    /// The node rules reported so far, by the severity each rule is always told with.
    std::array<LeftOut, 3> broken{reported_as(app::log::Info), reported_as(app::log::Warning),
                                  reported_as(app::log::Error)};
};

// Only the rules told as Error keep a sticker from being saved; Info and Warning are told and the
// save goes on.
class TgsVisitor : public ValidationVisitor
{
public:
    using ValidationVisitor::ValidationVisitor;

protected:
    // Overriding this overload hides the others of the same name; the using declaration below
    // keeps the document overload visible.
    void on_visit(model::DocumentNode* node) override
    {
        using app::log::Error;
        using app::log::Info;
        using app::log::Warning;
        // At most one rule is told for a node, the first that fits. A stroke with a plain colour
        // or a layer without a mask fails its second condition and falls through to the tests
        // below it.
        if ( qobject_cast<model::PolyStar*>(node) )
            show_error(node, tr("Star Shapes are not officially supported"), Info);
        else if ( qobject_cast<model::Image*>(node) || qobject_cast<model::Bitmap*>(node) )
            show_error(node, tr("Images are not supported"), Error);
        else if ( auto stroke = qobject_cast<model::Stroke*>(node);
                  stroke && qobject_cast<model::Gradient*>(stroke->use.get()) )
            show_error(node, tr("Gradient strokes are not officially supported"), Info);
        else if ( auto layer = qobject_cast<model::Layer*>(node);
                  layer && layer->mask->mask.get() != model::MaskSettings::NoMask )
            show_error(node, tr("Masks are not supported"), Error);
        else if ( qobject_cast<model::Repeater*>(node) )
            show_error(node, tr("Repeaters are not officially supported"), Info);
        else if ( qobject_cast<model::InflateDeflate*>(node) )
            show_error(node, tr("Inflate/Deflate is not supported"), Warning);
        else if ( qobject_cast<model::OffsetPath*>(node) )
            show_error(node, tr("Offset Path is not supported"), Warning);
        else if ( qobject_cast<model::ZigZag*>(node) )
            show_error(node, tr("ZigZag is not supported"), Warning);
    }
    using ValidationVisitor::on_visit;
};

// Images are the one node kind refused here; masks, repeaters and the rest pass without a message.
class DiscordVisitor : public ValidationVisitor
{
public:
    using ValidationVisitor::ValidationVisitor;

protected:
    void on_visit(model::DocumentNode* node) override
    {
        if ( qobject_cast<model::Image*>(node) )
            show_error(node, tr("Images are not supported"), app::log::Error);
    }
    using ValidationVisitor::on_visit;
};

} // namespace

// A failed or oversized inflate is reported through message and returns before document is
// touched.
bool TgsFormat::on_open(QIODevice& file, const QString& filename, model::Document* document,
                        const QVariantMap& settings)
{
    QByteArray json;
    auto on_error = [this](const QString& text) { emit message(text, app::log::Error); };
    // A sticker is small: stop long before a gzip bomb fills memory.
    if ( !utils::gzip::decompress(file, json, on_error, utils::limits::max_sticker_inflated_bytes) )
        return false;
    (void)settings;
    (void)filename;
    return load_json(json, document);
}

bool TgsFormat::on_save(QIODevice& file, const QString&, model::Composition* composition,
                        const QVariantMap&)
{
    // A sticker that breaks the rules is reported and not written: the player would reject it.
    if ( !validate(composition->document(), composition) )
        return false;
    detail::LottieExporterState exporter(this, composition, true, true, {}, {});
    // Each layer and shape is made text as soon as it is converted: the object tree of a large
    // document is never held whole, and the text is the same.
    exporter.prewrite = true;
    QCborMap json = exporter.to_json();
    json[QLatin1String("tgs")] = 1;
    quint32 size = 0;
    auto on_error = [this](const QString& text) { emit message(text, app::log::Error); };
    // Compressed into memory rather than into file, as the size is known only afterwards and may
    // still stop the save.
    QBuffer compressed;
    compressed.open(QIODevice::WriteOnly);
    if ( !utils::gzip::compress(cbor_write_json(json, true), compressed, on_error, 9, &size) )
        return false;
    if ( !check_size(size) )
        return false;
    return write_all(file, compressed.data());
}

// 65536 bytes pass. 67072 bytes are refused and shown as 65.5k, since 67072 / 1024 = 65.5.
bool TgsFormat::check_size(qint64 compressed_size)
{
    if ( compressed_size <= max_compressed_size )
        return true;
    emit message(
        tr("File too large: %1k, should be under 64k").arg(shortest(compressed_size / 1024.0)),
        app::log::Error);
    return false;
}

bool TgsFormat::validate(model::Document* document, model::Composition* composition)
{
    // A fresh visitor for each call, so errors starts at zero; the limits have to be set before
    // visit runs the checks.
    TgsVisitor visitor(this);
    visitor.fixed_size = QSize(512, 512);
    visitor.allowed_fps = {30, 60};
    visitor.max_frames = 180;
    visitor.visit(document, composition, false);
    return visitor.errors == 0;
}

// Returns nothing, so a caller learns of broken rules only from the messages of format. max_frames
// stays 0: the length of the animation is not checked.
void validate_discord(model::Document* document, model::Composition* composition,
                      LottieFormat* format)
{
    DiscordVisitor visitor(format);
    visitor.fixed_size = QSize(320, 320);
    visitor.allowed_fps = {60};
    visitor.visit(document, composition, false);
}

} // namespace kelvane::io::lottie
