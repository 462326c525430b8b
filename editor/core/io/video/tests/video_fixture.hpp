#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

#include "compat/libav/libav_compat.h"
#include "editor/core/io/base.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::io::video::test {

/// Messages a format emitted, as "W: text" (I, W or E for the severity).
class Messages
{
public:
    explicit Messages(ImportExport* format);
    ~Messages();
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    bool has(const QString& line) const { return lines.contains(line); }
    int count(char mark) const;
    std::string text() const { return lines.join('\n').toStdString(); }

    QStringList lines;

private:
    QMetaObject::Connection connection;
};

/// What the media libraries read back from a file.
struct Decoded
{
    bool opened = false;
    std::string container;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int profile = AV_PROFILE_UNKNOWN;
    int width = 0;
    int height = 0;
    AVRational frame_rate{0, 1};
    AVRational time_base{0, 1};
    int frames = 0;
    double duration = 0;
    /// Container metadata by lower-case key.
    std::map<std::string, std::string> metadata;
    /// Decoded pictures as RGBA8888, when asked for.
    std::vector<QImage> images;
};

Decoded decode_file(const QString& path, bool keep_images = false);
Decoded decode_bytes(const QByteArray& data, const QString& dir, bool keep_images = false);

/// A small animated composition: a square moving right and changing colour over 0-30.
class VideoFixture : public ::testing::Test
{
protected:
    VideoFixture();

    model::Document document;
    model::Composition* comp;
};

} // namespace kelvane::io::video::test
