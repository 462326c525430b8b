#include "editor/core/model/rasterizer/still_outline.hpp"

namespace kelvane::model {

namespace {

std::atomic<std::size_t> kept_bytes = 0;

/// Takes bytes from the budget; false, with nothing taken, where they do not fit.
bool take_budget(std::size_t bytes)
{
    std::size_t kept = kept_bytes.load(std::memory_order_relaxed);
    do
    {
        if ( kept + bytes > StillOutline::budget )
            return false;
    } while ( !kept_bytes.compare_exchange_weak(kept, kept + bytes, std::memory_order_relaxed) );
    return true;
}

void give_back(std::size_t bytes)
{
    kept_bytes.fetch_sub(bytes, std::memory_order_relaxed);
}

/// What an allocation of size costs beside it, as the allocator keeps it.
constexpr std::size_t allocated(std::size_t size)
{
    return size + 16;
}

} // namespace

StillOutline::StillOutline(bool flattens) : flattens_(flattens) {}

StillOutline::~StillOutline()
{
    for ( const Node* node = flattenings_.load(std::memory_order_acquire); node; )
    {
        const Node* next = node->next;
        give_back(node->bytes);
        delete node;
        node = next;
    }
}

std::size_t StillOutline::bytes_kept()
{
    return kept_bytes.load(std::memory_order_relaxed);
}

const Flattening* StillOutline::flattening(double threshold) const
{
    for ( const Node* node = flattenings_.load(std::memory_order_acquire); node; node = node->next )
        if ( node->flattening->threshold == threshold )
            return node->flattening.get();
    return nullptr;
}

bool StillOutline::keeps_more() const
{
    const Node* head = flattenings_.load(std::memory_order_acquire);
    return (!head || head->depth < max_flattenings) &&
           kept_bytes.load(std::memory_order_relaxed) < budget;
}

void StillOutline::keep(const Flattening& made) const
{
    const std::size_t bytes =
        allocated(sizeof(Node)) + allocated(sizeof(Flattening)) +
        (made.points.empty() ? 0 : allocated(made.points.size() * sizeof(QPointF)));
    if ( !take_budget(bytes) )
        return;
    const double threshold = made.threshold;
    // A copy of the size it needs: the one made serves the next shape.
    auto node = std::make_unique<Node>(Node{std::make_unique<Flattening>(made), nullptr, 1, bytes});
    // Another thread may keep one meanwhile, for this threshold or another: this one goes in
    // front of what is kept, unless that holds one for the same threshold or is full.
    const Node* head = flattenings_.load(std::memory_order_acquire);
    do
    {
        if ( (head && head->depth >= max_flattenings) || flattening(threshold) )
        {
            give_back(bytes);
            return;
        }
        node->next = head;
        node->depth = head ? head->depth + 1 : 1;
    } while ( !flattenings_.compare_exchange_weak(head, node.get(), std::memory_order_acq_rel,
                                                  std::memory_order_acquire) );
    node.release();
}

const StillOutline* StillOutlineSlot::publish(bool flattens) const
{
    constexpr std::size_t bytes = allocated(sizeof(StillOutline));
    static_assert(alignof(StillOutline) > (changing | straight));
    if ( !take_budget(bytes) )
        return nullptr;
    auto made = std::make_unique<StillOutline>(flattens);
    const std::uintptr_t word =
        reinterpret_cast<std::uintptr_t>(made.get()) | (flattens ? 0 : straight);
    std::uintptr_t expected = 0;
    if ( word_.compare_exchange_strong(expected, word, std::memory_order_acq_rel,
                                       std::memory_order_acquire) )
        return made.release();
    give_back(bytes);
    return outline_in(expected);
}

void StillOutlineSlot::mark_changing() const
{
    std::uintptr_t expected = 0;
    word_.compare_exchange_strong(expected, changing, std::memory_order_acq_rel,
                                  std::memory_order_acquire);
}

void StillOutlineSlot::drop()
{
    if ( const StillOutline* outline = outline_in(word_.exchange(0, std::memory_order_acq_rel)) )
    {
        delete outline;
        give_back(allocated(sizeof(StillOutline)));
    }
}

} // namespace kelvane::model
