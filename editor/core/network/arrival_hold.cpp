/*
 * Counts living holds and collects callbacks until the last hold's destructor posts them to their
 * receivers' event loops.
 */
#include "editor/core/network/arrival_hold.hpp"

#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>

namespace kelvane::network {

namespace {

/// How many holds live, and what arrived meanwhile.
int holds = 0;
std::vector<std::pair<QPointer<QObject>, std::function<void()>>> kept;

} // namespace

ArrivalHold::ArrivalHold()
{
    holds++;
}

ArrivalHold::~ArrivalHold()
{
    if ( --holds > 0 )
        return;
    // Taking the list out first leaves kept empty for the next hold; a receiver destroyed
    // meanwhile reads as null and its callback is dropped.
    for ( auto& [receiver, arrived] : std::exchange(kept, {}) )
        if ( receiver )
            QMetaObject::invokeMethod(receiver, std::move(arrived), Qt::QueuedConnection);
}

bool ArrivalHold::active()
{
    return holds > 0;
}

// Call this while active(): only the end of a last hold empties the list.
void ArrivalHold::after(QObject* receiver, std::function<void()> arrived)
{
    kept.emplace_back(receiver, std::move(arrived));
}

} // namespace kelvane::network
