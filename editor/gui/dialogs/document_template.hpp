#pragma once

#include <memory>
#include <vector>

#include <QMetaType>
#include <QSize>
#include <QString>

namespace kelvane::model {
class Composition;
class Document;
} // namespace kelvane::model

namespace kelvane::gui::settings {

/**
 * One template: a native document file and the document read from it. Every derived value
 * reads the main composition, the first of the document's composition list.
 */
class DocumentTemplate
{
public:
    DocumentTemplate(const QString& filename, bool* ok);
    DocumentTemplate(DocumentTemplate&& other) noexcept;
    DocumentTemplate& operator=(DocumentTemplate&& other) noexcept;
    // Only the metatype registration needs these; a template is never copied.
    DocumentTemplate(const DocumentTemplate&);
    DocumentTemplate& operator=(const DocumentTemplate&);
    ~DocumentTemplate();

    /// A new independent document from the file, with fresh uuids and unique names.
    std::unique_ptr<model::Document> create(bool* ok) const;

    model::Composition* main_comp() const;
    QString name() const;
    QSize size() const;
    float fps() const;
    double duration() const;
    QString aspect_ratio() const;
    QString long_name() const;
    const QString& filename() const { return filename_; }
    model::Document* document() const { return document_.get(); }

    /// Name first, then wider first, then faster first.
    bool operator<(const DocumentTemplate& other) const;

    static QString aspect_ratio(const QSize& size);
    /// The long-name pattern of a composition, its name marker (%5) left to fill.
    static QString name_template(model::Composition* composition);

    /// Reads a native document file into document; false when the file does not read.
    static bool read(const QString& filename, model::Document* document);

private:
    QString filename_;
    std::unique_ptr<model::Document> document_;
};

} // namespace kelvane::gui::settings

Q_DECLARE_METATYPE(kelvane::gui::settings::DocumentTemplate)
Q_DECLARE_METATYPE(std::vector<kelvane::gui::settings::DocumentTemplate>)
