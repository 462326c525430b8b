#pragma once

#include <utility>

#include <QSize>
#include <QtGlobal>

#include "editor/core/utils/resource_limits.hpp"

namespace kelvane::utils {

/**
 * The decoded pixels the images of one document hold, counted against what a document may
 * hold (limits::max_document_image_bytes by default). Each distinct image is counted once,
 * by the size its header tells, before it is decoded: an image past the budget is never
 * decoded at all.
 */
class ImageBudget
{
public:
    /// Bytes a decoded pixel takes (RGBA).
    static constexpr qint64 bytes_per_pixel = 4;

    explicit ImageBudget(qint64 bytes = limits::max_document_image_bytes) : budget_(bytes) {}

    /// Counts an image of size when it fits in what is left and says whether it did; an image
    /// that does not fit counts nothing. An empty size fits: there is nothing to decode.
    bool admit(const QSize& size)
    {
        if ( size.isEmpty() )
            return true;
        if ( pixels(size) > (budget_ - used_) / bytes_per_pixel )
            return false;
        used_ += pixels(size) * bytes_per_pixel;
        return true;
    }

    /// Takes back what admit counted for an image that was not decoded after all.
    void release(const QSize& size)
    {
        if ( !size.isEmpty() )
            used_ -= pixels(size) * bytes_per_pixel;
    }

    /// Counts an image that is held already, whether it fits or not.
    void hold(const QSize& size)
    {
        if ( !size.isEmpty() )
            used_ += pixels(size) * bytes_per_pixel;
    }

    /// True the first time it is asked only, so that images left out are told once.
    bool tell_refusal() { return !std::exchange(told_, true); }

    qint64 used() const { return used_; }
    qint64 budget() const { return budget_; }

private:
    qint64 budget_;
    qint64 used_ = 0;
    bool told_ = false;

    static qint64 pixels(const QSize& size) { return qint64(size.width()) * size.height(); }
};

} // namespace kelvane::utils
