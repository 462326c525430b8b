/*
 * Pins what the built-in emoji table holds and how an EmojiSet is read from JSON. A set
 * description goes as text through load(), which parses it and hands the object to EmojiSet::load;
 * the tests then compare the fields, or ask the set for an image path, a formatted slug or a
 * folder name. The table is read directly from EmojiGroup::table(), group by group and subgroup by
 * subgroup.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "editor/gui/font/emoji/emoji_set.hpp"
#include "editor/gui/font/emoji/emoji_table.hpp"

using namespace kelvane::emoji;

namespace {

// QJsonDocument::fromJson gives a null document for malformed text, and its object() is empty, so
// a typo in a test's JSON appears as empty fields and not as a parse error.
EmojiSet load(const char* json)
{
    return EmojiSet::load(QJsonDocument::fromJson(json).object());
}

} // namespace

TEST(EmojiTableTest, CountsOfTheGeneratedTable)
{
    const auto& table = EmojiGroup::table();
    // This has to stop the test on failure, since the entries up to table[8] are read below.
    ASSERT_EQ(table.size(), 9u);
    int subgroups = 0;
    int emoji = 0;
    for ( const EmojiGroup* group : table )
    {
        subgroups += int(group->children.size());
        for ( const EmojiSubGroup* subgroup : group->children )
            emoji += int(subgroup->emoji.size());
    }
    // The totals cover the whole table, so a table generated from other data needs new numbers
    // here.
    EXPECT_EQ(emoji, 1741);
    EXPECT_EQ(subgroups, 99);
    EXPECT_EQ(table[0]->name, "Smileys & Emotion");
    EXPECT_EQ(table[0]->children.size(), 16u);
    EXPECT_EQ(table[0]->children[0]->name, "face-smiling");
    const Emoji& first = table[0]->children[0]->emoji[0];
    EXPECT_EQ(first.name, "grinning face");
    EXPECT_EQ(first.slug, "1f600");
    EXPECT_EQ(first.unicode, QString::fromUcs4(U"\U0001F600"));
    EXPECT_EQ(table[8]->name, "Flags");
    ASSERT_EQ(table[8]->children.size(), 3u);
    EXPECT_EQ(table[8]->children[2]->name, "subdivision-flag");

    bool red_heart = false;
    for ( const EmojiGroup* group : table )
        for ( const EmojiSubGroup* subgroup : group->children )
            for ( const Emoji& item : subgroup->emoji )
            {
                // A slug is the code points in lowercase hex joined by hyphens. The red heart is
                // U+2764 followed by the variation selector U+FE0F, which stays in the slug.
                red_heart = red_heart || item.slug == "2764-fe0f";
                // 1f3fb is the light skin tone modifier, and 200d-2640 is a joiner followed by the
                // female sign: the table lists neither of these variants.
                EXPECT_FALSE(item.slug.contains("1f3fb")) << item.name.toStdString();
                EXPECT_FALSE(item.slug.contains("200d-2640")) << item.name.toStdString();
            }
    EXPECT_TRUE(red_heart);
}

TEST(EmojiSetTest, LoadingSetObjects)
{
    // Five paths leave four keys. An "svg" path is filed under -1 whatever its size, the first of
    // the two paths for 72 wins, a path without a size goes under 0, and "SVG" in capitals is not
    // taken for the scalable format, so it keeps its 36.
    EmojiSet set = load(R"({"name": "Plain", "url": "https://example.org/set", "license": "CC-BY",
        "preview": "https://example.org/%1.svg", "slug_format": "X_", "slug_prefix": "emoji_u",
        "download": {"url": "https://example.org/set.tar.gz", "paths": [
            {"path": "svg", "format": "svg", "size": 72},
            {"path": "png/72", "format": "png", "size": 72},
            {"path": "png/other", "format": "png", "size": 72},
            {"path": "upper", "format": "SVG", "size": 36},
            {"path": "nosize", "format": "png"}]}})");
    EXPECT_EQ(set.name, "Plain");
    EXPECT_EQ(set.license, "CC-BY");
    EXPECT_TRUE(set.slug_format.upper);
    EXPECT_EQ(set.slug_format.separator, '_');
    ASSERT_EQ(set.download.paths.size(), 4u);
    EXPECT_EQ(set.download.paths.at(-1).path, "svg");
    EXPECT_EQ(set.download.paths.at(72).path, "png/72");
    EXPECT_EQ(set.download.paths.at(36).format, "SVG");
    EXPECT_EQ(set.download.paths.at(0).path, "nosize");

    set.path = QDir("/data/emoji/Plain");
    // The path is the set's folder, the path for the size, then prefix, formatted slug and format.
    // The upper case applies to the slug only, not to the prefix.
    EXPECT_EQ(set.image_path(72, "1f1ea-1f1fa"), "/data/emoji/Plain/png/72/emoji_u1F1EA_1F1FA.png");
    // A size without a path of its own throws, even though this set has an svg path.
    EXPECT_THROW(set.image_path(12, "1f600"), std::out_of_range);

    struct Case
    {
        const char* format;
        QString expected;
    };
    // The first character picks the case and the second is the separator. "1F" therefore gives
    // lower case with F between the code points, and an empty format falls back to lower case and
    // a hyphen.
    for ( const Case& item : {Case{"X_", "1F1EA_1F1FA"}, Case{"x-", "1f1ea-1f1fa"},
                              Case{"1F", "1f1eaF1f1fa"}, Case{"", "1f1ea-1f1fa"}} )
    {
        QJsonObject object{{"slug_format", item.format}};
        EXPECT_EQ(EmojiSet::load(object).slug_format.format("1f1ea-1f1fa"), item.expected)
            << item.format;
    }

    EmojiSet empty = load("{}");
    EXPECT_TRUE(empty.name.isEmpty());
    EXPECT_TRUE(empty.download.paths.empty());
}

TEST(EmojiSetTest, GitHubTemplates)
{
    // The tag wins over the branch. The download address keeps "v2.1", but the folder inside the
    // archive drops the v, so "svg/" becomes "emoji-2.1/svg/". The svg path also replaces the
    // set's own preview.
    EmojiSet tag =
        load(R"({"template": {"repo": "emoji", "org": "someone", "tag": "v2.1", "branch": "main"},
        "preview": "kept?", "download": {"paths": [{"path": "svg/", "format": "svg"}, {"path": "72", "format": "png", "size": 72}]}})");
    EXPECT_EQ(tag.url.toString(), GitHubTemplate::web_base + "someone/emoji");
    EXPECT_TRUE(
        tag.download.url.toString().endsWith("/someone/emoji/archive/refs/tags/v2.1.tar.gz"));
    EXPECT_EQ(tag.download.paths.at(-1).path, "emoji-2.1/svg/");
    EXPECT_EQ(tag.download.paths.at(72).path, "emoji-2.1/72");
    EXPECT_EQ(tag.preview, GitHubTemplate::raw_base + "someone/emoji/v2.1/svg/%1.svg");

    // A branch keeps its leading v in the folder name, unlike a tag.
    EmojiSet branch = load(R"({"template": {"repo": "emoji", "org": "o", "branch": "v-main"},
        "download": {"paths": [{"path": "png", "format": "png", "size": 16}]}, "preview": "kept"})");
    EXPECT_TRUE(branch.download.url.toString().endsWith("/archive/refs/heads/v-main.tar.gz"));
    EXPECT_EQ(branch.download.paths.at(16).path, "emoji-v-main/png");
    EXPECT_EQ(branch.preview, "kept");

    // Only a lowercase v is dropped from a tag.
    EmojiSet upper = load(
        R"({"template": {"repo": "emoji", "org": "o", "tag": "V3"}, "download": {"paths": [{"path": "s", "format": "svg"}]}})");
    EXPECT_EQ(upper.download.paths.at(-1).path, "emoji-V3/s");

    // A template that is present but empty still replaces the url: empty org and repo leave just
    // the slash between them.
    EmojiSet blank = load(R"({"template": {}, "url": "https://elsewhere"})");
    EXPECT_EQ(blank.url.toString(), GitHubTemplate::web_base + "/");
}

TEST(EmojiSetTest, FolderNamesStayInsideTheEmojiFolder)
{
    struct Case
    {
        QString name;
        QString folder;
    };
    // Slashes and backslashes become underscores, so a name stays one path component. An empty
    // name, or one of only dots and spaces, becomes "_", because ".." would otherwise mean the
    // parent folder.
    for ( const Case& item :
          {Case{"Twemoji", "Twemoji"}, Case{"../../etc", ".._.._etc"}, Case{"..", "_"},
           Case{"", "_"}, Case{"a/b\\c", "a_b_c"}, Case{" . ", "_"}} )
    {
        EmojiSet set;
        set.name = item.name;
        EXPECT_EQ(set.folder_name(), item.folder) << item.name.toStdString();
    }
}
