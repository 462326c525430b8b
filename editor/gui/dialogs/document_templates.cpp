/*
 * Scans the template folders when the singleton is first used and keeps the readable files as a
 * sorted list without duplicate long names. Saving a template writes a file, reads it back and
 * inserts the result at its sorted place, so the folders are not scanned again. Both paths end
 * with the loaded signal. The list and the set of names change together, and references into the
 * list do not survive an insertion.
 */
#include "editor/gui/dialogs/document_templates.hpp"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>

#include "editor/app/application.hpp"
#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::gui::settings {

namespace {

QStringList template_folders()
{
    // The application object must exist before the first call of instance(): without it no folder
    // is scanned, and the constructor is the only place that scans.
    if ( auto app = app::ApplicationCore::instance() )
        return app->data_paths(QStringLiteral("templates"));
    return {};
}

QString writable_template_folder()
{
    if ( auto app = app::ApplicationCore::instance() )
        return app->writable_data_path(QStringLiteral("templates"));
    return {};
}

} // namespace

DocumentTemplates::DocumentTemplates()
{
    qRegisterMetaType<DocumentTemplate>();
    qRegisterMetaType<std::vector<DocumentTemplate>>();
    // The loaded signal sent from here reaches nobody, since no one can have connected yet. Users
    // read templates() first and connect for later changes.
    load_templates();
}

DocumentTemplates& DocumentTemplates::instance()
{
    static DocumentTemplates instance;
    return instance;
}

const std::vector<DocumentTemplate>& DocumentTemplates::templates() const
{
    return templates_;
}

void DocumentTemplates::load_templates()
{
    templates_.clear();
    names.clear();

    for ( const QString& folder : template_folders() )
    {
        const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::NoSort);
        for ( const QFileInfo& entry : entries )
        {
            bool ok = false;
            DocumentTemplate templ(entry.absoluteFilePath(), &ok);
            if ( !ok )
                continue;
            QString long_name = templ.long_name();
            // The first file with a given long name wins, so a template in an earlier folder hides
            // its namesake in a later one.
            if ( names.count(long_name) )
                continue;
            names.insert(long_name);
            templates_.push_back(std::move(templ));
        }
    }

    // Sorting also makes the binary search in save_as_template valid.
    std::sort(templates_.begin(), templates_.end());
    emit loaded(templates_);
}

QAction* DocumentTemplates::create_action(const DocumentTemplate& t, QObject* parent)
{
    auto* action =
        new QAction(QIcon::fromTheme("document-new-from-template"), t.long_name(), parent);
    // The action keeps a reference to t, not a copy, so t must be an element of the list and the
    // action must be dropped once the list changes.
    connect(action, &QAction::triggered, this, [this, &t] { emit create_from(t); });
    return action;
}

QString DocumentTemplates::template_file_name(const QString& name)
{
    QString file_name = name;
    for ( QChar& c : file_name )
    {
        // Letters and digits of any script stay. "My Title (2)" becomes "My_Title__2_.deru".
        if ( !c.isLetterOrNumber() && c != '_' && c != '-' )
            c = '_';
    }
    return file_name + ".deru";
}

bool DocumentTemplates::save_as_template(model::Document* document)
{
    auto& compositions = document->assets()->compositions()->values;
    if ( compositions.size() == 0 )
        return false;
    model::Composition* comp = compositions[0];

    QString base_name = comp->name.get();
    if ( base_name.isEmpty() )
        base_name = tr("Template");

    QDir folder(writable_template_folder());
    if ( folder.path().isEmpty() || !folder.mkpath(QStringLiteral(".")) )
        return false;

    // Names that differ only in punctuation, or templates of another size with the same
    // name, map to one file name: an existing file is never overwritten.
    QString pattern = DocumentTemplate::name_template(comp);
    QString numbered = tr("%1 %2").arg(base_name);
    QString chosen = base_name;
    QString candidate = pattern.arg(chosen);
    // Both the long name and the file name have to be free. If "Title" is taken, "Title 1" is
    // tried next, then "Title 2"; the long name is rebuilt each time to match.
    for ( int n = 1; names.count(candidate) || folder.exists(template_file_name(chosen)); n++ )
    {
        chosen = numbered.arg(n);
        candidate = pattern.arg(chosen);
    }

    QString path = folder.absoluteFilePath(template_file_name(chosen));
    {
        // A template cut short (a full disk) is not left in the folder to be listed.
        io::kelvane::KelvaneFormat format;
        if ( !io::save_file(&format, path, comp, {}) )
            return false;
    }

    bool ok = false;
    // Read back from disk, so the listed template has its own document and does not depend on the
    // one being edited. If this fails, the list stays as it was.
    DocumentTemplate templ(path, &ok);
    if ( !ok )
        return false;

    auto position = std::lower_bound(templates_.begin(), templates_.end(), templ);
    templates_.insert(position, std::move(templ));
    names.insert(candidate);
    emit loaded(templates_);
    return true;
}

} // namespace kelvane::gui::settings
