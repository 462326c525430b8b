#include "editor/gui/font/emoji/emoji_set.hpp"

#include <QJsonArray>

namespace kelvane::emoji {

const QString GitHubTemplate::web_base = "https://github.com/";
const QString GitHubTemplate::raw_base = "https://raw.githubusercontent.com/";

QString EmojiSetSlugFormat::format(const QString& slug) const
{
    QString result = upper ? slug.toUpper() : slug;
    if ( separator != '-' )
        result.replace('-', separator);
    return result;
}

EmojiSetDownload EmojiSetDownload::load(const QJsonObject& object)
{
    EmojiSetDownload download;
    download.url = QUrl(object["url"].toString());
    for ( const QJsonValue& value : object["paths"].toArray() )
    {
        QJsonObject folder = value.toObject();
        EmojiSetDirectory directory;
        directory.path = folder["path"].toString();
        directory.format = folder["format"].toString();
        directory.size = directory.format == "svg" ? -1 : folder["size"].toInt(0);
        download.paths.emplace(directory.size, directory);
    }
    return download;
}

EmojiSet EmojiSet::load(const QJsonObject& object)
{
    EmojiSet set;
    set.name = object["name"].toString();
    set.url = QUrl(object["url"].toString());
    set.license = object["license"].toString();
    set.preview = object["preview"].toString();
    QString slug_format = object["slug_format"].toString();
    // An empty pattern keeps the defaults: lower case, "-".
    if ( !slug_format.isEmpty() )
    {
        set.slug_format.upper = slug_format[0].isUpper();
        set.slug_format.separator = slug_format.back();
    }
    set.slug_format.prefix = object["slug_prefix"].toString();
    set.download = EmojiSetDownload::load(object["download"].toObject());
    if ( object.contains("template") )
        GitHubTemplate::load(object["template"].toObject()).apply(set);
    return set;
}

QString EmojiSet::image_path(int size, const QString& slug) const
{
    const EmojiSetDirectory& folder = download.paths.at(size);
    QString file_name = slug_format.prefix + slug_format.format(slug) + "." + folder.format;
    return path.absoluteFilePath(folder.path + "/" + file_name);
}

QString EmojiSet::folder_name() const
{
    QString result;
    for ( QChar c : name )
        result += (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control)
                      ? QChar('_')
                      : c;
    result = result.trimmed();
    if ( result.isEmpty() || result == "." || result == ".." )
        return "_";
    return result;
}

GitHubTemplate GitHubTemplate::load(const QJsonObject& object)
{
    GitHubTemplate result;
    result.repo = object["repo"].toString();
    result.org = object["org"].toString();
    if ( object.contains("tag") )
    {
        result.ref = object["tag"].toString();
        result.is_tag = true;
    }
    else
    {
        result.ref = object["branch"].toString();
    }
    return result;
}

void GitHubTemplate::apply(EmojiSet& set) const
{
    QString repository = org + "/" + repo;
    set.url = QUrl(web_base + repository);
    set.download.url = QUrl(web_base + repository + "/archive/refs/" +
                            (is_tag ? "tags/" : "heads/") + ref + ".tar.gz");
    QString folder_ref = is_tag && ref.startsWith('v') ? ref.mid(1) : ref;
    QString top = repo + "-" + folder_ref;
    for ( auto& [size, folder] : set.download.paths )
    {
        if ( size == -1 )
            set.preview = raw_base + repository + "/" + ref + "/" + folder.path + "%1.svg";
        folder.path = top + "/" + folder.path;
    }
}

} // namespace kelvane::emoji
