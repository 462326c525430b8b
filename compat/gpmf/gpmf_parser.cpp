/*
 * Walks a tree of big-endian key/type/size items in a caller's buffer and turns their samples into
 * scaled numbers. GPMF_Init checks the whole tree once, and the later calls rely on that check
 * when they read headers and payloads, so the buffer must stay alive and unchanged while the
 * stream is in use. GPMF_stream is a cursor: a position plus the bounds of each open level.
 * GPMF_FindNext moves it through step, while the reading calls leave it in place and look back
 * among earlier siblings for the TYPE and SCAL items that describe the current one.
 */
#include "compat/gpmf/gpmf_parser.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Four bytes of key, one of type, one of sample size and two of repeat count.
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kScaleKey = GPMF_Key("SCAL");
constexpr uint32_t kTypeKey = GPMF_Key("TYPE");
// Longest element list a "TYPE" may expand to; far more than any real stream uses.
constexpr size_t kMaxTypeElements = 1024;

// Assembling the value byte by byte works for any host byte order and any alignment of p.
uint32_t read_be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint64_t read_be64(const uint8_t* p)
{
    return (uint64_t(read_be32(p)) << 32) | read_be32(p + 4);
}

uint16_t read_be16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// Header fields of the item at offset pos (the caller knows the header lies inside).
struct ItemHeader
{
    uint32_t key;
    uint8_t type;
    uint8_t struct_size;
    uint16_t repeat;
    // At most 255 * 65535 = 16711425, so neither this nor the padded size can overflow.
    uint32_t data_size() const { return uint32_t(struct_size) * repeat; }
    // Rounds up to a multiple of 4: 9 bytes take 12, and 8 stay 8.
    uint32_t padded_size() const { return (data_size() + 3u) & ~3u; }
};

ItemHeader header_at(const uint8_t* buffer, uint32_t pos)
{
    const uint8_t* p = buffer + pos;
    return ItemHeader{read_be32(p), p[4], p[5], read_be16(p + 6)};
}

// Accepts four printable ASCII characters. A zero key fails here, so validate_level has to test
// for the end of a level first.
bool valid_key(uint32_t key)
{
    for ( int shift = 24; shift >= 0; shift -= 8 )
    {
        const uint32_t c = (key >> shift) & 0xffu;
        if ( c < 0x20 || c > 0x7e )
            return false;
    }
    return true;
}

// True when an item header starts at pos inside [pos, end): a zero key ends a level.
bool item_starts_at(const uint8_t* buffer, uint32_t pos, uint32_t end)
{
    // The order matters: end - pos is unsigned and would wrap if pos were past end, and the key
    // may be read only when 8 bytes are there.
    return pos <= end && end - pos >= kHeaderSize && read_be32(buffer + pos) != 0;
}

bool all_zero(const uint8_t* p, uint32_t n)
{
    for ( uint32_t i = 0; i < n; ++i )
        if ( p[i] != 0 )
            return false;
    return true;
}

// Checks the items of one level [start, end); nested items are checked in turn.
bool validate_level(const uint8_t* buffer, uint32_t start, uint32_t end, uint32_t depth)
{
    uint32_t pos = start;
    while ( pos < end )
    {
        const uint32_t left = end - pos;
        // A tail too short for a header is accepted only as zero padding.
        if ( left < kHeaderSize )
            return all_zero(buffer + pos, left);
        const ItemHeader item = header_at(buffer, pos);
        if ( item.key == 0 )
            return true; // padding to the end of the level
        if ( !valid_key(item.key) )
            return false;
        // The padding must fit as well as the data. With 20 bytes left, a 9-byte payload needs 12
        // and just fits after its header. The subtraction cannot wrap, since left is at least 8
        // here.
        if ( item.padded_size() > left - kHeaderSize )
            return false;
        if ( item.type == GPMF_TYPE_NEST )
        {
            // Bounds the recursion and keeps depth a valid index into the per-level arrays of the
            // stream.
            if ( depth + 1 >= GPMF_NEST_LIMIT )
                return false;
            const uint32_t child_start = pos + kHeaderSize;
            // Children end at the unpadded size; the padding belongs to the parent level.
            if ( !validate_level(buffer, child_start, child_start + item.data_size(), depth + 1) )
                return false;
        }
        pos += kHeaderSize + item.padded_size();
    }
    return true;
}

