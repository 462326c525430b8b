#pragma once

#include <functional>

class QObject;

namespace kelvane::network {

/**
 * While one lives, what downloads bring is kept back by those that read it (font loaders, the
 * pictures a document links to): a document being written on another thread sees no change.
 * When the last one goes, what was kept is handed on from the event loop. The GUI thread's
 * alone.
 */
class ArrivalHold
{
public:
    ArrivalHold();
    ~ArrivalHold();
    ArrivalHold(const ArrivalHold&) = delete;
    ArrivalHold& operator=(const ArrivalHold&) = delete;

    /// Whether one lives.
    static bool active();
    /// Runs arrived in receiver's thread once no hold lives, if receiver still exists then.
    static void after(QObject* receiver, std::function<void()> arrived);
};

} // namespace kelvane::network
