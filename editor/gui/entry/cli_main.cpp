#include "editor/gui/entry/cli_main.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "compat/output_guard/output_guard.h"
#include "editor/app/log/logger.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/frame_workers.hpp"
#include "editor/core/model/rasterizer/offscreen_budget.hpp"
#include "editor/core/utils/export_limits.hpp"
#include "editor/core/utils/transparency.hpp"
#include "editor/gui/entry/cli_plugin_executor.hpp"
#include "editor/gui/entry/frame_writer.hpp"
#include "editor/gui/entry/kelvane_app_core.hpp"
#include "editor/gui/entry/run_files.hpp"
#include "editor/gui/entry/startup_hooks.hpp"

namespace kelvane::gui {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QApplication", text);
}

void print_error(const QString& text)
{
    app::cli::show_message(text, true);
}

/// A failure and why it happened, on one line.
QString with_reason(const QString& failure, const QString& reason)
{
    return reason.isEmpty() ? failure : tr("%1: %2").arg(failure, reason);
}

/// Why the last image frame could not be written, as the image writer put it.
QString image_writer_error;

void log_message(const QString& message, app::log::Severity severity)
{
    // A format's errors say why an export failed, its warnings what it left out: both are
    // diagnostics, kept off the output that a pipe may be reading.
    app::cli::show_message(tr("%1: %2").arg(app::log::Logger::severity_name(severity)).arg(message),
                           severity >= app::log::Warning);
}

void initialize_once(KelvaneAppCore& app)
{
    // Export and render in one run share one initialisation: declaring the schema and
    // loading the plugins twice would leave every group and plugin format in twice.
    static bool initialized = false;
    if ( initialized )
        return;
    initialized = true;
    app.initialize();
}

QVariantMap io_settings(std::unique_ptr<app::settings::SettingsGroup> group)
{
    QVariantMap values;
    if ( group )
        for ( const auto& setting : group->settings() )
            values[setting.slug] = setting.default_value;
    return values;
}

/// The format of highest priority (the first of equals) for the file's suffix.
io::ImportExport* format_for_file(const QString& filename, io::ImportExport::Direction direction)
{
    return io::IoRegistry::instance().from_filename(filename, direction);
}

io::ImportExport* format_for_slug(const QString& slug)
{
    for ( io::ImportExport* format : io::IoRegistry::instance().formats() )
        if ( format->slug() == slug )
            return format;
    return nullptr;
}

/// The opened input with the executor that lets plugin scripts reach it; the executor goes
/// first so that no script outlives the document it was given.
struct OpenedInput
{
    std::unique_ptr<model::Document> document;
    std::unique_ptr<CliPluginExecutor> executor;
    /// The run ends once done with the document, without taking anything down: freeing a
    /// large document object by object would only delay the end. Sanitizer builds free it
    /// so that their checks at exit see everything taken down.
    bool left_to_the_exit = false;

    ~OpenedInput()
    {
        executor.reset();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        if ( left_to_the_exit )
            (void)document.release();
#endif
    }
    model::Composition* composition() const
    {
        return io::first_composition(document.get());
    }
};

/**
 * Has the patterns of a run that reads a small input matched without machine code. Qt compiles
 * each pattern to machine code on first use, which costs the one-picture conversion of a small
 * drawing more than all its matching: about a tenth of what it does after start-up. A large
 * input's matching pays for it. Qt reads the switch once, as it compiles its first pattern, so
 * one is compiled at once and the environment of the programs the run starts is left as it was;
 * the user's own setting stands.
 */
void match_small_input_without_machine_code(qint64 input_size)
{
    constexpr qint64 small_input = 16 * 1024;
    const char* const switch_name = "QT_ENABLE_REGEXP_JIT";
    if ( input_size >= small_input || qEnvironmentVariableIsSet(switch_name) )
        return;
    qputenv(switch_name, "0");
    (void)QRegularExpression(QStringLiteral("^$")).isValid();
    qunsetenv(switch_name);
}

