#include "editor/gui/font/emoji/emoji_table.hpp"

#include <deque>

namespace kelvane::emoji {

const std::vector<const EmojiGroup*>& EmojiGroup::table()
{
    // Built once and never changed; the records live until the program ends.
    static const std::vector<const EmojiGroup*> groups = [] {
        static std::deque<EmojiGroup> group_storage;
        static std::deque<EmojiSubGroup> subgroup_storage;
        std::vector<const EmojiGroup*> result;
        for ( const auto& raw_group : detail::raw_emoji_table() )
        {
            EmojiGroup& group = group_storage.emplace_back();
            group.name = QString::fromUtf16(raw_group.name);
            for ( const auto& raw_subgroup : raw_group.children )
            {
                EmojiSubGroup& subgroup = subgroup_storage.emplace_back();
                subgroup.name = QString::fromUtf16(raw_subgroup.name);
                subgroup.emoji.reserve(raw_subgroup.emoji.size());
                for ( const auto& raw : raw_subgroup.emoji )
                    subgroup.emoji.push_back({QString::fromUtf16(raw.name),
                                              QString::fromUtf16(raw.unicode),
                                              QString::fromLatin1(raw.slug)});
                group.children.push_back(&subgroup);
            }
            result.push_back(&group);
        }
        return result;
    }();
    return groups;
}

} // namespace kelvane::emoji
