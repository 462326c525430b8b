/*
 * Keeps, for each thread, a count of the bytes reserved for offscreen images and the text of the
 * first failure. Reservations count while they live, and a failure watch sets an earlier failure
 * aside and brings it back if none occurred meanwhile. Both must be destroyed on the thread that
 * created them.
 */
#include "editor/core/model/rasterizer/offscreen_budget.hpp"

#include <algorithm>
#include <stdexcept>

#include <QCoreApplication>

namespace kelvane::model {

namespace {

thread_local qint64 frame_budget = offscreen_memory_budget;
thread_local qint64 frame_held = 0;
thread_local QString frame_failure;

} // namespace

void share_offscreen_budget(int frames_at_once)
{
    frame_budget = offscreen_memory_budget / std::max(frames_at_once, 1);
}

qint64 frame_offscreen_budget()
{
    return frame_budget;
}

// Subtracting from the budget avoids the overflow that adding a huge request could cause. A
// refused reservation counts nothing.
OffscreenReservation::OffscreenReservation(qint64 bytes)
    : bytes(bytes), held_(bytes >= 0 && bytes <= frame_budget - frame_held)
{
    if ( held_ )
        frame_held += bytes;
}

OffscreenReservation::~OffscreenReservation()
{
    if ( held_ )
        frame_held -= bytes;
}

qint64 image_bytes(const QSize& size)
{
    // Widened before multiplying: 50000 x 50000 x 4 exceeds 32 bits.
    return qint64(std::max(size.width(), 0)) * std::max(size.height(), 0) * 4;
}

void note_failed_offscreen_image(const QSize& size)
{
    if ( frame_failure.isEmpty() )
        frame_failure = QCoreApplication::translate("OffscreenBudget",
                                                    "Not enough memory for a layer of %1 x %2 "
                                                    "pixels: the frame cannot be painted whole")
                            .arg(size.width())
                            .arg(size.height());
}

OffscreenFailureWatch::OffscreenFailureWatch() : outer(std::move(frame_failure))
{
    // A moved-from string has no guaranteed content.
    frame_failure.clear();
}

OffscreenFailureWatch::~OffscreenFailureWatch()
{
    // A failure seen inside stays for the enclosing watch.
    if ( frame_failure.isEmpty() )
        frame_failure = std::move(outer);
}

QString OffscreenFailureWatch::failure() const
{
    return frame_failure;
}

void OffscreenFailureWatch::throw_failure() const
{
    if ( !frame_failure.isEmpty() )
        throw std::runtime_error(frame_failure.toStdString());
}

} // namespace kelvane::model