/// Opens the input of an export or a render. The last of them in a run leaves the document
/// to the end of the run.
std::unique_ptr<OpenedInput> cli_open(const app::cli::ParsedArguments& args, bool last_use)
{
    QString path = args.values.value("file").toString();
    io::ImportExport* importer = format_for_file(path, io::ImportExport::Import);
    if ( !importer || !importer->can_open() )
    {
        print_error(tr("Unknown importer"));
        return {};
    }

    QFile file(path);
    if ( !file.open(QIODevice::ReadOnly) )
    {
        print_error(tr("Could not open input file for reading"));
        return {};
    }
    match_small_input_without_machine_code(file.size());

    auto input = std::make_unique<OpenedInput>();
    input->left_to_the_exit = last_use;
    input->document = std::make_unique<model::Document>(path);
    input->executor = std::make_unique<CliPluginExecutor>(input->document.get());

    QVariantMap options = io_settings(importer->open_settings());
    options["trace"] = args.values.value("trace").toBool();
    auto connection = QObject::connect(importer, &io::ImportExport::message, &log_message);
    bool ok = importer->open(file, path, input->document.get(), options);
    QObject::disconnect(connection);
    if ( !ok )
    {
        print_error(tr("Error loading input file"));
        return {};
    }
    return input;
}

bool cli_export(const app::cli::ParsedArguments& args)
{
    if ( !args.given.contains("file") )
    {
        print_error(tr("You need to specify a file to export"));
        return false;
    }

    QString slug = args.values.value("export-format").toString();
    QString output = args.values.value("export").toString();
    io::ImportExport* exporter =
        slug.isEmpty() ? format_for_file(output, io::ImportExport::Export) : format_for_slug(slug);
    if ( !exporter || !exporter->can_save() )
    {
        print_error(
            tr("Unknown exporter. use --export-format-list for a list of available formats"));
        return false;
    }

    QString input_path = args.values.value("file").toString();
    if ( const QString refusal = RunFiles::of_input(input_path).refusal(output);
         !refusal.isEmpty() )
    {
        print_error(refusal);
        return false;
    }

    auto input = cli_open(args, !args.given.contains("render"));
    if ( !input )
        return false;
    model::Composition* composition = input->composition();
    if ( !composition )
    {
        print_error(tr("The input file has no composition to export"));
        return false;
    }
    if ( const QString refusal =
             RunFiles::of_input(input_path, input->document.get()).refusal(output);
         !refusal.isEmpty() )
    {
        print_error(refusal);
        return false;
    }

    // A regular file is written beside the output and moved over it only once complete: a
    // failed export leaves no empty file and never spoils a file that was there. A FIFO or a
    // device is written in place, never replaced by a regular file.
    io::OutputFile file(output);
    if ( !file.open() )
    {
        print_error(with_reason(tr("Could not open output file for writing"), file.error_string()));
        return false;
    }
    auto connection = QObject::connect(exporter, &io::ImportExport::message, &log_message);
    bool ok = exporter->save(file.device(), output, composition,
                             io_settings(exporter->save_settings(composition)));
    QObject::disconnect(connection);
    if ( !ok )
    {
        file.cancel();
        print_error(tr("Error converting to the output format"));
        return false;
    }
    if ( !file.commit() )
    {
        print_error(tr("Could not write %1: %2").arg(output, file.error_string()));
        return false;
    }
    return true;
}

using Renderer = std::function<bool(model::Composition*, float, QIODevice&, const QByteArray&)>;

bool render_frame_svg(model::Composition* composition, float time, QIODevice& file,
                      const QByteArray&)
{
    const auto& hook = StartupHooks::instance().render_svg_still;
    return hook && hook(composition, time, file);
}

/// Writes one frame; a frame that cannot be written leaves no file behind, and the input is
/// never written over.
bool render_frame(const QString& path, const RunFiles& files, const QByteArray& format,
                  model::Composition* composition, float time, const Renderer& renderer)
{
    if ( const QString refusal = files.refusal(path); !refusal.isEmpty() )
    {
        print_error(refusal);
        return false;
    }
    io::OutputFile file(path);
    image_writer_error.clear();
    QString reason;
    if ( !file.open() )
        reason = file.error_string();
    else if ( !renderer(composition, time, file.device(), format) )
        reason = image_writer_error;
    else if ( file.commit() )
        return true;
    else
        reason = file.error_string();
    file.cancel();
    print_error(with_reason(tr("Could not save to %1").arg(path), reason));
    return false;
}

