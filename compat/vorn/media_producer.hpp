// Producer of a media file: demuxes, decodes and converts pictures and sound to the profile,
// with frame-accurate seeking.
#pragma once

#include "service.hpp"

#include <memory>

namespace vorn {

class MediaProducer : public Producer
{
public:
    MediaProducer(const Format& format, const std::string& path, bool guarded = false);
    ~MediaProducer() override;
    bool is_open() const;
    std::string error() const;
    int native_length() override;
    FramePtr render(int native_position) override;
    bool media_format(Format& out) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace vorn
