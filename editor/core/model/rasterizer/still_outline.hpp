#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QPointF>
#include <QRectF>

namespace kelvane::model {

/**
 * A still shape's outline as the direct fill flattens it for one flatness threshold: the
 * points it adds, in the shape's own coordinates, the first one starting the subpath. Where
 * the fill declines the shape, no points and `declined`.
 */
struct Flattening
{
    double threshold = 0;
    std::vector<QPointF> points;
    bool declined = false;
};

/**
 * What a shape whose geometry has no keyframes gives at every frame alike, kept from one frame
 * to the next: its outline's bounds and its flattenings for the few thresholds it is filled at.
 *
 * Made once, by whichever thread first asks, and then only read, with flattenings added by
 * whichever thread first makes one (none is ever replaced while frames are painted). All kept
 * outlines together stay within a budget, past which nothing more is kept.
 */
class StillOutline
{
public:
    explicit StillOutline(bool flattens);
    ~StillOutline();
    StillOutline(const StillOutline&) = delete;
    StillOutline& operator=(const StillOutline&) = delete;

    /// The bounds of the shape's bezier, as measure() gives them (Bezier::bounding_box) when
    /// first asked: most shapes are never asked, and a curve's bounds cost its extremes.
    /// Once measured, a load tells so; the first measurement takes a lock that all outlines
    /// share, which unlike a once flag asks the system for nothing when no thread waits on it
    /// (a document of many shapes has their bounds measured one after the other).
    template <class Measure>
    const QRectF& bounds(const Measure& measure) const
    {
        if ( !bounds_measured_.load(std::memory_order_acquire) )
        {
            std::lock_guard lock(measuring_);
            if ( !bounds_measured_.load(std::memory_order_relaxed) )
            {
                bounds_ = measure();
                bounds_measured_.store(true, std::memory_order_release);
            }
        }
        return bounds_;
    }

    /// Whether the fill flattens part of the outline (a curve, or an edge a unit long or less).
    /// One of long straight edges only is added as quickly as a flattening would be read
    /// back: none is kept.
    bool flattens() const { return flattens_; }

    /// The flattening kept for threshold, null when none is.
    const Flattening* flattening(double threshold) const;
    /// Keeps a copy of made, unless the outline already keeps as many as it may or the budget
    /// is spent.
    void keep(const Flattening& made) const;
    /// Whether keep may still keep one: not once the outline keeps as many as it may or the
    /// budget is spent.
    bool keeps_more() const;

    /// Thresholds one outline keeps flattenings for: a canvas zoomed now and then, an export
    /// at another size, a transform scaled now and then.
    static constexpr int max_flattenings = 4;
    /// The bytes all kept outlines may take together.
    static constexpr std::size_t budget = std::size_t(64) << 20;
    /// The bytes all kept outlines take now.
    static std::size_t bytes_kept();

private:
    struct Node
    {
        std::unique_ptr<Flattening> flattening;
        const Node* next;
        int depth;
        std::size_t bytes;
    };

    static inline std::mutex measuring_;
    mutable std::atomic<bool> bounds_measured_{false};
    mutable QRectF bounds_;
    bool flattens_;
    mutable std::atomic<const Node*> flattenings_{nullptr};
};

/**
 * Where a shape keeps its StillOutline: published once by whichever thread makes it first,
 * dropped when the shape changes (in the editor, never while frames are painted). Until then
 * it may instead tell that the shape was found to change with time, which spares a shape
 * animated at every frame the look at each of its properties. One load tells the state, and
 * whether a kept outline flattens, without a visit to the outline's memory: a fill of many
 * plain still rectangles would otherwise wait on that memory for each of them.
 */
class StillOutlineSlot
{
public:
    StillOutlineSlot() = default;
    ~StillOutlineSlot() { drop(); }
    StillOutlineSlot(const StillOutlineSlot&) = delete;
    StillOutlineSlot& operator=(const StillOutlineSlot&) = delete;

    /// The word for a shape found to change with time.
    static constexpr std::uintptr_t changing = 1;
    /// Marks the word of an outline without curves.
    static constexpr std::uintptr_t straight = 2;

    /// Null, changing, or a kept outline's address (with straight where it does not flatten).
    std::uintptr_t word() const { return word_.load(std::memory_order_acquire); }
    /// The outline a word names; null for none or changing.
    static const StillOutline* outline_in(std::uintptr_t word)
    {
        return reinterpret_cast<const StillOutline*>(word & ~(changing | straight));
    }

    /// Keeps an outline (one that flattens or not) unless another thread kept one first; the one
    /// kept, or null where the budget is spent.
    const StillOutline* publish(bool flattens) const;
    /// Notes that the shape changes with time, unless something else is known already.
    void mark_changing() const;
    void drop();

private:
    mutable std::atomic<std::uintptr_t> word_{0};
};

} // namespace kelvane::model
