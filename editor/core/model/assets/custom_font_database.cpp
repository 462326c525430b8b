/*
 * Installs font files in Qt's application font database and keeps one shared record per distinct
 * content. Bytes are reduced to a digest, the digest leads to a record, and the caller gets a
 * CustomFont handle sharing that record. The tables by index, digest and alias are filled in
 * add_font() and emptied together in uninstall(). Handles drive the lifetime: destroying or
 * overwriting one drops its reference first and then asks the database whether its own is the
 * last, so a font stays installed while a handle on it exists.
 */
#include "editor/core/model/assets/custom_font_database.hpp"

#include <unordered_map>

#include <QCryptographicHash>
#include <QFontDatabase>
#include <QHash>

namespace kelvane::model {

// Each index stored in index_by_hash or alias_indices also has an entry in fonts_by_index, which
// is why lookups by such an index use at() without a check.
class CustomFontDatabase::Private
{
public:
    Private() { fonts_by_index.max_load_factor(1.0); }

    std::unordered_map<int, std::shared_ptr<CustomFontData>> fonts_by_index;
    QHash<QByteArray, int> index_by_hash;
    QHash<QString, QList<int>> alias_indices;

    // Needs a shared_ptr separate from the one in fonts_by_index: the final erase destroys that
    // one while its key is still being read through the argument.
    void uninstall(const std::shared_ptr<CustomFontData>& font)
    {
        for ( const QString& alias : font->alias_names )
        {
            auto it = alias_indices.find(alias);
            if ( it == alias_indices.end() )
                continue;
            // Several fonts can share an alias, so only this index goes; the last one takes the
            // alias with it, and font() then treats the name as a plain family.
            if ( it->size() > 1 )
                it->removeOne(font->database_index);
            else
                alias_indices.erase(it);
        }
        index_by_hash.remove(font->content_hash);
        QFontDatabase::removeApplicationFont(font->database_index);
        fonts_by_index.erase(font->database_index);
    }
};

CustomFontDatabase::CustomFontDatabase() : d(std::make_unique<Private>()) {}

CustomFontDatabase::~CustomFontDatabase() = default;

CustomFontDatabase& CustomFontDatabase::instance()
{
    // Kept until exit; installed fonts stay in the font system then.
    static CustomFontDatabase* database = new CustomFontDatabase();
    return *database;
}

FontFileFormat CustomFontDatabase::font_data_format(const QByteArray& data)
{
    // Data shorter than four bytes matches none of the signatures and ends as Unrecognized.
    const QByteArray head = data.left(4);
    if ( head == "OTTO" )
        return FontFileFormat::OpenType;
    // The explicit length is needed because the signature starts with a zero byte, where a plain
    // string literal would end.
    if ( head == QByteArray("\x00\x01\x00\x00", 4) )
        return FontFileFormat::TrueType;
    if ( head == "wOF2" )
        return FontFileFormat::Woff2;
    if ( head == "wOFF" )
        return FontFileFormat::Woff;
    return FontFileFormat::Unrecognized;
}

// Bytes already installed give a handle on the existing record; the alias is added to it in either
// case.
CustomFont CustomFontDatabase::add_font(const QString& name_alias, const QByteArray& data)
{
    const QByteArray hash = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    std::shared_ptr<CustomFontData> font;

    auto found = d->index_by_hash.find(hash);
    if ( found != d->index_by_hash.end() )
    {
        font = d->fonts_by_index.at(*found);
    }
    else
    {
        // Bytes Qt cannot load are turned away before any table changes, and the caller gets an
        // invalid handle.
        QRawFont raw(data, 16.0);
        if ( !raw.isValid() )
            return {};
        const int index = QFontDatabase::addApplicationFontFromData(data);
        if ( index == -1 )
            return {};

        font = std::make_shared<CustomFontData>();
        font->raw_font = raw;
        font->database_index = index;
        font->content_hash = hash;
        font->data = data;
        d->index_by_hash.insert(hash, index);
        auto inserted = d->fonts_by_index.emplace(index, font);
        font = inserted.first->second;
    }

    // The font's own family name already resolves without an alias.
    if ( !name_alias.isEmpty() && name_alias != font->raw_font.familyName() )
    {
        if ( font->alias_names.insert(name_alias).second )
            d->alias_indices[name_alias].push_back(font->database_index);
    }

    return CustomFont(font);
}

CustomFont CustomFontDatabase::get_font(int database_index)
{
    auto it = d->fonts_by_index.find(database_index);
    if ( it == d->fonts_by_index.end() )
        return {};
    return CustomFont(it->second);
}

// An alias is replaced by a real family, preferring the font whose style matches. With one alias
// on indices 3 (Regular) and 5 (Bold), asking for Bold takes the family of 5, and asking for
// Italic falls back to 3, the first added. Other names pass through unchanged.
QFont CustomFontDatabase::font(const QString& family, const QString& style_name, double size) const
{
    QString real_family = family;
    auto alias = d->alias_indices.find(family);
    if ( alias != d->alias_indices.end() && !alias->empty() )
    {
        QRawFont candidate = d->fonts_by_index.at(alias->front())->raw_font;
        for ( int index : *alias )
        {
            const QRawFont& raw = d->fonts_by_index.at(index)->raw_font;
            if ( raw.styleName() == style_name )
            {
                candidate = raw;
                break;
            }
        }
        real_family = candidate.familyName();
    }

    QFont result(real_family);
    result.setPointSizeF(size);
    result.setStyleName(style_name);
    return result;
}

// The order is unspecified, and each returned handle keeps its font installed while the vector
// lives.
std::vector<CustomFont> CustomFontDatabase::fonts() const
{
    std::vector<CustomFont> result;
    result.reserve(d->fonts_by_index.size());
    for ( const auto& entry : d->fonts_by_index )
        result.emplace_back(entry.second);
    return result;
}

QMap<QString, std::set<QString>> CustomFontDatabase::aliases() const
{
    QMap<QString, std::set<QString>> result;
    for ( auto it = d->alias_indices.begin(); it != d->alias_indices.end(); ++it )
    {
        std::set<QString>& families = result[it.key()];
        for ( int index : it.value() )
            families.insert(d->fonts_by_index.at(index)->raw_font.familyName());
    }
    return result;
}

void CustomFontDatabase::release(int database_index)
{
    auto it = d->fonts_by_index.find(database_index);
    // A count of 1 means only the table still refers to the font. The copy passed on keeps the
    // record alive while uninstall() erases that entry.
    if ( it != d->fonts_by_index.end() && it->second.use_count() == 1 )
        d->uninstall(std::shared_ptr<CustomFontData>(it->second));
}

CustomFont::CustomFont() : d(std::make_shared<CustomFontDatabase::CustomFontData>()) {}

CustomFont::CustomFont(std::shared_ptr<CustomFontDatabase::CustomFontData> data)
    : d(data ? std::move(data) : std::make_shared<CustomFontDatabase::CustomFontData>())
{}

CustomFont::CustomFont(int database_index)
    : CustomFont(CustomFontDatabase::instance().get_font(database_index))
{}

CustomFont& CustomFont::operator=(const CustomFont& other)
{
    // Without this test, assigning a sole handle to itself would uninstall its font and leave both
    // sides null.
    if ( d != other.d )
    {
        // Overwriting the last handle on a font releases it like destruction does.
        release();
        d = other.d;
    }
    return *this;
}

CustomFont::~CustomFont()
{
    release();
}

void CustomFont::release()
{
    // The index is read before the reset, and the reset comes before the database call, or this
    // handle's own reference would keep the count above 1.
    const int index = d->database_index;
    d.reset();
    if ( index != -1 )
        CustomFontDatabase::instance().release(index);
}

bool CustomFont::is_valid() const
{
    return d->database_index != -1;
}
int CustomFont::database_index() const
{
    return d->database_index;
}
QString CustomFont::family() const
{
    return d->raw_font.familyName();
}
QString CustomFont::style_name() const
{
    return d->raw_font.styleName();
}
QRawFont CustomFont::raw_font() const
{
    return d->raw_font;
}
QByteArray CustomFont::data() const
{
    return d->data;
}
QString CustomFont::source_url() const
{
    return d->source_url;
}
QString CustomFont::css_url() const
{
    return d->css_url;
}
// The URL goes into the shared record, so the other handles on the same font see it too.
void CustomFont::set_source_url(const QString& url)
{
    d->source_url = url;
}
void CustomFont::set_css_url(const QString& url)
{
    d->css_url = url;
}

QFont CustomFont::font(int size) const
{
    QFont result(family(), size);
    result.setStyleName(style_name());
    return result;
}

} // namespace kelvane::model
