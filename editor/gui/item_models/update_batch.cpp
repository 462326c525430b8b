#include "update_batch.hpp"

#include <vector>

#include <QObject>
#include <QPointer>

namespace kelvane::gui {

namespace {

struct Pending
{
    QPointer<QObject> receiver;
    const QObject* address;
    int key;
    std::function<void()> update;
};

struct State
{
    int depth = 0;
    std::vector<Pending> pending;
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
    // Few receivers wait at once (a handful of views), so a scan is enough.
    for ( Pending& entry : s.pending )
    {
        if ( entry.address == receiver && entry.key == key )
        {
            entry.receiver = receiver;
            entry.update = std::move(update);
            return;
        }
    }
    s.pending.push_back({receiver, receiver, key, std::move(update)});
}

} // namespace kelvane::gui
