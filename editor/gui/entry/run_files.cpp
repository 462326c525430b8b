#include "editor/gui/entry/run_files.hpp"

#include <string>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "compat/output_guard/output_guard.h"
#include "editor/core/io/base.hpp"
#include "editor/core/model/document/document.hpp"

namespace kelvane::gui {

namespace {

std::string local_name(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QString from_local_name(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

} // namespace

RunFiles RunFiles::of_input(const QString& input, const model::Document* document)
{
    RunFiles files;
    files.read.push_back(input);
    if ( !document )
        return files;
    // A linked image is read again whenever the document shows it, and an export that links
    // it names it: writing over it would lose the user's picture.
    files.read.append(io::linked_image_files(document));
    // A linked drawing is drawn into the document as pixels: its file is read all the same.
    files.read.append(document->drawn_files());
    return files;
}

QString RunFiles::refusal(const QString& path) const
{
    std::vector<std::string> inputs;
    for ( const QString& name : read )
        inputs.push_back(local_name(name));
    std::string reason = output_guard::refusal("Output", local_name(path), inputs);
    if ( reason.empty() && !exported.isEmpty() )
        reason =
            output_guard::written_twice("Output", local_name(path), "export", local_name(exported));
    return from_local_name(reason);
}

} // namespace kelvane::gui
