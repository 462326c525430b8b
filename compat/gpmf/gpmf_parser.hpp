#pragma once
// Reader for GPMF telemetry payloads (the key-length-value stream of action cameras).
//
// A payload is a sequence of items. Every item starts with an 8-byte header: a
// four-character key, a one-byte type character, a one-byte struct size (bytes per
// sample) and a 16-bit big-endian repeat (number of samples). struct size x repeat bytes
// of big-endian data follow, padded with zeros to a multiple of 4. Type 0 marks a nested
// item whose data is itself a sequence of items (a device "DEVC" holding streams "STRM").
// Inside a stream, "SCAL" gives the divisors applied to the values of the items after it
// and "TYPE" gives the element types of items of the complex type '?'.
//
// The payload comes from untrusted files: GPMF_Init checks every size, repeat and nesting
// level against the payload before any other call reads it.

#include <cstdint>
#include <string>

enum GPMF_ERR : uint32_t
{
    GPMF_OK = 0,
    GPMF_ERROR_BAD_STRUCTURE = 1, // sizes or nesting do not fit the payload
    GPMF_ERROR_FIND = 2,          // no such item after the current one
    GPMF_ERROR_BUFFER_SIZE = 3,   // output buffer or sample range too small
    GPMF_ERROR_TYPE = 4,          // the item's values are not numbers
    GPMF_ERROR_SCALE = 5,         // unusable "SCAL" (zero, non-numeric or wrong count)
    GPMF_ERROR_STATE = 6,         // no payload, or no current item
};

enum GPMF_LEVELS : uint32_t
{
    GPMF_CURRENT_LEVEL = 0,  // siblings of the current item only
    GPMF_RECURSE_LEVELS = 1, // the rest of the payload, entering nested items
};

// Type characters of items, and the output types of GPMF_ScaledData.
enum GPMF_SampleType : uint8_t
{
    GPMF_TYPE_NEST = 0,
    GPMF_TYPE_SIGNED_BYTE = 'b',
    GPMF_TYPE_UNSIGNED_BYTE = 'B',
    GPMF_TYPE_STRING_ASCII = 'c',
    GPMF_TYPE_DOUBLE = 'd',
    GPMF_TYPE_FLOAT = 'f',
    GPMF_TYPE_FOURCC = 'F',
    GPMF_TYPE_GUID = 'G',
    GPMF_TYPE_SIGNED_64BIT_INT = 'j',
    GPMF_TYPE_UNSIGNED_64BIT_INT = 'J',
    GPMF_TYPE_SIGNED_LONG = 'l',
    GPMF_TYPE_UNSIGNED_LONG = 'L',
    GPMF_TYPE_Q15_16_FIXED_POINT = 'q',
    GPMF_TYPE_Q31_32_FIXED_POINT = 'Q',
    GPMF_TYPE_SIGNED_SHORT = 's',
    GPMF_TYPE_UNSIGNED_SHORT = 'S',
    GPMF_TYPE_UTC_DATE_TIME = 'U',
    GPMF_TYPE_COMPLEX = '?',
};

// Deepest nesting accepted, counting the payload itself as level 0.
inline constexpr uint32_t GPMF_NEST_LIMIT = 16;

// Parser state for one payload. Plain data: copying it saves a position.
struct GPMF_stream
{
    const uint8_t* buffer = nullptr;
    uint32_t buffer_size = 0;
    uint32_t pos = 0;                           // offset of the current item's header
    uint32_t depth = 0;                         // level of the current item (0 = top)
    uint32_t level_start[GPMF_NEST_LIMIT] = {}; // first item of each open level
    uint32_t level_end[GPMF_NEST_LIMIT] = {};   // end of each open level's items
    uint32_t level_next[GPMF_NEST_LIMIT] = {};  // offset after the item that opened the level
};

// The key value of a four-character code, as GPMF_FindNext expects it.
constexpr uint32_t GPMF_Key(const char* code)
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// Checks the whole payload and stands on its first item. size is in bytes.
GPMF_ERR GPMF_Init(GPMF_stream* ms, const void* buffer, uint32_t size);

// Moves to the next item with the key after the current one. With GPMF_RECURSE_LEVELS
// the search enters nested items and continues after the end of the current level.
// When nothing is found the position stays where it was.
GPMF_ERR GPMF_FindNext(GPMF_stream* ms, uint32_t key, GPMF_LEVELS recurse);

// Number of samples in the current item.
uint32_t GPMF_Repeat(const GPMF_stream* ms);

// Number of values in one sample of the current item (0 for nested or unknown types).
uint32_t GPMF_ElementsInStruct(const GPMF_stream* ms);

// Type character of each value in one sample of the current item: the "TYPE" in effect
// expanded for complex items, else the item's own type repeated. Empty when unknown.
std::string GPMF_ElementTypes(const GPMF_stream* ms);

// Converts samples [sample_offset, sample_offset + read_samples) of the current item to
// output_type values, each divided by the "SCAL" in effect (one divisor for every value or
// one per element). buffer_size is in bytes.
GPMF_ERR GPMF_ScaledData(const GPMF_stream* ms, void* buffer, uint32_t buffer_size,
                         uint32_t sample_offset, uint32_t read_samples,
                         GPMF_SampleType output_type);

// Back to the first item of the payload.
GPMF_ERR GPMF_ResetState(GPMF_stream* ms);