/**
 * Tells which of many output paths name the input. Only a name its folder held when the
 * render began can be the input or a link to it, so each folder's names are read once and
 * the other paths need no lookup: the lookup of a name that is not there costs the
 * painting thread more than many frames' fills. A name made while the render runs is no
 * more a risk than one made between a lookup and the write that follows it.
 */
class InputGuard
{
public:
    explicit InputGuard(const RunFiles& files) : files_(files) {}

    /// Why path may not be written (one line), or empty when it may.
    QString refusal(const QString& path)
    {
        if ( QFile::encodeName(path).size() > qsizetype(output_guard::longest_name()) ||
             may_be_input(path) )
            return files_.refusal(path);
        return {};
    }

private:
    /// Whether path may be the input: only a name its folder held when the render began.
    bool may_be_input(const QString& path)
    {
        const QFileInfo info(path);
        const QString folder = info.path();
        auto names = names_.find(folder);
        if ( names == names_.end() )
        {
            const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                               QDir::System | QDir::NoDotAndDotDot);
            names = names_.emplace(folder, QSet<QString>(entries.begin(), entries.end())).first;
        }
        return names->second.contains(info.fileName());
    }

    const RunFiles& files_;
    std::map<QString, QSet<QString>> names_;
};

/// The size of composition's frame at time, in whole pixels.
QSizeF frame_size(model::Composition* composition, float time)
{
    const QRectF box = composition->local_bounding_rect(time);
    return QSizeF(std::round(box.width()), std::round(box.height()));
}

/// The whole frames a render of every frame paints: from the first frame cut to a whole
/// number while below the last, counted in 64 bits.
struct FrameSpan
{
    qint64 first = 0;
    qint64 count = 0;

    static FrameSpan of(model::Composition* composition)
    {
        const double first = std::trunc(double(composition->animation->first_frame.get()));
        const double last = composition->animation->last_frame.get();
        const qint64 count = utils::limits::frames_below(first, last);
        // A span within the limit starts at a number far inside 64 bits.
        if ( count == 0 || !utils::limits::export_frames_allowed(count) )
            return {0, count};
        return {qint64(first), count};
    }

    /// Calls func with each frame number in turn.
    template <class Func>
    void for_each(Func&& func) const
    {
        for ( qint64 i = first; i < first + count; ++i )
            func(i);
    }
};

/// Gives the system back the pages the reading of the document freed on this thread: the
/// workers that paint the frames allocate from heaps of their own, which would leave them
/// held beside the frames to the end of the run.
void give_back_freed_memory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

using FramePath = std::function<QString(qint64)>;

/**
 * Frames that take less than this each to paint and write are written one after the other on
 * the calling thread: handing a frame to a painter and a writer and back costs about as much,
 * and starting them more than all the frames of a small animation take.
 */
constexpr std::chrono::microseconds frame_worth_threads{250};
/// What the first frame may take besides: the first use of the painting and of the encoder
/// costs as much on any thread.
constexpr std::chrono::microseconds first_frame_allowance{1000};

/**
 * Paints and writes the first frames of span in turn on this thread, while they take less
 * than first_frame_allowance and frame_worth_threads a frame, and returns how many it did.
 * As with the frames painted on workers, a frame that cannot be painted is told at once, one
 * that cannot be written is added to failed; either makes ok false.
 */
qint64 render_quick_frames_here(model::Composition* composition, const FrameSpan& span,
                                const FramePath& path_of, InputGuard& guard,
                                const QByteArray& format, utils::TransparencyNotice& notice,
                                std::vector<FrameWriter::Failure>& failed, bool& ok)
{
    QImage image;
    bool cleared = false;
    const auto start = std::chrono::steady_clock::now();
    for ( qint64 done = 0; done < span.count; )
    {
        const QString path = path_of(span.first + done);
        QString error;
        if ( const QString refusal = guard.refusal(path); !refusal.isEmpty() )
        {
            print_error(refusal);
            ok = false;
        }
        else if ( !paint_frame_image(composition, float(span.first + done), image, cleared,
                                     &error) )
        {
            print_error(error);
            print_error(tr("Could not save to %1").arg(path));
            ok = false;
            image = QImage();
            cleared = false;
        }
        else
        {
            notice.check(image);
            const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
            if ( QString reason; !write_frame_file(path, format, image, reason) )
            {
                failed.push_back({path, reason});
                ok = false;
            }
            // Cleared, the image reads the same in either format.
            image.fill(Qt::transparent);
            if ( premultiplied )
                image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
            cleared = true;
        }
        done++;
        if ( std::chrono::steady_clock::now() - start >=
             first_frame_allowance + frame_worth_threads * done )
            return done;
    }
    return span.count;
}