// Gate for the public calls: it must hold before header_at is used on the cursor.
bool has_item(const GPMF_stream* ms)
{
    return ms && ms->buffer && ms->depth < GPMF_NEST_LIMIT &&
           item_starts_at(ms->buffer, ms->pos, ms->level_end[ms->depth]);
}

// Steps to the next item in document order (or the next sibling without recursion).
bool step(GPMF_stream* ms, GPMF_LEVELS recurse)
{
    const ItemHeader item = header_at(ms->buffer, ms->pos);
    if ( recurse == GPMF_RECURSE_LEVELS && item.type == GPMF_TYPE_NEST &&
         ms->depth + 1 < GPMF_NEST_LIMIT )
    {
        const uint32_t child = ms->pos + kHeaderSize;
        const uint32_t child_end = child + item.data_size();
        // A nest without a first item is not entered; the walk goes on with its next sibling.
        if ( item_starts_at(ms->buffer, child, child_end) )
        {
            ++ms->depth;
            ms->level_start[ms->depth] = child;
            ms->level_end[ms->depth] = child_end;
            // Where the parent level resumes. This can lie up to 3 bytes beyond child_end because
            // of the padding.
            ms->level_next[ms->depth] = ms->pos + kHeaderSize + item.padded_size();
            ms->pos = child;
            return true;
        }
    }
    uint32_t next = ms->pos + kHeaderSize + item.padded_size();
    for ( ;; )
    {
        if ( item_starts_at(ms->buffer, next, ms->level_end[ms->depth]) )
        {
            ms->pos = next;
            return true;
        }
        if ( recurse != GPMF_RECURSE_LEVELS || ms->depth == 0 )
            return false;
        // The resume position belongs to the level being left, so it is read before depth drops.
        // The loop then tests it against the parent's end and may climb several levels in a row.
        next = ms->level_next[ms->depth];
        --ms->depth;
    }
}

// Bytes per element, or 0 for a type without a known size. Some types have a size here but are not
// numeric, so they can be counted but not converted.
uint32_t type_size(uint8_t type)
{
    switch ( type )
    {
        case 'b':
        case 'B':
        case 'c':
            return 1;
        case 's':
        case 'S':
            return 2;
        case 'f':
        case 'F':
        case 'l':
        case 'L':
        case 'q':
            return 4;
        case 'd':
        case 'j':
        case 'J':
        case 'Q':
            return 8;
        case 'G':
        case 'U':
            return 16;
        default:
            return 0;
    }
}

bool numeric_type(uint8_t type)
{
    switch ( type )
    {
        case 'b':
        case 'B':
        case 's':
        case 'S':
        case 'l':
        case 'L':
        case 'f':
        case 'd':
        case 'j':
        case 'J':
        case 'q':
        case 'Q':
            return true;
        default:
            return false;
    }
}

// Offset of the last item with the key before the current one on the current level.
bool find_earlier_sibling(const GPMF_stream* ms, uint32_t key, uint32_t* found)
{
    bool any = false;
    uint32_t pos = ms->level_start[ms->depth];
    // The loop runs on after a match, so the nearest earlier item wins when a key occurs more than
    // once. The current item itself is excluded.
    while ( pos < ms->pos && item_starts_at(ms->buffer, pos, ms->level_end[ms->depth]) )
    {
        const ItemHeader item = header_at(ms->buffer, pos);
        if ( item.key == key )
        {
            *found = pos;
            any = true;
        }
        pos += kHeaderSize + item.padded_size();
    }
    return any;
}

