#include "editor/core/model/shapes/frame_workers.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <QSet>
#include <QThread>

#ifdef __linux__
#include <sched.h>
#endif

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/shape_element.hpp"
#include "editor/core/model/rasterizer/offscreen_budget.hpp"
#include "editor/core/model/rasterizer/path_rasterizer.hpp"

namespace kelvane::model {

namespace {

thread_local bool on_frame_worker = false;

/// Marks the thread it lives on as a frame worker, whose fills share no rows with helpers and
/// whose frames take their share of the offscreen budget with frames_at_once others.
struct WorkerMark
{
    explicit WorkerMark(int frames_at_once)
    {
        on_frame_worker = true;
        share_fills_on_this_thread(false);
        share_offscreen_budget(frames_at_once);
    }
    ~WorkerMark()
    {
        on_frame_worker = false;
        share_fills_on_this_thread(true);
        share_offscreen_budget(1);
    }
};

/**
 * The kinds of node that paint only from what the shape tree holds and what prepare() made,
 * computing what they need as they go, and so paint alike on several threads at once. Any
 * kind not named here (one a plugin or a later version adds) keeps its document on one thread
 * until it is shown to.
 */
const QSet<QString>& kinds_painting_on_workers()
{
    static const QSet<QString> kinds{
        // Containers of the document and of its assets.
        QStringLiteral("Assets"),
        QStringLiteral("NamedColorList"),
        QStringLiteral("BitmapList"),
        QStringLiteral("GradientColorsList"),
        QStringLiteral("GradientList"),
        QStringLiteral("CompositionList"),
        QStringLiteral("FontList"),
        // Pictures, drawn from an image decoded when the bitmap was loaded.
        QStringLiteral("Bitmap"),
        // Brushes: plain values looked up at the time painted.
        QStringLiteral("NamedColor"),
        QStringLiteral("GradientColors"),
        QStringLiteral("Gradient"),
        // Fonts are only read by text, on the calling thread in prepare().
        QStringLiteral("EmbeddedFont"),
        // The shape tree.
        QStringLiteral("Composition"),
        QStringLiteral("Layer"),
        QStringLiteral("Group"),
        QStringLiteral("PreCompLayer"),
        QStringLiteral("Rect"),
        QStringLiteral("Ellipse"),
        QStringLiteral("PolyStar"),
        QStringLiteral("Path"),
        QStringLiteral("Image"),
        // Text lays out its lines and outlines its glyphs in prepare(), through Qt's font
        // engines; along a followed shape it bends the prepared glyphs for each frame.
        QStringLiteral("TextShape"),
        QStringLiteral("Fill"),
        QStringLiteral("Stroke"),
        QStringLiteral("Trim"),
        QStringLiteral("Repeater"),
        QStringLiteral("ZigZag"),
        QStringLiteral("RoundCorners"),
        QStringLiteral("InflateDeflate"),
        QStringLiteral("OffsetPath"),
    };
    return kinds;
}

/// The whole of what a composition's painting can reach: its document's assets hold every
/// composition a layer may show and every brush a styler may use.
const DocumentNode* reach_of(const Composition* composition)
{
    if ( composition->document() && composition->document()->assets() )
        return composition->document()->assets();
    return composition;
}

/**
 * One run over several workers: the frames they paint, waiting to be taken in order.
 *
 * It starts with a few workers and adds one each time the caller waits long for a frame, up
 * to the most it may have: a run whose frames are taken no faster than a few workers paint
 * them (written out more slowly than they are painted) spares the others' start-up, their
 * memory and the images they would hold. Nor does it add one where the workers and the
 * taker's threads already keep every core at work: the frames would come no sooner, each
 * painted more slowly.
 */
class Run
{
public:
    Run(qint64 first, qint64 count, int threads, qint64 frame_bytes,
        const FrameWorkers::Paint& paint, const FrameWorkers::TakerThreads& taker_threads,
        FrameWorkers::Painting* painting)
        : first(first), count(count), most_workers(threads), frame_bytes(frame_bytes),
          cores(FrameWorkers::machine_threads()), paint(paint), taker_threads(taker_threads),
          painting(painting)
    {
        workers.reserve(std::size_t(threads));
        for ( int i = 0; i < std::min(threads, first_workers); i++ )
            start_worker();
    }

    /// Lets the workers finish the frames they hold, and waits for them.
    ~Run()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        room.notify_all();
        for ( std::thread& worker : workers )
            worker.join();
    }

    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    /// Waits for the frame at index (from the first) and takes it from the run; the next
    /// frames may be painted meanwhile. Rethrows what painting it threw.
    FrameWorkers::Frame take(qint64 index)
    {
        Slot slot;
        {
            std::unique_lock lock(mutex);
            auto is_ready = [&] { return ready.count(index) > 0; };
            // A frame quicker than starting a worker would not come sooner with another, nor
            // would one once every frame is in a worker's hands.
            if ( !painted.wait_for(lock, worth_a_worker, is_ready) && started < most_workers &&
                 next < count && cores_left() )
            {
                lock.unlock();
                start_worker();
                lock.lock();
            }
            painted.wait(lock, is_ready);
            auto found = ready.find(index);
            slot = std::move(found->second);
            ready.erase(found);
            taken = index + 1;
        }
        room.notify_all();
        if ( slot.error )
            std::rethrow_exception(slot.error);
        return std::move(slot.frame);
    }

private:
    struct Slot
    {
        FrameWorkers::Frame frame;
        std::exception_ptr error;
    };

    /// Whether another worker would find a core that the workers and the taker leave free.
    bool cores_left() const { return started + (taker_threads ? taker_threads() : 0) < cores; }

