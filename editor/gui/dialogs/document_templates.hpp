#pragma once

#include <set>
#include <vector>

#include <QObject>

#include "editor/gui/dialogs/document_template.hpp"

class QAction;

namespace kelvane::gui::settings {

/**
 * The process-wide list of document templates found in the data folders, read once on
 * first use and kept in template order; also saves documents as further templates.
 */
class DocumentTemplates : public QObject
{
    Q_OBJECT

public:
    static DocumentTemplates& instance();

    const std::vector<DocumentTemplate>& templates() const;
    /// An action that asks for a new document from t; holders rebuild theirs on loaded.
    QAction* create_action(const DocumentTemplate& t, QObject* parent);
    /// Writes the document's first composition as a template in the writable data folder.
    bool save_as_template(model::Document* document);

    /// The file name that a template of this name is saved as, without folder.
    static QString template_file_name(const QString& name);

Q_SIGNALS:
    void loaded(const std::vector<kelvane::gui::settings::DocumentTemplate>& templates);
    void create_from(const kelvane::gui::settings::DocumentTemplate& t);

private:
    DocumentTemplates();
    void load_templates();

    std::vector<DocumentTemplate> templates_;
    std::set<QString> names;
};

} // namespace kelvane::gui::settings
