#pragma once

#include <memory>
#include <vector>

#include <QBuffer>
#include <QDomElement>

#include "editor/core/io/aep/riff.hpp"

namespace kelvane::io::aep {

/**
 * Turns the XML form of a project into the chunk tree the binary reader builds; data
 * chunks read big-endian from buffers the converter owns, so it must outlive the tree.
 */
class AepxConverter
{
public:
    /// Elements nested deeper than this are refused.
    static constexpr int max_depth = RiffReader::max_depth;

    struct BinaryData
    {
        QByteArray data;
        QBuffer file;
        quint32 length = 0;
    };

    RiffChunk aepx_to_chunk(const QDomElement& element);
    RiffChunk::Children read_chunk_list(const QDomElement& parent);
    BinaryData* buffer(QByteArray&& bytes);
    RiffChunk chunk(const QString& name, BinaryData* data, const QString& subheader = {});

    std::vector<std::unique_ptr<BinaryData>> buffers;

private:
    int depth_ = 0;
};

} // namespace kelvane::io::aep
