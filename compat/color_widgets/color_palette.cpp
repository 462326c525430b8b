/*
 * Holds a palette as a list of entries with its name, columns, comment and file, and reads and
 * writes it as GIMP palette text. Loading parses into a separate palette and assigns it over this
 * one at the end, so no signal goes out for a half-read file. Edits to the colours change the
 * list, emit their own signal and then mark the palette dirty; a completed save clears the mark.
 * An entry read from a file keeps its line until it is edited.
 */
#include "compat/color_widgets/color_palette.hpp"

#include "compat/color_widgets/color_utils.hpp"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace color_widgets {

namespace {

struct Entry
{
    QColor color;
    QString name;
    // The line the entry was read from, written back while the entry is unchanged, so saving
    // a palette keeps the layout of its file.
    QString source_line;
};

// A composed line for opaque red named Red is "255   0   0", a tab and "Red"; with alpha 128, that
// number stands before the tab. The tab must stay: load takes a fourth number as alpha only when a
// tab or the line end follows it.
QString entry_line(const Entry& entry)
{
    if ( !entry.source_line.isEmpty() )
        return entry.source_line;
    QString line = QString::asprintf("%3d %3d %3d", entry.color.red(), entry.color.green(),
                                     entry.color.blue());
    // GIMP palettes have no alpha; a translucent colour gets a fourth number so it survives.
    if ( entry.color.alpha() != 255 )
        line += QString::asprintf(" %3d", entry.color.alpha());
    if ( !entry.name.isEmpty() )
        line += '\t' + entry.name;
    return line;
}

} // namespace

// Copied whole by the copy constructor and operator=, so a field added here travels with a copy by
// itself; one that has a change signal also needs a comparison in operator=.
class ColorPalette::Private
{
public:
    std::vector<Entry> entries;
    QString name;
    // Zero means unset: save leaves out the Columns line and preview picks a count that fits.
    int columns = 0;
    QStringList comment_lines;
    QString file_name;
    bool dirty = false;
    // Travels with assignment, which is how a failed load leaves its message here and a successful
    // one clears it.
    QString error;

    bool valid(int index) const { return index >= 0 && index < int(entries.size()); }
};