/// Paints the frames of span on workers and writes each to path_of(frame) on writers while
/// the next are painted, as render_quick_frames_here() does in turn.
void render_frames_on_workers(model::Composition* composition, const FrameSpan& span,
                              const FramePath& path_of, InputGuard& guard, const QByteArray& format,
                              utils::TransparencyNotice& notice,
                              std::vector<FrameWriter::Failure>& failed, bool& ok)
{
    // Writers are started as the frames outrun them, on the cores the painting leaves: the
    // cores the workers painting a frame at the moment leave, or every core but the calling
    // thread's where it paints the frames in turn. Painters are added only while the writing
    // keeps up with them and leaves them a core (see FrameWorkers::run). The first writer
    // always runs: painters on every core would share one with it, each with the images and
    // the memory a painter holds, and paint no sooner.
    const int cores = model::FrameWorkers::machine_threads();
    const int painter_threads = std::max(1, cores - 1);
    const int painters = model::FrameWorkers::workers_for(composition, span.count, painter_threads);
    const int writer_cores = painters > 0 ? cores : std::max(1, cores - 1);
    const qint64 frame_bytes = model::FrameWorkers::frame_bytes(composition);
    if ( painters > 0 )
        give_back_freed_memory();
    // A writer holds a frame, and one more waits: together no more than the frame budget
    // holds, as the frames in flight are, so that the frames of a large canvas stay within
    // twice the budget.
    const int writers = std::min(
        writer_cores, std::max(model::FrameWorkers::frames_within_budget(frame_bytes) - 1, 1));
    model::FrameWorkers::Painting painting{0};
    FrameWriter writer(writers);
    writer.share_cores(writer_cores, painters > 0 ? &painting : nullptr);
    // A render is the last step of its run.
    writer.leave_spares_to_the_exit();
    // Frames painted on workers each take an image at once.
    const int in_flight = model::FrameWorkers::frames_in_flight(painters, frame_bytes);
    writer.keep_spares(in_flight);
    // Each frame takes an image of the canvas's size: the workers make the first ones while
    // the first frames are painted, no more than the frame budget holds beside them.
    const QSizeF size = frame_size(composition, float(span.first));
    const bool sized =
        size.width() > 0 && size.height() > 0 &&
        utils::limits::render_size_allowed(qint64(size.width()), qint64(size.height()));
    if ( sized && span.count > 1 )
        writer.prepare_spares(
            size.toSize(), QImage::Format_ARGB32_Premultiplied,
            int(std::min<qint64>(span.count - 1,
                                 model::FrameWorkers::frames_within_budget(frame_bytes))));
    // The frames being painted, waiting to be taken or being written share as many images as
    // may be painted at once (one for the frame painted here and one for each writer where
    // this thread paints them in turn): a frame painted while the writers are behind would
    // only wait for them in an image of its own.
    writer.limit_images(painters > 0 ? in_flight : writers + 1);
    // Frames are painted on workers; each comes back here in order to be written.
    auto paint = [&](qint64 i) {
        // A spare image comes back cleared by the writer, off this thread.
        bool cleared = false;
        model::FrameWorkers::Frame frame{
            sized ? writer.frame_image(size.toSize(), QImage::Format_ARGB32_Premultiplied, cleared,
                                       painters > 0 ? &painting : nullptr)
                  : QImage(),
            {}};
        if ( !paint_frame_image(composition, float(i), frame.image, cleared, &frame.error) )
            frame.image = QImage();
        return frame;
    };
    auto take = [&](qint64 i, model::FrameWorkers::Frame& frame) {
        QString path = path_of(i);
        if ( const QString refusal = guard.refusal(path); !refusal.isEmpty() )
        {
            print_error(refusal);
            ok = false;
            return;
        }
        if ( !frame.error.isEmpty() )
        {
            print_error(frame.error);
            print_error(tr("Could not save to %1").arg(path));
            ok = false;
            return;
        }
        notice.check(frame.image);
        writer.write(path, format, std::move(frame.image));
    };
    model::FrameWorkers::run(
        composition, span.first, span.count, paint, take, painter_threads,
        [&writer] { return writer.busy_workers(); }, &painting);
    for ( FrameWriter::Failure& failure : writer.finish() )
    {
        failed.push_back(std::move(failure));
        ok = false;
    }
}

