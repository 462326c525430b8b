#pragma once

#include <memory>
#include <set>

#include <QByteArray>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QRawFont>
#include <QString>
#include <QStringList>

namespace kelvane::model {

class CustomFont;

/// What the first bytes of a font file say it is.
enum class FontFileFormat
{
    Unrecognized = 0,
    TrueType = 1,
    OpenType = 2,
    Woff2 = 3,
    Woff = 4,
};

/**
 * Fonts installed from bytes into the application's font system, recognised again by a
 * digest of their bytes, requestable under alias family names, and uninstalled when the
 * last handle on one goes away.
 */
class CustomFontDatabase : public QObject
{
    Q_OBJECT

public:
    /// One installed font, shared by every handle on it.
    struct CustomFontData
    {
        QRawFont raw_font;
        int database_index = -1;
        QByteArray content_hash;
        QByteArray data;
        QString source_url;
        QString css_url;
        std::set<QString> alias_names;
    };

    static CustomFontDatabase& instance();

    static FontFileFormat font_data_format(const QByteArray& data);

    CustomFont add_font(const QString& name_alias, const QByteArray& data);
    CustomFont get_font(int database_index);
    QFont font(const QString& family, const QString& style_name, double size) const;
    std::vector<CustomFont> fonts() const;
    QMap<QString, std::set<QString>> aliases() const;

private:
    CustomFontDatabase();
    ~CustomFontDatabase() override;

    /// Uninstalls the font when the database holds the only reference left on it.
    void release(int database_index);

    friend class CustomFont;
    class Private;
    std::unique_ptr<Private> d;
};

/**
 * A handle on one font record of the database; never empty: a handle on no installed font
 * holds a record of its own with database index -1.
 */
class CustomFont
{
public:
    CustomFont();
    CustomFont(std::shared_ptr<CustomFontDatabase::CustomFontData> data);
    CustomFont(int database_index);
    CustomFont(const CustomFont& other) = default;
    CustomFont& operator=(const CustomFont& other);
    ~CustomFont();

    bool is_valid() const;
    int database_index() const;
    QString family() const;
    QString style_name() const;
    QRawFont raw_font() const;
    QByteArray data() const;
    QString source_url() const;
    QString css_url() const;
    void set_source_url(const QString& url);
    void set_css_url(const QString& url);
    QFont font(int size) const;

private:
    void release();

    std::shared_ptr<CustomFontDatabase::CustomFontData> d;
};

} // namespace kelvane::model
