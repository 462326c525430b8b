/*
 * Loads a native file into a document of its own and answers questions about it from that
 * document's first composition. That document serves for listing and sorting; create reads the
 * file again, so what it returns shares nothing with the template. A file that does not read still
 * gives an object, and the ok flag is the only sign of it. Without a composition the accessors
 * fall back to fixed values.
 */
#include "editor/gui/dialogs/document_template.hpp"

#include <numeric>

#include <QFile>
#include <QObject>

#include "editor/core/io/native/kelvane_format.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::gui::settings {

bool DocumentTemplate::read(const QString& filename, model::Document* document)
{
    io::kelvane::KelvaneFormat format;
    QFile file(filename);
    return format.open(file, filename, document, {});
}

DocumentTemplate::DocumentTemplate(const QString& filename, bool* ok)
    : filename_(filename), document_(std::make_unique<model::Document>(QString()))
{
    bool read_ok = read(filename, document_.get());
    if ( ok )
        *ok = read_ok;
}

DocumentTemplate::DocumentTemplate(DocumentTemplate&& other) noexcept = default;
DocumentTemplate& DocumentTemplate::operator=(DocumentTemplate&& other) noexcept = default;
DocumentTemplate::~DocumentTemplate() = default;

// Throws a string literal, so a handler for std::exception does not catch it. Containers of
// templates have to move their elements.
DocumentTemplate::DocumentTemplate(const DocumentTemplate&)
{
    throw "Qt dumb";
}

DocumentTemplate& DocumentTemplate::operator=(const DocumentTemplate&)
{
    throw "Qt dumb";
}

// The returned document is never null, even when the read fails; callers that need to know must
// pass ok and check it.
std::unique_ptr<model::Document> DocumentTemplate::create(bool* ok) const
{
    auto document = std::make_unique<model::Document>(QString());
    bool read_ok = read(filename_, document.get());
    if ( ok )
        *ok = read_ok;

    // Otherwise two documents made from one template would carry the same uuids from the file.
    document->assets()->refresh_uuid();
    for ( model::Composition* composition : document->assets()->compositions()->values )
        document->set_best_name(composition, {});
    return document;
}

model::Composition* DocumentTemplate::main_comp() const
{
    auto& compositions = document_->assets()->compositions()->values;
    if ( compositions.size() == 0 )
        return nullptr;
    return compositions[0];
}

QString DocumentTemplate::name() const
{
    if ( auto comp = main_comp() )
        return comp->name.get();
    return QObject::tr("Unnamed");
}

QSize DocumentTemplate::size() const
{
    if ( auto comp = main_comp() )
        return comp->size();
    return QSize(-1, -1);
}

float DocumentTemplate::fps() const
{
    if ( auto comp = main_comp() )
        return comp->fps.get();
    return 60;
}

// Counted in frames, not seconds: a range from 0 to 180 gives 180 at any fps.
double DocumentTemplate::duration() const
{
    if ( auto comp = main_comp() )
        return comp->animation->last_frame.get() - comp->animation->first_frame.get();
    return 0;
}

QString DocumentTemplate::aspect_ratio() const
{
    if ( !main_comp() )
        return {};
    return aspect_ratio(size());
}

QString DocumentTemplate::long_name() const
{
    if ( !main_comp() )
        return name();
    return name_template(main_comp()).arg(name());
}

// Templates that differ only in height compare as equivalent. With equal names, a width of 1920
// sorts before 1280, and at equal widths 60 fps before 30.
bool DocumentTemplate::operator<(const DocumentTemplate& other) const
{
    QString own_name = name();
    QString other_name = other.name();
    if ( own_name != other_name )
        return own_name < other_name;
    if ( size().width() != other.size().width() )
        return size().width() > other.size().width();
    return fps() > other.fps();
}

QString DocumentTemplate::aspect_ratio(const QSize& size)
{
    if ( size.width() < 1 || size.height() < 1 )
        return {};
    // For 1920x1080 the divisor is 120, which gives 16:9. The check above keeps it from being
    // zero.
    int divisor = std::gcd(size.width(), size.height());
    return QStringLiteral("%1:%2").arg(size.width() / divisor).arg(size.height() / divisor);
}

QString DocumentTemplate::name_template(model::Composition* composition)
{
    if ( !composition )
        return QStringLiteral("%1");
    // QString::arg fills the lowest marker left, so these four calls take %1 to %4 and the
    // caller's next arg fills %5. The name goes in last, so a percent marker inside it is not
    // replaced. A result reads "Title - 1920x1080 16:9 60fps".
    return QObject::tr("%5 - %1x%2 %3 %4fps")
        .arg(composition->width.get())
        .arg(composition->height.get())
        .arg(aspect_ratio(composition->size()))
        .arg(double(composition->fps.get()), 0, 'g', -1);
}

} // namespace kelvane::gui::settings