    /// Only the caller starts workers: no other thread touches the list of them.
    void start_worker()
    {
        {
            std::lock_guard lock(mutex);
            started++;
        }
        workers.emplace_back([this] { work(); });
    }

    void work()
    {
        WorkerMark mark(most_workers);
        std::unique_lock lock(mutex);
        while ( true )
        {
            room.wait(lock, [&] {
                return stopping || next >= count ||
                       next < taken + FrameWorkers::frames_in_flight(started, frame_bytes);
            });
            if ( stopping || next >= count )
                return;
            const qint64 index = next++;
            lock.unlock();
            if ( painting )
                painting->fetch_add(1);
            Slot slot;
            try
            {
                slot.frame = paint(first + index);
            }
            catch ( ... )
            {
                slot.error = std::current_exception();
            }
            if ( painting )
                painting->fetch_sub(1);
            lock.lock();
            ready.emplace(index, std::move(slot));
            painted.notify_one();
        }
    }

    /// Workers a run starts with.
    static constexpr int first_workers = 2;
    /// How long the caller waits for a frame before it starts another worker: about what
    /// starting one costs, its first frame's memory included.
    static constexpr std::chrono::microseconds worth_a_worker{500};

    const qint64 first;
    const qint64 count;
    const int most_workers;
    const qint64 frame_bytes;
    const int cores;
    const FrameWorkers::Paint& paint;
    const FrameWorkers::TakerThreads& taker_threads;
    FrameWorkers::Painting* const painting;

    std::mutex mutex;
    std::condition_variable painted; ///< a frame joined ready (only the caller waits on it)
    std::condition_variable room;    ///< a frame was taken, or the run stops
    std::map<qint64, Slot> ready;
    qint64 next = 0;  ///< the next frame to paint
    qint64 taken = 0; ///< frames taken so far
    int started = 0;  ///< workers started so far
    bool stopping = false;
    std::vector<std::thread> workers;
};

} // namespace

int FrameWorkers::machine_threads()
{
    int cores = 0;
#ifdef __linux__
    // The cores this process may run on, which a CPU set narrows below the machine's.
    cpu_set_t set;
    if ( sched_getaffinity(0, sizeof(set), &set) == 0 )
        cores = CPU_COUNT(&set);
#endif
    if ( cores <= 0 )
        cores = int(std::min(std::thread::hardware_concurrency(), unsigned(max_threads)));
    return std::clamp(cores, 1, max_threads);
}

bool FrameWorkers::on_worker()
{
    return on_frame_worker;
}

bool FrameWorkers::keeps_per_time(const QObject* node)
{
    return !on_frame_worker && node->thread() == QThread::currentThread();
}

namespace {

/// Whether node and the nodes below it are all of kinds that paint on workers. A document
/// holds many nodes of a few classes: each class's name is looked up once a walk.
bool tree_paints_on_workers(const DocumentNode* node,
                            std::unordered_map<const QMetaObject*, bool>& known)
{
    auto kind = known.try_emplace(node->metaObject(), false);
    if ( kind.second )
        kind.first->second = kinds_painting_on_workers().contains(node->type_name());
    if ( !kind.first->second )
        return false;
    for ( const DocumentNode* child : node->docnode_children() )
        if ( !tree_paints_on_workers(child, known) )
            return false;
    return true;
}

} // namespace

bool FrameWorkers::paints_on_workers(const DocumentNode* node)
{
    std::unordered_map<const QMetaObject*, bool> known;
    return tree_paints_on_workers(node, known);
}

bool FrameWorkers::paints_on_workers(const Composition* composition)
{
    return composition && paints_on_workers(reach_of(composition));
}

void FrameWorkers::prepare(const DocumentNode* node)
{
    if ( auto element = qobject_cast<const ShapeElement*>(node) )
        element->prepare_painting();
    for ( const DocumentNode* child : node->docnode_children() )
        prepare(child);
}

int FrameWorkers::workers_for(const Composition* composition, qint64 count, int threads)
{
    if ( threads <= 0 )
        threads = machine_threads();
    threads = int(std::min<qint64>(std::min(threads, max_threads), count));
    // A worker beyond the frames the budget keeps in flight would only wait.
    threads = std::min(threads, frames_in_flight(threads, frame_bytes(composition)));
    if ( threads <= 1 || !paints_on_workers(composition) )
        return 0;
    return threads;
}

qint64 FrameWorkers::frame_bytes(const Composition* composition)
{
    return composition ? image_bytes(composition->size()) : 0;
}

int FrameWorkers::frames_within_budget(qint64 frame_bytes)
{
    if ( frame_bytes <= 0 )
        return std::numeric_limits<int>::max();
    return int(
        std::clamp<qint64>(frame_memory_budget / frame_bytes, 1, std::numeric_limits<int>::max()));
}

int FrameWorkers::frames_in_flight(int workers, qint64 frame_bytes)
{
    return std::min(workers <= 0 ? 1 : workers + lead, frames_within_budget(frame_bytes));
}

void FrameWorkers::run(const Composition* composition, qint64 first, qint64 count,
                       const Paint& paint, const Take& take, int threads,
                       const TakerThreads& taker_threads, Painting* painting)
{
    if ( count <= 0 )
        return;
    threads = workers_for(composition, count, threads);
    if ( threads == 0 )
    {
        for ( qint64 frame = first; frame < first + count; frame++ )
        {
            Frame painted = paint(frame);
            take(frame, painted);
        }
        return;
    }

    prepare(reach_of(composition));
    Run run(first, count, threads, frame_bytes(composition), paint, taker_threads, painting);
    for ( qint64 index = 0; index < count; index++ )
    {
        Frame painted = run.take(index);
        take(first + index, painted);
    }
}

} // namespace kelvane::model
