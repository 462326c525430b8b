#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

namespace kelvane::model {

/**
 * Bytes the offscreen images of masks, mattes, translucent groups and the clips the direct
 * fill paints under may hold at once, over every frame painted at the same time. Each nested
 * mask holds two images as large as what it covers while the ones inside it are painted, so
 * the memory of a frame grows with its depth times its area: a small file of deeply nested
 * masks on a large canvas would otherwise ask for gigabytes. A gigabyte keeps a render of the
 * largest canvas it allows within a machine of 8 GB beside the frames' own images, and lets
 * some thirty masks nest on a 2000 pixel canvas before the deeper ones clip by their outlines.
 */
inline constexpr qint64 offscreen_memory_budget = qint64(1) << 30;

/// Shares the offscreen budget of the process among frames painted at once: frames painted on
/// this thread from now on may hold their share of it.
void share_offscreen_budget(int frames_at_once);

/// The bytes of offscreen images a frame painted on this thread may hold at once.
qint64 frame_offscreen_budget();

/**
 * A part of this thread's frame budget held for offscreen images while it lives. Painting
 * within one takes what images nested inside it need from what is left.
 */
class OffscreenReservation
{
public:
    /// Holds bytes of the budget when they fit in what is left of it.
    explicit OffscreenReservation(qint64 bytes);
    ~OffscreenReservation();

    OffscreenReservation(const OffscreenReservation&) = delete;
    OffscreenReservation& operator=(const OffscreenReservation&) = delete;

    /// Whether the bytes fitted: painting may allocate them.
    bool held() const { return held_; }

private:
    qint64 bytes;
    bool held_;
};

/// The bytes of an image of size, four a pixel, as painting makes them.
qint64 image_bytes(const QSize& size);

/// Notes that an offscreen image of size could not be allocated, so what painting on this
/// thread draws now lacks what was to be painted through it.
void note_failed_offscreen_image(const QSize& size);

/**
 * Watches the painting done on this thread while it lives for offscreen images that could not
 * be allocated: a frame painted without one is incomplete, an error for whoever asked for it.
 */
class OffscreenFailureWatch
{
public:
    OffscreenFailureWatch();
    ~OffscreenFailureWatch();

    OffscreenFailureWatch(const OffscreenFailureWatch&) = delete;
    OffscreenFailureWatch& operator=(const OffscreenFailureWatch&) = delete;

    /// Why the painting watched is incomplete (one line), or empty when it is not.
    QString failure() const;
    /// Throws std::runtime_error with the failure, when there is one.
    void throw_failure() const;

private:
    /// The failure of a watch this one lives within, kept for it.
    QString outer;
};

} // namespace kelvane::model
