#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace kelvane::gui::test {

/// What one run of the program gave.
struct RunResult
{
    int exit_code = -1;
    QString out;
    QString err;
};

/**
 * A private folder with its own home, configuration and data folders, so runs never read or
 * change the user's settings, plugins or log.
 */
class Sandbox
{
public:
    Sandbox();

    QString path(const QString& name) const { return dir.filePath(name); }
    /// Runs the program with arguments in the sandbox folder.
    RunResult run(const QStringList& arguments) const;
    /// One command for run_all: a program (empty for this one) and its arguments.
    struct Command
    {
        QString program;
        QStringList arguments;
    };
    /// Runs the commands, several at a time, and gives their results in order.
    std::vector<RunResult> run_all(const std::vector<Command>& commands, int at_once = 6) const;
    /// The environment of every run: the private folders and the offscreen platform.
    QProcessEnvironment environment() const;

    /**
     * Writes a native document: a width x height composition ending at last_frame with a red
     * rectangle that moves from the left edge to the right one over the first 60 frames, and a
     * layer excluded from rendering that covers everything in blue.
     */
    void write_document(const QString& name, int width, int height, float last_frame) const;
    /// Writes a native document of text ending at last_frame: two lines moving down over the
    /// first 60 frames and a line going along a curve from an offset animated over them.
    void write_text_document(const QString& name, int width, int height, float last_frame) const;

    QTemporaryDir dir;
    /// Variables set for every run on top of the private folders.
    QMap<QString, QString> extra_environment;
    /// Variables every run goes without (applied after the ones set).
    QStringList removed_environment;
    /// The address space each run may take, in bytes (its RLIMIT_AS); 0 leaves it unlimited.
    /// A run beyond it finds allocations failing, as on a machine out of memory.
    qint64 address_space_limit = 0;
};

/// The program being tested.
QString program_path();

/// Where taskset is installed; empty where it is not.
QString taskset_path();

/// The arguments that have taskset run the program on one of the cores this process may use,
/// its own arguments to follow; empty where that cannot be done.
QStringList one_core_arguments();

/// The same for count of those cores (or all of them where there are fewer).
QStringList cores_arguments(int count);

/**
 * Runs the program (this one when empty) in the sandbox folder, its messages discarded, and
 * gives its own peak resident memory in KiB (none of this process's), or -1 when it failed. With until_idle the program is
 * one that runs until closed (the window): it is stopped once it has used no processor time
 * for a second, and its peak until then is given. With may_fail an exit status other than 0
 * still gives the peak (a conversion refused once made).
 */
long run_measured(const Sandbox& box, const QStringList& arguments, const QString& program = {},
                  bool until_idle = false, bool may_fail = false);

/// The processor time (user and system, every thread) of the last run_measured on this
/// thread, in seconds: what benchmarks on a busy machine compare, where wall times are noisy.
double last_run_processor_seconds();

/// Writes an SVG document of count plain 8 x 8 red rectangles in rows of a thousand, on a
/// square page of the given size.
void write_plain_rectangles_svg(const QString& path, int count, int page = 1000);

/// An SVG canvas of side pixels painted red through depth masks, each mask's white square
/// masked by the one before: every mask covers the whole canvas.
QByteArray nested_masks(int depth, int side);

/// An SVG canvas of side pixels painted red within depth nested groups, each opening with
/// open (a group element) and holding extra before the next; defs come first.
QByteArray nested_groups(int depth, int side, const QByteArray& open, const QByteArray& defs = {},
                         const QByteArray& extra = {});

/**
 * An SVG document, a 200 x 200 page, with a green square under a luminance mask: a white page
 * and, over it, shapes small squares spread over the page that cut holes, black, or every
 * fifth one grey, which covers by half.
 */
QByteArray luminance_mask_svg(int shapes);

/// As luminance_mask_svg, but of larger squares in four greys, most of them lying over some
/// before them: each covers by its own grey where it lies over others. The page is drawn
/// `pixels` pixels a side.
QByteArray overlapping_greys_svg(int shapes, int pixels = 200);

/// A 200 x 200 Lottie animation of one frame: a red layer with `masks` masks of small squares
/// spread over it, in mode "s" (each takes away its square) or "i" (each keeps the square it
/// shares with the masks before: there each square is the page less a margin of its own).
/// Notched, each of those squares has a notch cut in from below to a point of its own,
/// which leaves it concave.
QByteArray masked_lottie(int masks, char mode, bool notched = false);

/// An SVG document, 400 x 100, of one text of `characters` characters, words and spaces, on
/// one line: from the first, what fits the page shows. The text's element takes the attributes
/// given besides its place and font (a stroke, say).
QByteArray long_text_svg(int characters, const QByteArray& attributes = {});

/// Writes text to path, making its folder; false when it could not.
bool write_text_file(const QString& path, const QByteArray& text);

/// A Lottie animation drawn in a composition `reduction` times smaller: its layers put in a
/// pre-composition scaled down to fit, as a user makes the small cells of a sprite sheet.
QByteArray in_small_cells(const QByteArray& lottie, int reduction);

/// A plugin in the sandbox's data folder, enabled in its settings, whose format "boxes" reads
/// an SVG document under another extension through the built-in SVG reader, and in.boxes, a
/// 40 x 30 document for it.
void write_boxes_plugin(const Sandbox& box);

} // namespace kelvane::gui::test
