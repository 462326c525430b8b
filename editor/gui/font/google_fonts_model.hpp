#pragma once

#include <memory>
#include <set>
#include <vector>

#include <QAbstractTableModel>
#include <QUrl>

#include "editor/core/model/assets/custom_font_database.hpp"

namespace kelvane::gui::font {

/**
 * The families of the Google Fonts catalogue in a four-column table (family, category,
 * rank, status); downloads every style of a family on request and installs the files as
 * custom fonts, which stay installed for the model's lifetime, across catalogue reloads.
 */
class GoogleFontsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct GoogleFont
    {
        enum Category
        {
            Any = 0,
            Display,
            Handwriting,
            Monospace,
            SansSerif,
            Serif,
        };

        enum Status
        {
            Downloading = 0,
            Broken,
            Downloaded,
            Available,
        };

        struct Style
        {
            QUrl url;
            int weight = 400;
            bool italic = false;
            model::CustomFont font;
        };

        QString family;
        std::vector<Style> styles;
        Category category = Any;
        int popularity = 0;
        Status status = Available;
        std::set<QString> subsets;

        /// Address of the style sheet that names the file of one style.
        QUrl css_url(const Style& style) const;
    };

    /// Catalogue endpoint used when the credentials give none.
    static const QString default_catalogue_url;

    GoogleFontsModel();
    ~GoogleFontsModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void refresh();
    bool has_token() const;
    void download_font(int row);
    const GoogleFont* font(int row) const;
    bool has_subset(const QModelIndex& index, const QString& subset) const;
    bool has_category(const QModelIndex& index, GoogleFont::Category category) const;
    static QString category_name(GoogleFont::Category category);
    const std::set<QString>& subsets() const;

Q_SIGNALS:
    void max_progress_changed(int max);
    void progress_changed(int progress);
    void error(const QString& message);
    void download_finished(int row);
    void refresh_finished();

private:
    void response_progress(qint64 received, qint64 total);

    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui::font
