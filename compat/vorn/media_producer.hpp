// Producer of a media file: demuxes, decodes and converts pictures and sound to the profile,
// with frame-accurate seeking.
#pragma once

#include "service.hpp"

#include <memory>

namespace vorn {

class MediaProducer : public Producer
{
public:
    // Opens the file and reads what streams it has; their decoders wait for open_streams.
    MediaProducer(const Format& format, const std::string& path, bool guarded = false);
    ~MediaProducer() override;
    bool is_open() const;
    std::string error() const;
    int native_length() override;
    FramePtr render(int native_position) override;
    bool media_format(Format& out) override;
    // Opens the decoders of the streams that play, once: those the properties "video_index"
    // and "audio_index" name (a stream index of that kind of the file, or -1 for none), else
    // the file's best ones. False with the reason in `why` when one names no such stream or
    // nothing plays. Whatever asks for frames or the length first does this with the
    // properties as they are then.
    bool open_streams(std::string& why);

private:
    bool open_streams();
    bool open_chosen_streams(std::string& why);
    void publish_media();

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace vorn