// Expands a "TYPE" string such as "lllllllSS" or "f[3]L" into one character per element.
bool expand_type_string(const uint8_t* text, uint32_t length, std::string* out)
{
    out->clear();
    // A zero byte ends the text early, as in a padded string.
    for ( uint32_t i = 0; i < length && text[i] != 0; ++i )
    {
        const char c = char(text[i]);
        if ( c != '[' )
        {
            if ( out->size() >= kMaxTypeElements )
                return false;
            out->push_back(c);
            continue;
        }
        // A repeat count needs an element before it to repeat.
        if ( out->empty() )
            return false;
        uint32_t count = 0;
        ++i;
        while ( i < length && text[i] >= '0' && text[i] <= '9' )
        {
            count = count * 10 + uint32_t(text[i] - '0');
            // Checking after each digit keeps count small enough that the multiplication cannot
            // overflow.
            if ( count > kMaxTypeElements )
                return false;
            ++i;
        }
        if ( i >= length || text[i] != ']' || count == 0 )
            return false;
        if ( out->size() + count - 1 > kMaxTypeElements )
            return false;
        // The element is already there once, so "f[3]L" adds two more f and gives "fffL".
        out->append(count - 1, out->back());
    }
    return !out->empty();
}

// One character per element of a sample of the current item; empty when unknown.
std::string element_types(const GPMF_stream* ms)
{
    const ItemHeader item = header_at(ms->buffer, ms->pos);
    std::string types;
    if ( item.type == GPMF_TYPE_COMPLEX )
    {
        uint32_t type_pos = 0;
        if ( !find_earlier_sibling(ms, kTypeKey, &type_pos) )
            return {};
        const ItemHeader type_item = header_at(ms->buffer, type_pos);
        if ( type_item.type != GPMF_TYPE_STRING_ASCII )
            return {};
        if ( !expand_type_string(ms->buffer + type_pos + kHeaderSize, type_item.data_size(),
                                 &types) )
            return {};
        return types;
    }
    const uint32_t size = type_size(item.type);
    if ( size == 0 || item.struct_size % size != 0 )
        return {};
    return std::string(item.struct_size / size, char(item.type));
}