ColorPalette::ColorPalette(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

ColorPalette::ColorPalette(const ColorList& colors, const QString& name, int columns)
    : ColorPalette()
{
    for ( const auto& [color, color_name] : colors )
        d->entries.push_back({color, color_name, {}});
    d->name = name;
    d->columns = columns;
}

ColorPalette::ColorPalette(const ColorPalette& other)
    : QObject(), d(std::make_unique<Private>(*other.d))
{}

// All fields are replaced before the first signal, so a slot that reads the palette finds the new
// state whole. Name, columns, file and dirty are announced only when they differ; colorsChanged
// goes out even for equal lists, as entries are not compared.
ColorPalette& ColorPalette::operator=(const ColorPalette& other)
{
    if ( this == &other )
        return *this;
    Private old = *d;
    *d = *other.d;
    if ( old.name != d->name )
        Q_EMIT nameChanged(d->name);
    if ( old.columns != d->columns )
        Q_EMIT columnsChanged(d->columns);
    if ( old.file_name != d->file_name )
        Q_EMIT fileNameChanged(d->file_name);
    if ( old.dirty != d->dirty )
        Q_EMIT dirtyChanged(d->dirty);
    Q_EMIT colorsChanged();
    return *this;
}

ColorPalette::~ColorPalette() = default;

bool ColorPalette::load(const QString& file_name)
{
    ColorPalette loaded;
    loaded.d->file_name = file_name;
    // The assignment clears the old contents, emits the signals for that and carries the message
    // over, so error must be set before it.
    auto fail = [this](const QString& message) {
        ColorPalette empty;
        empty.d->error = message;
        *this = empty;
        return false;
    };

    QFile file(file_name);
    if ( !file.open(QIODevice::ReadOnly | QIODevice::Text) )
        return fail(tr("Could not open %1: %2").arg(file_name, file.errorString()));
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    if ( stream.readLine() != QLatin1String("GIMP Palette") )
        return fail(tr("%1 is not a GIMP palette").arg(file_name));

    // Three numbers, an optional alpha, then the name. The alpha counts only after spaces and
    // before a tab or the line end: "10 20 30 128" has alpha 128, while "10 20 30 128 Blue" is
    // opaque and named "128 Blue".
    static const QRegularExpression color_line(
        QStringLiteral(R"(^\s*(\d+)\s+(\d+)\s+(\d+)(?: +(\d+)(?=\t|$))?\s*(.*)$)"));
    QStringList comments;
    int line_number = 1;
    while ( !stream.atEnd() )
    {
        QString line = stream.readLine();
        line_number++;
        if ( line.startsWith('#') )
        {
            comments.push_back(line.mid(1));
            continue;
        }
        if ( line.startsWith(QLatin1String("Name:")) )
        {
            loaded.d->name = line.mid(5).trimmed();
            continue;
        }
        if ( line.startsWith(QLatin1String("Columns:")) )
        {
            bool ok = false;
            int columns = line.mid(8).trimmed().toInt(&ok);
            if ( !ok || columns < 0 || columns > 256 )
                return fail(tr("%1, line %2: bad column count").arg(file_name).arg(line_number));
            loaded.d->columns = columns;
            continue;
        }
        if ( line.trimmed().isEmpty() )
            continue;
        auto match = color_line.match(line);
        if ( !match.hasMatch() )
            return fail(tr("%1, line %2: not a colour").arg(file_name).arg(line_number));
        int channels[4] = {0, 0, 0, 255};
        for ( int i = 0; i < 4; i++ )
        {
            if ( i == 3 && !match.capturedLength(4) )
                break;
            channels[i] = match.captured(i + 1).toInt();
            if ( channels[i] > 255 )
                return fail(
                    tr("%1, line %2: colour value above 255").arg(file_name).arg(line_number));
        }
        loaded.d->entries.push_back({QColor(channels[0], channels[1], channels[2], channels[3]),
                                     match.captured(5).trimmed(), line});
    }
    loaded.d->comment_lines = comments;
    // An unnamed "sky.v2.gpl" becomes "sky.v2", as completeBaseName drops just the last suffix.
    if ( loaded.d->name.isEmpty() )
        loaded.d->name = QFileInfo(file_name).completeBaseName();
    *this = loaded;
    return true;
}

// QSaveFile writes to a temporary file and replaces the target in commit, so a failure leaves the
// old file as it was. A failed write makes commit return false, which is why the result of write
// is not tested.
bool ColorPalette::save(const QString& file_name)
{
    QSaveFile file(file_name);
    if ( !file.open(QIODevice::WriteOnly | QIODevice::Text) )
    {
        d->error = tr("Could not write %1: %2").arg(file_name, file.errorString());
        return false;
    }
    // A line break in the name would end the Name line early and leave the rest to be read as a
    // colour.
    QString text = QStringLiteral("GIMP Palette\nName: %1\n").arg(QString(d->name).remove('\n'));
    if ( d->columns > 0 )
        text += QStringLiteral("Columns: %1\n").arg(d->columns);
    for ( const QString& line : d->comment_lines )
        text += '#' + line + '\n';
    for ( const Entry& entry : d->entries )
        text += entry_line(entry) + '\n';
    file.write(text.toUtf8());
    if ( !file.commit() )
    {
        d->error = tr("Could not write %1: %2").arg(file_name, file.errorString());
        return false;
    }
    // Reached only after a completed write; on failure the file name and the dirty mark stay as
    // they were.
    setFileName(file_name);
    setDirty(false);
    return true;
}

bool ColorPalette::save()
{
    if ( d->file_name.isEmpty() )
    {
        d->error = tr("The palette has no file");
        return false;
    }
    return save(d->file_name);
}

// The result of load is dropped; a caller tells a failed read from an empty palette by
// errorString.
ColorPalette ColorPalette::fromFile(const QString& file_name)
{
    ColorPalette palette;
    palette.load(file_name);
    return palette;
}

QString ColorPalette::errorString() const
{
    return d->error;
}
QString ColorPalette::name() const
{
    return d->name;
}
int ColorPalette::columns() const
{
    return d->columns;
}
QString ColorPalette::comment() const
{
    return d->comment_lines.join('\n');
}
QString ColorPalette::fileName() const
{
    return d->file_name;
}
bool ColorPalette::dirty() const
{
    return d->dirty;
}
int ColorPalette::count() const
{
    return int(d->entries.size());
}

QColor ColorPalette::colorAt(int index) const
{
    return d->valid(index) ? d->entries[index].color : QColor();
}

QString ColorPalette::nameAt(int index) const
{
    return d->valid(index) ? d->entries[index].name : QString();
}

ColorPalette::ColorList ColorPalette::colors() const
{
    ColorList list;
    for ( const Entry& entry : d->entries )
        list.push_back({entry.color, entry.name});
    return list;
}

QList<QColor> ColorPalette::onlyColors() const
{
    QList<QColor> list;
    for ( const Entry& entry : d->entries )
        list.push_back(entry.color);
    return list;
}

QPixmap ColorPalette::preview(const QSize& size, const QColor& background) const
{
    QPixmap pixmap(size);
    pixmap.fill(background);
    int n = count();
    // Returning here keeps n and the height above zero for the divisions below.
    if ( n == 0 || size.isEmpty() )
        return pixmap;
    // With no column count set, cells come out roughly square: 10 colours in 100 by 50 give
    // ceil(sqrt(10 * 2)) = 5 columns, (10 + 4) / 5 = 2 rows and cells of 20 by 25. A set count is
    // cut to the number of colours, so 3 colours with 16 columns still fill the width.
    int columns = d->columns > 0
                      ? qMin(d->columns, n)
                      : qMax(1, int(std::ceil(std::sqrt(n * qreal(size.width()) / size.height()))));
    int rows = (n + columns - 1) / columns;
    QPainter painter(&pixmap);
    qreal w = qreal(size.width()) / columns, h = qreal(size.height()) / rows;
    for ( int i = 0; i < n; i++ )
        utils::paint_over_checkerboard(painter, QRectF((i % columns) * w, (i / columns) * h, w, h),
                                       d->entries[i].color);
    return pixmap;
}

void ColorPalette::setName(const QString& name)
{
    if ( name == d->name )
        return;
    d->name = name;
    Q_EMIT nameChanged(name);
    setDirty(true);
}

void ColorPalette::setColumns(int columns)
{
    if ( columns == d->columns )
        return;
    d->columns = columns;
    Q_EMIT columnsChanged(columns);
    setDirty(true);
}

void ColorPalette::setComment(const QString& comment)
{
    // Splitting an empty string gives a list of one empty string, which save would write as a lone
    // "#".
    d->comment_lines = comment.isEmpty() ? QStringList() : comment.split('\n');
    setDirty(true);
}

// Does not mark the palette dirty: the file name is not part of what save writes.
void ColorPalette::setFileName(const QString& name)
{
    if ( name == d->file_name )
        return;
    d->file_name = name;
    Q_EMIT fileNameChanged(name);
}

void ColorPalette::setDirty(bool dirty)
{
    if ( dirty == d->dirty )
        return;
    d->dirty = dirty;
    Q_EMIT dirtyChanged(dirty);
}

void ColorPalette::setColors(const ColorList& colors)
{
    d->entries.clear();
    for ( const auto& [color, name] : colors )
        d->entries.push_back({color, name, {}});
    Q_EMIT colorsChanged();
    setDirty(true);
}

void ColorPalette::appendColor(const QColor& color, const QString& name)
{
    insertColor(count(), color, name);
}

void ColorPalette::insertColor(int index, const QColor& color, const QString& name)
{
    // With 5 entries, -3 becomes 0 and 99 becomes 5, so the signal carries the place actually
    // used.
    index = qBound(0, index, count());
    d->entries.insert(d->entries.begin() + index, {color, name, {}});
    Q_EMIT colorAdded(index);
    setDirty(true);
}

void ColorPalette::eraseColor(int index)
{
    if ( !d->valid(index) )
        return;
    d->entries.erase(d->entries.begin() + index);
    Q_EMIT colorRemoved(index);
    setDirty(true);
}

void ColorPalette::setColorAt(int index, const QColor& color)
{
    if ( d->valid(index) )
        setColorAt(index, color, d->entries[index].name);
}

void ColorPalette::setColorAt(int index, const QColor& color, const QString& name)
{
    if ( !d->valid(index) )
        return;
    // The empty source_line makes save write the new values instead of the old line. The name may
    // refer to the very entry being replaced, as in the overload without a name; the new entry is
    // complete before it is assigned, so the name is copied in time.
    d->entries[index] = {color, name, {}};
    Q_EMIT colorChanged(index);
    setDirty(true);
}

// Goes through setColorAt, so a rename also drops the stored line and emits colorChanged.
void ColorPalette::setNameAt(int index, const QString& name)
{
    if ( d->valid(index) )
        setColorAt(index, d->entries[index].color, name);
}

} // namespace color_widgets
