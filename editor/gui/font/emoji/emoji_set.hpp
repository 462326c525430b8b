#pragma once

#include <map>

#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace kelvane::emoji {

/// How a set's file names spell emoji slugs.
struct EmojiSetSlugFormat
{
    bool upper = false;
    QChar separator = '-';
    QString prefix;

    /// The slug written this way (without the prefix).
    QString format(const QString& slug) const;
};

/// One image folder of a set's archive.
struct EmojiSetDirectory
{
    QString path;
    QString format;
    int size = 0;
};

struct EmojiSetDownload
{
    QUrl url;
    std::map<int, EmojiSetDirectory> paths;

    static EmojiSetDownload load(const QJsonObject& object);
};

/// A downloadable collection of emoji images, as described in "emoji/sets.json".
struct EmojiSet
{
    QString name;
    QUrl url;
    QString license;
    QString preview;
    EmojiSetSlugFormat slug_format;
    EmojiSetDownload download;
    QDir path;

    static EmojiSet load(const QJsonObject& object);

    /// Absolute path of the image of the emoji in the folder of that size; throws
    /// std::out_of_range when the set has no such folder.
    QString image_path(int size, const QString& slug) const;

    /// The name made safe as a single folder name: no separators, no "." or "..".
    QString folder_name() const;
};

/// A set's addresses and archive folders derived from a repository on GitHub.
struct GitHubTemplate
{
    QString repo;
    QString org;
    QString ref;
    bool is_tag = false;

    static const QString web_base;
    static const QString raw_base;

    static GitHubTemplate load(const QJsonObject& object);
    void apply(EmojiSet& set) const;
};

} // namespace kelvane::emoji