// The caller must make sure that p has type_size(type) bytes. 64-bit integers above 2^53 may lose
// their lowest bits in a double.
double read_value(const uint8_t* p, char type)
{
    switch ( type )
    {
        case 'b':
            return double(int8_t(p[0]));
        case 'B':
            return double(p[0]);
        case 's':
            return double(int16_t(read_be16(p)));
        case 'S':
            return double(read_be16(p));
        case 'l':
            return double(int32_t(read_be32(p)));
        case 'L':
            return double(read_be32(p));
        case 'q':
            // Fixed point with 16 fraction bits: 0x00018000 is 98304 / 65536 = 1.5.
            return double(int32_t(read_be32(p))) / 65536.0;
        case 'j':
            return double(int64_t(read_be64(p)));
        case 'J':
            return double(read_be64(p));
        case 'Q':
            return double(int64_t(read_be64(p))) / 4294967296.0;
        case 'f':
        {
            // The bytes are put into host order as an integer first, and the bits are then copied
            // into the float unchanged.
            const uint32_t bits = read_be32(p);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return double(f);
        }
        case 'd':
        {
            const uint64_t bits = read_be64(p);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        default:
            return 0.0;
    }
}

// Every value of the item at pos, in order; false when they are not all numbers.
bool read_all_values(const GPMF_stream* ms, std::vector<double>* values)
{
    const std::string types = element_types(ms);
    if ( types.empty() )
        return false;
    uint32_t sample_size = 0;
    for ( char t : types )
    {
        if ( !numeric_type(uint8_t(t)) )
            return false;
        sample_size += type_size(uint8_t(t));
    }
    const ItemHeader item = header_at(ms->buffer, ms->pos);
    // The layout must fill a sample exactly; "lllllllSS" needs 7 * 4 + 2 * 2 = 32 bytes. With a
    // longer layout the loop below would run past the payload that GPMF_Init checked.
    if ( sample_size != item.struct_size )
        return false;
    const uint8_t* p = ms->buffer + ms->pos + kHeaderSize;
    values->clear();
    for ( uint32_t s = 0; s < item.repeat; ++s )
        for ( char t : types )
        {
            values->push_back(read_value(p, t));
            p += type_size(uint8_t(t));
        }
    return true;
}

// The divisors in effect for the current item: none (all 1), one, or one per element.
GPMF_ERR scale_in_effect(const GPMF_stream* ms, uint32_t elements, std::vector<double>* scale)
{
    scale->assign(elements, 1.0);
    uint32_t scale_pos = 0;
    if ( !find_earlier_sibling(ms, kScaleKey, &scale_pos) )
        return GPMF_OK;
    // A copy of the cursor moved onto the SCAL item lets read_all_values decode it like any other
    // item, without moving the caller's stream.
    GPMF_stream at_scale = *ms;
    at_scale.pos = scale_pos;
    std::vector<double> values;
    if ( !read_all_values(&at_scale, &values) )
        return GPMF_ERROR_SCALE;
    if ( values.size() == 1 )
    {
        scale->assign(elements, values[0]);
    }
    else if ( values.size() >= elements )
    {
        // Surplus divisors are dropped. More than one but fewer than the elements is an error,
        // since it would be unclear which element each belongs to.
        values.resize(elements);
        *scale = values;
    }
    else
    {
        return GPMF_ERROR_SCALE;
    }
    // The values are divided by these, so a zero, infinite or NaN divisor is refused.
    for ( double d : *scale )
        if ( d == 0.0 || !std::isfinite(d) )
            return GPMF_ERROR_SCALE;
    return GPMF_OK;
}

// Converting a double outside the range of T is undefined, so limits and NaN are handled first.
// For int8_t, 300 gives 127 and 3.9 is cut to 3. The test uses >= because the largest 64-bit
// integers round up to a power of two as doubles, which T cannot hold.
template <typename T>
T clamp_to(double v)
{
    if ( std::isnan(v) )
        return T(0);
    if ( v <= double(std::numeric_limits<T>::min()) )
        return std::numeric_limits<T>::min();
    if ( v >= double(std::numeric_limits<T>::max()) )
        return std::numeric_limits<T>::max();
    return T(v);
}

// The index counts values, not bytes. Copying with memcpy puts no alignment demand on the caller's
// buffer.
template <typename T>
void store(void* buffer, size_t index, T value)
{
    std::memcpy(static_cast<uint8_t*>(buffer) + index * sizeof(T), &value, sizeof(T));
}

// Bytes per output value; 0 for an output type that cannot hold numbers.
uint32_t output_size(GPMF_SampleType type)
{
    switch ( type )
    {
        case 'b':
        case 'B':
        case 's':
        case 'S':
        case 'l':
        case 'L':
        case 'f':
        case 'd':
        case 'j':
        case 'J':
            return type_size(type);
        default:
            return 0;
    }
}

void store_value(void* buffer, size_t index, double v, GPMF_SampleType type)
{
    switch ( type )
    {
        case 'b':
            store(buffer, index, clamp_to<int8_t>(v));
            break;
        case 'B':
            store(buffer, index, clamp_to<uint8_t>(v));
            break;
        case 's':
            store(buffer, index, clamp_to<int16_t>(v));
            break;
        case 'S':
            store(buffer, index, clamp_to<uint16_t>(v));
            break;
        case 'l':
            store(buffer, index, clamp_to<int32_t>(v));
            break;
        case 'L':
            store(buffer, index, clamp_to<uint32_t>(v));
            break;
        case 'j':
            store(buffer, index, clamp_to<int64_t>(v));
            break;
        case 'J':
            store(buffer, index, clamp_to<uint64_t>(v));
            break;
        case 'f':
            store(buffer, index, float(v));
            break;
        // Only 'd' is left at this point, provided that output_size has accepted the type first.
        default:
            store(buffer, index, v);
            break;
    }
}

} // namespace

