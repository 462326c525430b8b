#pragma once

#include <QAbstractItemDelegate>
#include <QFontDatabase>

namespace kelvane::gui::font {

/**
 * Paints a font family row: the name, in the family's own face when the family covers
 * Latin script, followed by a sample of the family's main writing system.
 */
class FontDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit FontDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The writing system whose sample follows the name, from the family's systems (Latin
    /// and Vietnamese removed), whether it had Latin, and the locale's writing system.
    static QFontDatabase::WritingSystem
    sample_system(const QList<QFontDatabase::WritingSystem>& systems, bool has_latin,
                  QFontDatabase::WritingSystem locale_system);
    /// The writing system of the system locale's first UI language; Any when it has none.
    static QFontDatabase::WritingSystem locale_writing_system();
};

} // namespace kelvane::gui::font