/// Paints the frames of span and writes each to path_of(frame); a frame that cannot be
/// written leaves no file behind and makes the result false. The frames that cannot be
/// written are told last, in frame order; notice sees each frame painted before it is written.
bool render_frames_img(model::Composition* composition, const FrameSpan& span,
                       const FramePath& path_of, const RunFiles& files, const QByteArray& format,
                       utils::TransparencyNotice& notice)
{
    bool ok = true;
    InputGuard guard(files);
    std::vector<FrameWriter::Failure> failed;
    const qint64 done =
        render_quick_frames_here(composition, span, path_of, guard, format, notice, failed, ok);
    if ( done < span.count )
        render_frames_on_workers(composition, {span.first + done, span.count - done}, path_of,
                                 guard, format, notice, failed, ok);
    for ( const FrameWriter::Failure& failure : failed )
        print_error(with_reason(tr("Could not save to %1").arg(failure.path), failure.reason));
    return ok;
}

/// Why every frame of composition cannot be rendered, told before anything is written; empty
/// when they can. Raster frames also need a canvas an image, and a file of image_format, can
/// hold.
QString every_frame_refusal(model::Composition* composition, const FrameSpan& span, bool raster,
                            const QByteArray& image_format)
{
    if ( !utils::limits::export_frames_allowed(span.count) )
        return utils::limits::export_frames_refusal(span.count);
    if ( !raster || span.count == 0 )
        return {};
    const QSizeF size = frame_size(composition, float(span.first));
    const qint64 width = qint64(size.width());
    const qint64 height = qint64(size.height());
    if ( width > 0 && height > 0 && !utils::limits::render_size_allowed(width, height) )
        return utils::limits::render_size_refusal(width, height);
    return utils::limits::format_size_refusal(image_format, width, height);
}

/// Why the frame at time cannot be rendered: outside its range a document shows nothing,
/// which is never the picture asked for. Empty when it can.
QString frame_refusal(model::Composition* composition, float time)
{
    const float first = composition->animation->first_frame.get();
    const float last = composition->animation->last_frame.get();
    if ( !(last > first) || composition->animation->time_visible(time) )
        return {};
    // The range ends before its last frame number: the last frame shown is the whole number
    // below it.
    const double last_shown = std::ceil(double(last)) - 1;
    return tr("Frame %1 is outside the animation, which runs from frame %2 to %3")
        .arg(time)
        .arg(first)
        .arg(last_shown, 0, 'f', 0);
}

/// The time of the one frame --frame asks for: a finite number, whole or not.
bool read_frame_number(const QString& value, float& time)
{
    bool ok = false;
    time = value.toFloat(&ok);
    return ok && std::isfinite(time);
}

/// Tells once a run that its pictures, of image_format, are written opaque: the frames keep
/// their pixels, and where they are transparent the file shows what the format makes of them.
utils::TransparencyNotice transparency_notice(const QByteArray& image_format)
{
    // Our own writers: PNG keeps transparency, BMP drops it as the platform's writer does.
    std::optional<bool> keeps;
    if ( image_format.compare("png", Qt::CaseInsensitive) == 0 )
        keeps = true;
    else if ( image_format.compare("bmp", Qt::CaseInsensitive) == 0 )
        keeps = false;
    return utils::TransparencyNotice(
        image_format, [](const QString& message) { log_message(message, app::log::Warning); },
        keeps);
}