GPMF_ERR GPMF_Init(GPMF_stream* ms, const void* buffer, uint32_t size)
{
    if ( !ms )
        return GPMF_ERROR_STATE;
    *ms = GPMF_stream{};
    if ( !buffer )
        return GPMF_ERROR_STATE;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // At least one item is required, so an empty payload or one that begins with a zero key is
    // refused. The buffer is stored only after the whole tree has passed.
    if ( !item_starts_at(bytes, 0, size) || !validate_level(bytes, 0, size, 0) )
        return GPMF_ERROR_BAD_STRUCTURE;
    ms->buffer = bytes;
    ms->buffer_size = size;
    ms->level_end[0] = size;
    ms->level_next[0] = size;
    return GPMF_OK;
}

GPMF_ERR GPMF_FindNext(GPMF_stream* ms, uint32_t key, GPMF_LEVELS recurse)
{
    if ( !has_item(ms) )
        return GPMF_ERROR_STATE;
    // Searching on a copy leaves the caller's cursor untouched when nothing is found. The current
    // item is not tested, so repeated calls move on from hit to hit, and the first item of the
    // payload is never a result right after GPMF_Init.
    GPMF_stream moving = *ms;
    while ( step(&moving, recurse) )
    {
        if ( header_at(moving.buffer, moving.pos).key == key )
        {
            *ms = moving;
            return GPMF_OK;
        }
    }
    return GPMF_ERROR_FIND;
}

uint32_t GPMF_Repeat(const GPMF_stream* ms)
{
    return has_item(ms) ? header_at(ms->buffer, ms->pos).repeat : 0;
}

uint32_t GPMF_ElementsInStruct(const GPMF_stream* ms)
{
    // Without a current item the count is 0, the same answer as for an item whose layout is
    // unknown.
    if ( !has_item(ms) )
        return 0;
    return uint32_t(element_types(ms).size());
}

std::string GPMF_ElementTypes(const GPMF_stream* ms)
{
    if ( !has_item(ms) )
        return {};
    return element_types(ms);
}

// Writes read_samples samples, element by element, each divided by its scale. All checks come
// before the first store, so the output buffer is unchanged on error.
GPMF_ERR GPMF_ScaledData(const GPMF_stream* ms, void* buffer, uint32_t buffer_size,
                         uint32_t sample_offset, uint32_t read_samples, GPMF_SampleType output_type)
{
    if ( !has_item(ms) || !buffer )
        return GPMF_ERROR_STATE;
    const uint32_t out_size = output_size(output_type);
    if ( out_size == 0 )
        return GPMF_ERROR_TYPE;
    std::vector<double> values;
    if ( !read_all_values(ms, &values) )
        return GPMF_ERROR_TYPE;
    const uint32_t repeat = GPMF_Repeat(ms);
    const uint32_t elements = GPMF_ElementsInStruct(ms);
    // Subtracting avoids a wrapping sum. With 5 samples, offset 1 allows at most 4 more.
    if ( sample_offset > repeat || read_samples > repeat - sample_offset )
        return GPMF_ERROR_BUFFER_SIZE;
    const uint64_t needed = uint64_t(read_samples) * elements * out_size;
    if ( needed > buffer_size )
        return GPMF_ERROR_BUFFER_SIZE;
    std::vector<double> scale;
    if ( const GPMF_ERR err = scale_in_effect(ms, elements, &scale); err != GPMF_OK )
        return err;
    size_t out = 0;
    // Output starts at index 0 whatever the offset: with 5 elements and offset 1, values[5] /
    // scale[0] is stored first.
    for ( uint32_t s = sample_offset; s < sample_offset + read_samples; ++s )
        for ( uint32_t e = 0; e < elements; ++e, ++out )
            store_value(buffer, out, values[size_t(s) * elements + e] / scale[e], output_type);
    return GPMF_OK;
}

GPMF_ERR GPMF_ResetState(GPMF_stream* ms)
{
    if ( !ms || !ms->buffer )
        return GPMF_ERROR_STATE;
    // Resetting these two is enough: the bounds of level 0 do not change after GPMF_Init, and step
    // rewrites those of deeper levels when it enters them.
    ms->pos = 0;
    ms->depth = 0;
    return GPMF_OK;
}
