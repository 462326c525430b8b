#include "update_batch.hpp"

#include <unordered_map>
#include <vector>

#include <QObject>
#include <QPointer>

namespace kelvane::app {

namespace {

struct Pending
{
    QPointer<QObject> receiver;
    const QObject* address;
    int key;
    std::function<void()> update;
};

struct PendingKey
{
    const QObject* address;
    int key;
    bool operator==(const PendingKey& other) const = default;
};

struct PendingKeyHash
{
    std::size_t operator()(const PendingKey& key) const
    {
        return std::hash<const void*>()(key.address) ^
               (std::size_t(key.key) * 0x9e3779b97f4a7c15ull);
    }
};

struct State
{
    int depth = 0;
    std::vector<Pending> pending;
    /// Where each receiver and key waits in `pending`: a batch over thousands of rows holds
    /// an update for each of their row items.
    std::unordered_map<PendingKey, std::size_t, PendingKeyHash> places;
};

// The GUI runs on one thread; batches never cross threads.
State& state()
{
    static State instance;
    return instance;
}

} // namespace

UpdateBatch::UpdateBatch()
{
    ++state().depth;
}

UpdateBatch::~UpdateBatch()
{
    State& s = state();
    if ( --s.depth > 0 )
        return;
    // Updates run outside any batch, so what they ask for in turn runs at once.
    while ( !s.pending.empty() )
    {
        std::vector<Pending> due = std::move(s.pending);
        s.pending.clear();
        s.places.clear();
        for ( Pending& entry : due )
            if ( entry.receiver )
                entry.update();
    }
}

bool UpdateBatch::active()
{
    return state().depth > 0;
}

void UpdateBatch::run(QObject* receiver, int key, std::function<void()> update)
{
    State& s = state();
    if ( s.depth == 0 )
    {
        update();
        return;
    }
    auto [place, added] = s.places.try_emplace(PendingKey{receiver, key}, s.pending.size());
    if ( !added )
    {
        Pending& entry = s.pending[place->second];
        entry.receiver = receiver;
        entry.update = std::move(update);
        return;
    }
    s.pending.push_back({receiver, receiver, key, std::move(update)});
}

} // namespace kelvane::app