/// Renders as the command line asks; exported names the file the run's export wrote, if any.
int cli_render(const app::cli::ParsedArguments& args, const QString& exported)
{
    if ( !args.given.contains("file") )
    {
        print_error(tr("You need to specify a file to render"));
        return 1;
    }

    QString format = args.values.value("render-format").toString();
    QString output = args.values.value("render").toString();
    QFileInfo output_info(output);
    if ( format.isEmpty() )
    {
        format = output_info.suffix();
        if ( !format.contains("svg") )
            format.clear();
    }
    QByteArray writer_format = format.toUpper().toUtf8();
    const QByteArray image_format =
        writer_format.isEmpty() ? output_info.suffix().toUtf8() : writer_format;
    utils::TransparencyNotice notice = transparency_notice(image_format);
    Renderer renderer = format == "svg"
                            ? Renderer(&render_frame_svg)
                            : Renderer([&notice](model::Composition* composition, float time,
                                                 QIODevice& file, const QByteArray& format) {
                                  return render_frame_img(composition, time, file, format, &notice);
                              });

    // Read before the document is: a frame that is no number would render frame 0 as if it
    // had been asked for.
    QString frame = args.values.value("frame").toString();
    const bool every_frame = frame == "all" || frame == "-" || frame == "*";
    float time = 0;
    if ( !every_frame && !read_frame_number(frame, time) )
    {
        print_error(tr("--frame takes a frame number or \"all\", not \"%1\"").arg(frame));
        return 1;
    }

    QString input_path = args.values.value("file").toString();
    auto input = cli_open(args, true);
    if ( !input )
        return 1;

    model::Composition* composition = input->composition();
    if ( !composition )
    {
        print_error(tr("Could not save to %1").arg(output));
        return 1;
    }

    // Checked before the output folder is made, so that a refused render writes nothing.
    const FrameSpan span = every_frame ? FrameSpan::of(composition) : FrameSpan{};
    const QString refusal =
        every_frame ? every_frame_refusal(composition, span, format != "svg", image_format)
                    : frame_refusal(composition, time);
    if ( !refusal.isEmpty() )
    {
        print_error(refusal);
        return 1;
    }
    RunFiles files = RunFiles::of_input(input_path, input->document.get());
    files.exported = exported;
    if ( const QString written = every_frame ? QString() : files.refusal(output);
         !written.isEmpty() )
    {
        print_error(written);
        return 1;
    }

    QDir folder = output_info.dir();
    if ( !folder.exists() )
        folder.mkpath(".");

    bool ok = true;
    const int digits = frame_digits(composition->animation->last_frame.get());
    if ( !every_frame )
    {
        ok = render_frame(output, files, writer_format, composition, time, renderer);
    }
    else if ( format == "svg" )
    {
        span.for_each([&](qint64 i) {
            ok = render_frame(folder.filePath(frame_file_name(output, i, digits)), files,
                              writer_format, composition, float(i), renderer) &&
                 ok;
        });
    }
    else
    {
        ok = render_frames_img(
            composition, span,
            [&](qint64 i) { return folder.filePath(frame_file_name(output, i, digits)); }, files,
            writer_format, notice);
    }
    return ok ? 0 : 1;
}

/// Why a render of one frame may not run with the export: it would take the export's place,
/// found before either writes anything. Empty when it may.
QString single_frame_over_export(const app::cli::ParsedArguments& args, const QString& exported)
{
    const QString frame = args.values.value("frame").toString();
    if ( exported.isEmpty() || !args.given.contains("render") || frame == "all" || frame == "-" ||
         frame == "*" )
        return {};
    RunFiles files;
    files.exported = exported;
    return files.refusal(args.values.value("render").toString());
}

void print_export_formats()
{
    std::vector<io::ImportExport*> formats;
    qsizetype width = 0;
    for ( io::ImportExport* format : io::IoRegistry::instance().exporters() )
    {
        if ( !format->can_save() )
            continue;
        formats.push_back(format);
        width = std::max(width, format->slug().size());
    }
    for ( io::ImportExport* format : formats )
        app::cli::show_message(format->slug().leftJustified(width, ' ') + " : " + format->name(),
                               false);
}

