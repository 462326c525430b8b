#pragma once

#include <vector>

#include <QString>

namespace kelvane::emoji {

struct Emoji
{
    QString name;
    QString unicode;
    QString slug;
};

struct EmojiSubGroup
{
    QString name;
    std::vector<Emoji> emoji;
};

/**
 * The built-in emoji table: the fully-qualified emoji of Unicode's emoji-test data for
 * Emoji 14.0 in its groups and subgroups, without components, skin-tone, hair and gendered
 * variants. Generated at build time from emoji-test.txt.
 */
struct EmojiGroup
{
    QString name;
    std::vector<const EmojiSubGroup*> children;

    static const std::vector<const EmojiGroup*>& table();
};

namespace detail {

struct RawEmoji
{
    const char16_t* name;
    const char16_t* unicode;
    const char* slug;
};

struct RawSubGroup
{
    const char16_t* name;
    std::vector<RawEmoji> emoji;
};

struct RawGroup
{
    const char16_t* name;
    std::vector<RawSubGroup> children;
};

/// Written by the generator from emoji-test.txt.
std::vector<RawGroup> raw_emoji_table();

} // namespace detail

} // namespace kelvane::emoji
