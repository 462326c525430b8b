#include "trailcast/mp4_source.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace trailcast {

namespace {

// Seconds between 1904-01-01 (the container's epoch) and 1970-01-01.
constexpr uint32_t kMacEpochOffset = 2082844800u;
constexpr uint64_t kSmallestFile = 64;
constexpr size_t kMaxLevels = 19;
constexpr int64_t kLevelClosesBelow = 9;

uint32_t fourcc(const char* code)
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t be64(const uint8_t* p)
{
    return (uint64_t(be32(p)) << 32) | be32(p + 4);
}

bool is_digit_or_blank(uint8_t c)
{
    return (c >= '0' && c <= '9') || c == ' ';
}

// First three characters: upper-case letter, digit, blank or any byte from 'a' up;
// the fourth: an ASCII letter, digit or blank.
bool valid_tag(uint32_t tag)
{
    for ( int i = 0; i < 3; ++i )
    {
        const uint8_t c = uint8_t(tag >> (24 - 8 * i));
        if ( !((c >= 'A' && c <= 'Z') || is_digit_or_blank(c) || c >= 'a') )
            return false;
    }
    const uint8_t last = uint8_t(tag);
    return (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z') || is_digit_or_blank(last);
}

bool is_container(uint32_t tag)
{
    static const uint32_t containers[] = {fourcc("moov"), fourcc("trak"), fourcc("mdia"),
                                          fourcc("minf"), fourcc("gmin"), fourcc("dinf"),
                                          fourcc("alis"), fourcc("udta"), fourcc("stbl")};
    return std::find(std::begin(containers), std::end(containers), tag) != std::end(containers);
}

// One pass over the atom tree, filling the source's tables.
class AtomWalker
{
public:
    AtomWalker(Mp4Source& source, uint32_t track_type, uint32_t sample_format)
        : src_(source), track_type_(track_type), sample_format_(sample_format)
    {}

    // False when the file must be refused (bad tag or an empty table).
    bool walk();
    // Why a walk that gave no usable tables failed.
    OpenFailure failure() const;

private:
    bool read_bytes(void* out, size_t n);
    bool read_field(uint8_t* out, size_t n, uint64_t& left);
    bool read_u32(uint32_t& value, uint64_t& left);
    void skip(uint64_t n);
    bool read_table(std::vector<uint8_t>& out, uint64_t count, uint64_t entry_size, uint64_t& left);
    bool handle_leaf(uint32_t tag, uint64_t& left);
    void read_mdhd(uint64_t& left);
    void read_hdlr(uint64_t& left);
    void read_stsd(uint64_t& left);
    void read_stts(uint64_t& left);
    bool read_stsz(uint64_t& left);
    bool read_stsc(uint64_t& left);
    bool read_chunk_offsets(uint64_t& left, uint64_t entry_size);
    void expand_chunk_offsets(const std::vector<uint64_t>& chunks);
    void close_finished_levels();

    Mp4Source& src_;
    uint32_t track_type_;
    uint32_t sample_format_;
    uint32_t current_track_type_ = 0;
    std::vector<int64_t> levels_; // remaining bytes of each open atom, outermost first
    bool bad_tag_ = false;
    bool looks_like_mp4_ = false; // a file type or movie atom was seen
    bool ran_past_end_ = false;   // an atom claimed more bytes than the file holds
};

bool AtomWalker::read_bytes(void* out, size_t n)
{
    const size_t got = std::fread(out, 1, n, src_.file);
    src_.file_position += got;
    return got == n;
}

// Reads n bytes of the current atom's body; nothing when fewer than n are left in it.
bool AtomWalker::read_field(uint8_t* out, size_t n, uint64_t& left)
{
    if ( n > left )
        return false;
    const size_t got = std::fread(out, 1, n, src_.file);
    src_.file_position += got;
    left -= got;
    return got == n;
}

bool AtomWalker::read_u32(uint32_t& value, uint64_t& left)
{
    uint8_t b[4];
    if ( !read_field(b, 4, left) )
        return false;
    value = be32(b);
    return true;
}

void AtomWalker::skip(uint64_t n)
{
    if ( n < src_.file_size && src_.file_position < src_.file_size - n &&
         fseeko(src_.file, off_t(n), SEEK_CUR) == 0 )
    {
        src_.file_position += n;
    }
    else
    {
        src_.file_position = src_.file_size;
    }
}

// A table of count entries: only when it fits in the rest of the atom and in the file.
bool AtomWalker::read_table(std::vector<uint8_t>& out, uint64_t count, uint64_t entry_size,
                            uint64_t& left)
{
    const uint64_t bytes = count * entry_size; // count < 2^32, entry_size <= 12: no overflow
    if ( bytes > left || bytes > src_.file_size - std::min(src_.file_size, src_.file_position) )
        return false;
    out.resize(size_t(bytes));
    return bytes == 0 || read_field(out.data(), size_t(bytes), left);
}

void AtomWalker::read_mdhd(uint64_t& left)
{
    uint8_t b[32];
    if ( !read_field(b, 4, left) )
        return;
    uint64_t created = 0;
    if ( b[0] == 1 )
    { // 64-bit times and duration
        if ( !read_field(b + 4, 28, left) )
            return;
        created = be64(b + 4);
        src_.media_time_scale = be32(b + 20);
        src_.media_duration = uint32_t(std::min<uint64_t>(be64(b + 24), UINT32_MAX));
    }
    else
    {
        if ( !read_field(b + 4, 20, left) )
            return;
        created = be32(b + 4);
        src_.media_time_scale = be32(b + 12);
        src_.media_duration = be32(b + 16);
    }
    // 0 is what a writer puts when it does not know the time; taken as a date it would be
    // 1904, and after the wrap to 32 bits a day in 2040.
    src_.creation_time_known = created != 0;
    src_.creation_time = created != 0 ? uint32_t(created - kMacEpochOffset) : 0;
}

void AtomWalker::read_hdlr(uint64_t& left)
{
    uint8_t b[12];
    if ( !read_field(b, 12, left) )
        return;
    const uint32_t subtype = be32(b + 8);
    if ( subtype != fourcc("alis") && subtype != fourcc("url ") )
        current_track_type_ = subtype;
}

void AtomWalker::read_stsd(uint64_t& left)
{
    uint8_t b[16];
    if ( read_field(b, 16, left) && be32(b + 12) != sample_format_ )
        current_track_type_ = 0;
}

void AtomWalker::read_stts(uint64_t& left)
{
    uint32_t flags = 0, count = 0;
    if ( !read_u32(flags, left) || !read_u32(count, left) )
        return;
    std::vector<uint8_t> table;
    if ( !read_table(table, count, 8, left) )
        return;
    src_.track_time_scale = src_.media_time_scale;
    src_.track_duration = src_.media_duration;
    for ( uint32_t i = 0; i < count; ++i )
    {
        const int32_t samples = int32_t(be32(&table[i * 8]));
        const int32_t duration = int32_t(be32(&table[i * 8 + 4]));
        if ( src_.track_time_scale != 0 )
            src_.telemetry_duration += double(int64_t(samples) * duration) / src_.track_time_scale;
        src_.total_samples += uint32_t(samples);
    }
    if ( src_.total_samples != 0 )
        src_.sample_duration =
            src_.telemetry_duration * src_.track_time_scale / double(src_.total_samples);
}

bool AtomWalker::read_stsz(uint64_t& left)
{
    uint32_t flags = 0, constant = 0, count = 0;
    if ( !read_u32(flags, left) || !read_u32(constant, left) || !read_u32(count, left) )
        return true;
    if ( uint64_t(count) * 4 > left )
        return true; // no table (usually a constant size)
    if ( count == 0 )
        return false;
    std::vector<uint8_t> table;
    if ( constant == 0 && !read_table(table, count, 4, left) )
        return true;
    src_.payload_sizes.assign(count, constant);
    if ( constant == 0 )
        for ( uint32_t i = 0; i < count; ++i )
            src_.payload_sizes[i] = be32(&table[i * 4]);
    src_.size_count = count;
    src_.has_sizes = true;
    return true;
}

bool AtomWalker::read_stsc(uint64_t& left)
{
    uint32_t flags = 0, count = 0;
    if ( !read_u32(flags, left) || !read_u32(count, left) )
        return true;
    if ( uint64_t(count) * 12 > left )
        return true;
    if ( count == 0 )
        return false;
    std::vector<uint8_t> table;
    if ( !read_table(table, count, 12, left) )
        return true;
    src_.chunk_map.resize(count);
    for ( uint32_t i = 0; i < count; ++i )
        src_.chunk_map[i] = {be32(&table[i * 12]), be32(&table[i * 12 + 4]),
                             be32(&table[i * 12 + 8])};
    src_.chunk_map_count = count;
    return true;
}

// stco (entry_size 4) and co64 (entry_size 8).
bool AtomWalker::read_chunk_offsets(uint64_t& left, uint64_t entry_size)
{
    uint32_t flags = 0, count = 0;
    if ( !read_u32(flags, left) || !read_u32(count, left) )
        return true;
    if ( entry_size == 8 && count == 0 )
        return false;
    if ( uint64_t(count) * entry_size > left )
        return true;
    std::vector<uint8_t> table;
    if ( !read_table(table, count, entry_size, left) )
        return true;
    std::vector<uint64_t> chunks(count);
    for ( uint32_t i = 0; i < count; ++i )
        chunks[i] = entry_size == 8 ? be64(&table[i * 8]) : be32(&table[i * 4]);
    if ( src_.chunk_map_count == 0 || count == src_.size_count )
    {
        if ( count == 0 )
            return false;
        src_.payload_count = count;
        src_.payload_offsets = std::move(chunks);
    }
    else
    {
        if ( src_.size_count == 0 || chunks.empty() )
            return false;
        src_.payload_count = src_.size_count;
        expand_chunk_offsets(chunks);
        src_.chunk_map.clear();
        src_.chunk_map_count = 0;
    }
    src_.has_offsets = true;
    return true;
}

// Chunks holding several samples: each sample after the first of its chunk follows the
// previous one directly. When the chunk table runs out, samples stay in the last chunk.
void AtomWalker::expand_chunk_offsets(const std::vector<uint64_t>& chunks)
{
    std::vector<uint64_t>& out = src_.payload_offsets;
    out.assign(src_.payload_count, 0);
    uint64_t offset = chunks[0];
    size_t c = 0, m = 0;
    uint32_t r = 1;
    out[0] = offset;
    for ( uint32_t i = 1; i < src_.payload_count; ++i )
    {
        if ( r == src_.chunk_map[m].samples_per_chunk )
        {
            if ( c + 1 < chunks.size() )
            {
                offset = chunks[++c];
            }
            else
            {
                offset += src_.payload_sizes[i - 1];
            }
            r = 1;
            if ( m + 1 < src_.chunk_map.size() && src_.chunk_map[m + 1].first_chunk == c + 1 )
                ++m;
        }
        else
        {
            ++r;
            offset += src_.payload_sizes[i - 1];
        }
        out[i] = offset;
    }
}

// Reads what the walk keeps from one leaf atom; false when the open must fail.
bool AtomWalker::handle_leaf(uint32_t tag, uint64_t& left)
{
    if ( tag == fourcc("mdhd") )
    {
        read_mdhd(left);
    }
    else if ( tag == fourcc("hdlr") )
    {
        read_hdlr(left);
    }
    else if ( current_track_type_ == track_type_ )
    {
        if ( tag == fourcc("stsd") )
            read_stsd(left);
        else if ( tag == fourcc("stts") )
            read_stts(left);
        else if ( tag == fourcc("stsz") )
            return read_stsz(left);
        else if ( tag == fourcc("stsc") )
            return read_stsc(left);
        else if ( tag == fourcc("stco") )
            return read_chunk_offsets(left, 4);
        else if ( tag == fourcc("co64") )
            return read_chunk_offsets(left, 8);
    }
    return true;
}

// Closes the outermost level whose remainder dropped below 9, and every level inside it.
void AtomWalker::close_finished_levels()
{
    for ( size_t i = 0; i < levels_.size(); ++i )
    {
        if ( levels_[i] < kLevelClosesBelow )
        {
            levels_.resize(i);
            return;
        }
    }
}

bool AtomWalker::walk()
{
    for ( ;; )
    {
        uint8_t header[8] = {};
        const uint64_t header_start = src_.file_position;
        if ( !read_bytes(header, 8) || src_.file_position >= src_.file_size )
        {
            // Part of a header, or a header whose atom has no room left: the file ends
            // inside an atom. (After a skip to the end the position is the file's size
            // while the handle may lag behind: that is no atom.)
            if ( header_start < src_.file_size && src_.file_position != header_start &&
                 (src_.file_position - header_start < 8 || be32(header) > 8) )
                ran_past_end_ = true;
            return true;
        }
        uint64_t size = be32(header);
        const uint32_t tag = be32(header + 4);
        if ( !valid_tag(tag) )
        {
            bad_tag_ = true;
            return false;
        }
        if ( tag == fourcc("ftyp") || tag == fourcc("moov") )
            looks_like_mp4_ = true;
        uint64_t atom_start = src_.file_position - 8;
        if ( size == 1 )
        {
            uint8_t large[8];
            if ( !read_bytes(large, 8) )
                return true;
            atom_start -= 8;
            const uint64_t large_size = be64(large);
            size = large_size < 8 ? 0 : large_size - 8;
        }
        if ( size > src_.file_size - atom_start )
            ran_past_end_ = true;
        if ( size < 8 || levels_.size() >= kMaxLevels || size > uint64_t(INT64_MAX) )
            return true;
        // An atom claims at most what its parent has left, and its body at most what the file
        // still holds: a few crafted bytes must not make a table of billions of entries.
        if ( !levels_.empty() )
            size = std::min(size, uint64_t(std::max<int64_t>(levels_.back(), 8)));
        levels_.push_back(int64_t(size));
        if ( is_container(tag) )
        {
            for ( int64_t& level : levels_ )
                level -= 8;
            continue;
        }
        uint64_t left = std::min(size - 8, src_.file_size - src_.file_position);
        if ( !handle_leaf(tag, left) )
            return false;
        skip(left);
        for ( int64_t& level : levels_ )
            level -= int64_t(size);
        close_finished_levels();
    }
}

OpenFailure AtomWalker::failure() const
{
    if ( bad_tag_ || !looks_like_mp4_ )
        return OpenFailure::not_mp4;
    return ran_past_end_ ? OpenFailure::cut_short : OpenFailure::no_telemetry;
}

// Counts the payloads that run past the end of the file and tells whether any two of the
// others share bytes. Sorted by offset, an overlap always shows between neighbours.
bool check_payload_ranges(Mp4Source& src)
{
    std::vector<uint32_t> inside;
    const uint64_t count = std::min<uint64_t>(src.payload_count, src.payload_offsets.size());
    for ( uint32_t i = 0; i < count; ++i )
    {
        const uint64_t size = GetPayloadSize(&src, i);
        const uint64_t offset = src.payload_offsets[i];
        if ( size == 0 )
            continue;
        if ( offset > src.file_size || size > src.file_size - offset )
            ++src.payloads_past_end;
        else
            inside.push_back(i);
    }
    std::sort(inside.begin(), inside.end(), [&src](uint32_t a, uint32_t b) {
        return src.payload_offsets[a] < src.payload_offsets[b];
    });
    for ( size_t k = 1; k < inside.size(); ++k )
    {
        const uint32_t before = inside[k - 1];
        if ( src.payload_offsets[before] + GetPayloadSize(&src, before) >
             src.payload_offsets[inside[k]] )
            return false;
    }
    return true;
}

} // namespace

Mp4Source::~Mp4Source()
{
    if ( file )
        std::fclose(file);
}

std::unique_ptr<Mp4Source> OpenMP4Source(const std::string& path, const char* track_type,
                                         const char* sample_format, OpenFailure* failure)
{
    OpenFailure ignored;
    OpenFailure& why = failure ? *failure : ignored;
    why = OpenFailure::not_mp4;
    auto source = std::make_unique<Mp4Source>();
    struct stat status;
    if ( stat(path.c_str(), &status) != 0 )
        return nullptr;
    if ( S_ISDIR(status.st_mode) )
        why = OpenFailure::folder;
    if ( !S_ISREG(status.st_mode) )
        return nullptr;
    source->file_size = uint64_t(status.st_size);
    if ( source->file_size < kSmallestFile )
        return nullptr;
    source->file = std::fopen(path.c_str(), "rb");
    if ( !source->file )
        return nullptr;
    AtomWalker walker(*source, fourcc(track_type), fourcc(sample_format));
    if ( !walker.walk() || !source->has_sizes || !source->has_offsets )
    {
        why = walker.failure();
        return nullptr;
    }
    if ( !check_payload_ranges(*source) )
    {
        why = OpenFailure::overlapping_samples;
        return nullptr;
    }
    why = OpenFailure::none;
    return source;
}

uint32_t GetNumberPayloads(const Mp4Source* source)
{
    return source ? source->payload_count : 0;
}

uint32_t GetPayloadSize(const Mp4Source* source, uint32_t index)
{
    if ( !source || index >= source->size_count || index >= source->payload_sizes.size() )
        return 0;
    return source->payload_sizes[index];
}

std::unique_ptr<Payload> GetPayload(Mp4Source* source, std::unique_ptr<Payload> buffer,
                                    uint32_t index)
{
    if ( !source || !source->file || index >= source->payload_count ||
         index >= source->payload_offsets.size() )
        return nullptr;
    const uint32_t size = GetPayloadSize(source, index);
    const uint64_t offset = source->payload_offsets[index];
    if ( size == 0 || offset >= source->file_size || size >= source->file_size - offset )
        return nullptr;
    if ( !buffer )
        buffer = std::make_unique<Payload>();
    buffer->resize(size);
    if ( fseeko(source->file, off_t(offset), SEEK_SET) != 0 ||
         std::fread(buffer->data(), 1, size, source->file) != size )
        return nullptr;
    source->file_position = offset + size;
    return buffer;
}

int GetPayloadTime(const Mp4Source* source, uint32_t index, double* start, double* end)
{
    if ( !source || !source->has_offsets || source->sample_duration == 0 ||
         source->track_time_scale == 0 || !start || !end )
        return 1;
    const double scale = source->track_time_scale;
    const double first = index * source->sample_duration / scale + source->creation_time;
    const double last = (index + 1.0) * source->sample_duration / scale + source->creation_time;
    if ( !std::isfinite(first) || !std::isfinite(last) )
        return 1;
    *start = first;
    *end = last;
    return 0;
}

float GetDuration(const Mp4Source* source)
{
    return source ? float(source->telemetry_duration) : 0.0f;
}

void FreePayload(std::unique_ptr<Payload> buffer)
{
    buffer.reset();
}

void CloseSource(std::unique_ptr<Mp4Source> source)
{
    source.reset();
}

} // namespace trailcast
