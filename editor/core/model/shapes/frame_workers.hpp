#pragma once

#include <atomic>
#include <functional>

#include <QImage>
#include <QString>

class QObject;

namespace kelvane::model {

class Composition;
class DocumentNode;

/**
 * Paints the frames of a span on several threads at once and hands them to the caller one by
 * one, in order, on the caller's thread.
 *
 * Painting takes the time as an argument, so frames at different times can be painted at
 * once from one document as long as painting only reads it. Before the workers start,
 * everything the shape tree computes lazily is brought up to date on the calling thread
 * (ShapeElement::prepare_painting()), and on the workers the caches kept per time are passed
 * over (computed, not stored). Kinds of node not known to paint so keep their documents on
 * one thread: see paints_on_workers().
 *
 * Each worker paints whole frames without the helper threads a large fill shares its rows
 * with: one level of parallel work costs less processor time than two.
 *
 * What does not change with time may still be kept: made in prepare(), or once by whichever
 * thread first asks for it, and then only read, by every worker without a lock.
 */
class FrameWorkers
{
public:
    /// What painting a frame gave: its image, or why there is none.
    struct Frame
    {
        QImage image;
        /// Empty when the frame was painted.
        QString error;
    };

    /// Paints one frame, on a worker (or on the calling thread when the frames are painted in
    /// turn). An exception it throws reaches the caller of run() in the frame's place.
    using Paint = std::function<Frame(qint64 frame)>;
    /// Takes each painted frame, on the calling thread, in order of the frames.
    using Take = std::function<void(qint64 frame, Frame& painted)>;
    /// How many threads taking the frames keeps at work besides the calling thread (writers of
    /// the frames, say), asked on the calling thread.
    using TakerThreads = std::function<int()>;
    /// The workers of a run painting a frame at the moment, kept by run() for a taker that
    /// shares the cores with them; read on any thread.
    using Painting = std::atomic<int>;

    /// The threads frames are painted on: the cores this process may run on, at least one and
    /// no more than max_threads.
    static int machine_threads();
    static constexpr int max_threads = 64;

    /// Whether every node that painting composition reaches (its own tree, the compositions
    /// its layers show and the assets they use) paints the same on several threads at once.
    static bool paints_on_workers(const Composition* composition);
    /// The same for one node and the nodes below it.
    static bool paints_on_workers(const DocumentNode* node);

    /// How many workers run() gives count frames of composition when asked for threads
    /// (as there): 0 when they are painted in turn on the calling thread. No more than the
    /// frames in flight a frame of composition's size allows.
    static int workers_for(const Composition* composition, qint64 count, int threads = 0);
    /**
     * Bytes the frames of a run, being painted or waiting to be taken, may hold at once. A
     * frame of the largest canvas a render allows (16384 pixels a side) takes a gigabyte: one
     * for each core would ask for more memory than the machine has. A gigabyte keeps frames
     * of 8192 pixels a side four in flight and leaves frames of usual sizes bounded by the
     * cores alone; a taker that holds as many again (writers of the frames) keeps the run's
     * frames within about twice it.
     */
    static constexpr qint64 frame_memory_budget = qint64(1) << 30;
    /// The bytes of a frame of composition's size, four a pixel.
    static qint64 frame_bytes(const Composition* composition);
    /// Frames of frame_bytes each that frame_memory_budget holds, at least one.
    static int frames_within_budget(qint64 frame_bytes);
    /// Frames painted and not yet taken (or being painted) at most, with workers workers and
    /// frames of frame_bytes each: no more than frame_memory_budget holds, and at least one.
    static int frames_in_flight(int workers, qint64 frame_bytes = 0);
    /// Frames each run paints ahead beyond one per worker, so that a worker that finishes
    /// early finds another frame while the next to take is still being painted. One does:
    /// each frame further ahead holds an image of the canvas's size and paints no sooner.
    static constexpr int lead = 1;

    /// True on the thread of a frame worker while it paints.
    static bool on_worker();

    /// Whether node may keep on this thread what it works out for one time: on node's own
    /// thread, and not on a frame worker. Frames painted at once, or a file written on another
    /// thread while node's own paints it, would each store their own time there; such readers
    /// work it out and keep nothing.
    static bool keeps_per_time(const QObject* node);

    /**
     * Paints frames [first, first + count) with paint and gives each to take, in order.
     * The frames are painted on up to threads workers (machine_threads() when 0) where there
     * are several and composition paints_on_workers(), each in turn on the calling thread
     * otherwise. At most frames_in_flight() frames (of composition's size) are being painted
     * or wait to be taken at once, which bounds a run's memory by the cores and the frame size
     * rather than the frames. The workers share the offscreen images' budget among them
     * (share_offscreen_budget()). An exception
     * from paint or take stops the run once the workers are done with the frames they hold,
     * and goes on to the caller.
     *
     * A run starts with a few workers and adds one each time the caller waits long for a
     * frame, while the workers and taker_threads() (when given) leave one of the
     * machine_threads() free: a worker beyond the cores would only share one with another.
     * painting, when given, counts the workers painting a frame at each moment.
     */
    static void run(const Composition* composition, qint64 first, qint64 count, const Paint& paint,
                    const Take& take, int threads = 0, const TakerThreads& taker_threads = {},
                    Painting* painting = nullptr);

    /// Brings what painting computes on first use up to date for node and the nodes below it,
    /// so that workers only read it.
    static void prepare(const DocumentNode* node);
};

} // namespace kelvane::model