void print_render_formats()
{
    app::cli::show_message("svg", false);
    for ( const QByteArray& format : QImageWriter::supportedImageFormats() )
        app::cli::show_message(QString::fromUtf8(format), false);
}

} // namespace

int frame_digits(float last_frame)
{
    if ( last_frame == 0 )
        return 1;
    // The count follows the single-precision logarithm, whose rounding gives 10 two digits,
    // 100 three and 1 none; frames of a composition that ends before 0 are never named.
    if ( !(last_frame > 0) )
        return 1;
    float digits = float(std::ceil(double(std::log(last_frame)) / 2.302585092994046));
    return int(digits);
}

QString frame_file_name(const QString& output, qint64 frame, int digits)
{
    QFileInfo info(output);
    return info.baseName() + QString::number(frame).rightJustified(digits, '0') + "." +
           info.completeSuffix();
}

bool paint_frame_image(model::Composition* composition, float time, QImage& image, bool cleared,
                       QString* error)
{
    auto refuse = [error](const QString& message) {
        if ( error )
            *error = message;
        else
            print_error(message);
        return false;
    };
    const QSizeF box = frame_size(composition, time);
    qint64 width = qint64(box.width());
    qint64 height = qint64(box.height());
    // A canvas from a file can ask for gigabytes: refuse it before allocating.
    bool empty = width <= 0 || height <= 0;
    if ( !empty && !utils::limits::render_size_allowed(width, height) )
        return refuse(utils::limits::render_size_refusal(width, height));
    // Painted premultiplied, the format the fill draws straight into; a writer that wants
    // another format converts the finished frame once.
    const QSize size(empty ? 0 : int(width), empty ? 0 : int(height));
    // A frame's image is as large as the canvas: one used before is cleared rather than
    // allocated again, which spares the system handing out fresh pages for every frame.
    if ( image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied ||
         !image.isDetached() )
    {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        cleared = false;
    }
    if ( !empty && image.isNull() )
        return refuse(
            tr("Not enough memory for an image of %1 x %2 pixels").arg(width).arg(height));
    if ( !cleared )
        image.fill(Qt::transparent);
    // A layer of a mask or a translucent group without memory for its image leaves the frame
    // without what it paints: no frame at all is written rather than a wrong one.
    const model::OffscreenFailureWatch watch;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    composition->paint(&painter, time, model::VisualNode::Render);
    painter.end();
    if ( !watch.failure().isEmpty() )
        return refuse(watch.failure());
    return true;
}

bool render_frame_img(model::Composition* composition, float time, QIODevice& file,
                      const QByteArray& format, utils::TransparencyNotice* notice)
{
    QImage image;
    if ( !composition || !paint_frame_image(composition, time, image) )
        return false;
    if ( notice )
        notice->check(image);
    return write_frame_image(image, file, format, &image_writer_error);
}

void cli_main(KelvaneAppCore& app, app::cli::ParsedArguments& args)
{
    install_stderr_listener();

    // Help, the version and a command-line error end the run as the parser decided: nothing
    // given before or after them is exported or rendered, and the exit code stays its own.
    if ( args.exit_requested )
        return;

    auto store = [&args](int code) {
        args.exit_code = code;
        args.exit_requested = true;
    };

    if ( args.flags.contains("export-format-list") )
    {
        initialize_once(app);
        print_export_formats();
        store(0);
        return;
    }

    if ( args.flags.contains("render-format-list") )
    {
        print_render_formats();
        store(0);
        return;
    }

    const QString exported =
        args.given.contains("export") ? args.values.value("export").toString() : QString();
    if ( const QString refusal = single_frame_over_export(args, exported); !refusal.isEmpty() )
    {
        print_error(refusal);
        store(1);
        return;
    }

    if ( args.given.contains("export") )
    {
        initialize_once(app);
        store(cli_export(args) ? 0 : 1);
    }

    if ( args.given.contains("render") )
    {
        initialize_once(app);
        // A failed export stays a failure when the render that follows succeeds.
        int export_code = args.given.contains("export") ? args.exit_code : 0;
        store(std::max(export_code, cli_render(args, exported)));
    }
}

} // namespace kelvane::gui
