#pragma once

#include <functional>

class QObject;

namespace kelvane::app {

/**
 * One user action that changes many objects at once (deleting a selection, undoing that):
 * while a batch lives, the views' costly refreshes that each change would ask for (a selection
 * box, a row layout, the current object of every dock) wait and run once each when the
 * outermost batch ends, still within the action. Outside a batch they run at once, as before.
 */
class UpdateBatch
{
public:
    UpdateBatch();
    ~UpdateBatch();
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

    static bool active();

    /// Runs update now outside a batch. Inside one, keeps it for the end, one per receiver
    /// and key: a later request replaces the earlier one in its place, and a receiver
    /// destroyed meanwhile gets none.
    static void run(QObject* receiver, int key, std::function<void()> update);
};

} // namespace kelvane::app
