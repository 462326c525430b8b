#pragma once

#include <vector>

#include <QAbstractListModel>

namespace kelvane::gui::item_models {

/**
 * The script snippets: the Python files of the writable data folder "snippets", renamed in
 * place by editing their row.
 */
class PythonSnippetModel : public QAbstractListModel
{
public:
    /// One snippet: its name; its file is "<snippets folder>/<name>.py".
    class Snippet
    {
    public:
        explicit Snippet(const QString& requested_name);

        const QString& name() const { return snippet_name; }
        QString filename() const;
        /// Renames the snippet, moving its file; the name changes only when the file moved.
        void rename(const QString& requested_name);

        static QString clean_name(const QString& text);
        static QString folder();

    private:
        QString snippet_name;
    };

    using QAbstractListModel::QAbstractListModel;

    void reload();
    QModelIndex add_snippet(const QString& name);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    bool has_row(const QModelIndex& index) const;

    std::vector<Snippet> snippet_list;
};

} // namespace kelvane::gui::item_models
