/*
 * Imports SVG bytes through the registered format and measures how far apart two pictures are.
 * suite_difference joins the two: it imports a suite file, renders it at the size of its reference
 * picture and hands both to difference_over_white. The two measures have different scales:
 * image_difference runs to 255 and counts alpha, while difference_over_white runs to 1 and
 * flattens alpha first. The peers librsvg and resvg run as processes of their own and hand their
 * drawings back as PNG files.
 */
#include "svg_fixture.hpp"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "tests/support/fixtures.hpp"

namespace kelvane::svg_test {

model::Composition* Imported::comp() const
{
    // The composition belongs to document, so the pointer is good only as long as this Imported
    // lives.
    return io::first_composition(document.get());
}

Imported import_svg(const QByteArray& data, const QString& filename, const QVariantMap& settings)
{
    Imported out;
    out.document = std::make_unique<model::Document>();
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("svg"));
    // Without a registered format the result has ok false and an empty document, not a null one.
    if ( !format )
        return out;
    // The lambda writes into the local out while the format belongs to the registry and outlives
    // this call, so the connection is cut again before returning.
    auto connection = QObject::connect(format, &io::ImportExport::message,
                                       [&out](const QString& text, app::log::Severity severity) {
                                           // The severity picks a letter by its number: 0 gives I,
                                           // 1 gives W and 2 gives E. This rests on the order of
                                           // the enumeration.
                                           out.messages.push_back(QString("IWE"[severity]) +
                                                                  QStringLiteral(": ") + text);
                                       });
    // QBuffer wants a pointer to an array it could change, which the const parameter cannot give.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    out.ok = format->open(buffer, filename, out.document.get(), settings);
    QObject::disconnect(connection);
    return out;
}

double image_difference(const QImage& a, const QImage& b)
{
    // One common format of four bytes a pixel lets the rows be compared byte by byte. Being
    // premultiplied, fully transparent pixels are equal whatever colour they carried.
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Pictures that cannot be compared count as the greatest difference, so a test with an upper
    // limit fails on them.
    if ( x.size() != y.size() || x.isNull() )
        return 255;
    double total = 0;
    for ( int row = 0; row < x.height(); row++ )
    {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for ( int i = 0; i < x.width() * 4; i++ )
            total += std::abs(int(p[i]) - int(q[i]));
    }
    // The mean is taken over bytes, four to a pixel. If a quarter of the pixels went from empty to
    // opaque white, the result would be 255 / 4 = 63.75.
    return total / (double(x.width()) * x.height() * 4);
}

QDir suite_dir()
{
    return QDir(QString::fromStdString(kelvane::test::fixture_path("svg-suite")));
}

std::string suite_missing()
{
    return kelvane::test::fixtures_missing("svg-suite");
}

QStringList suite_files()
{
    QStringList names;
    // chopped(4) takes off ".svg". The reference picture has the same base name with ".png", which
    // suite_difference appends.
    for ( const QString& file :
          suite_dir().entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name) )
        names.push_back(file.chopped(4));
    return names;
}

namespace {

/// Each row is a file-name prefix and the pattern of the one warning that
/// must name what was left out (context paints used inside markers are left out with them).
/// The paint-order and overflow files below draw markers, and what they test is how markers
/// are drawn.
const std::pair<const char*, const char*> out_of_model[] = {
    {"paint-servers_pattern", "pattern"},
    {"painting_marker", "marker"},
    {"painting_mix-blend-mode", "mix-blend-mode"},
    {"painting_context", "context-|marker"},
    {"structure_transform-origin", "transform-origin"},
    {"painting_overflow_inherit-on-marker-without-parent", "marker"},
    {"painting_paint-order_duplicates", "marker"},
    {"painting_paint-order_markers-stroke", "marker"},
    {"painting_paint-order_stroke", "marker"},
};

} // namespace

const char* out_of_model_feature(const QString& name)
{
    // The first prefix that fits wins, so of two prefixes where one begins the other, the longer
    // has to stand first in the table.
    for ( const auto& [prefix, feature] : out_of_model )
        if ( name.startsWith(QLatin1String(prefix)) )
            return feature;
    return nullptr;
}

double difference_over_white(const QImage& a, const QImage& b)
{
    // 1 is the greatest difference, so a picture that is null or of another size fails every limit
    // below it.
    if ( a.size() != b.size() || a.isNull() )
        return 1;
    // The RGB32 canvas is opaque, so after drawing a half transparent black pixel counts as mid
    // grey and its alpha needs no comparing.
    auto over_white = [](const QImage& image) {
        QImage out(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.drawImage(0, 0, image);
        return out;
    };
    const QImage x = over_white(a);
    const QImage y = over_white(b);
    double total = 0;
    for ( int row = 0; row < x.height(); row++ )
    {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for ( int i = 0; i < x.width(); i++ )
            total += std::abs(qRed(p[i]) - qRed(q[i])) + std::abs(qGreen(p[i]) - qGreen(q[i])) +
                     std::abs(qBlue(p[i]) - qBlue(q[i]));
    }
    // Three channels of up to 255 each bring black against white to 1. The suite's limit of 0.02
    // is thus a mean of about 5 steps a channel.
    return total / (double(x.width()) * x.height() * 3 * 255);
}

QImage render_for_reference(model::Composition* composition, const QSize& size)
{
    return composition->render_image(0, size, Qt::white);
}

double suite_difference(const QDir& suite, const QString& name)
{
    QFile file(suite.filePath(name + QStringLiteral(".svg")));
    const QImage reference(suite.filePath(name + QStringLiteral(".png")));
    // A missing reference or an unreadable file counts as entirely different, so it cannot pass
    // for a match.
    if ( !file.open(QIODevice::ReadOnly) || reference.isNull() )
        return 1;
    const Imported imported = import_svg(file.readAll(), file.fileName());
    if ( !imported.ok || !imported.comp() )
        return 1;
    const QImage ours = render_for_reference(imported.comp(), reference.size());
    // A folder to look at our pictures in, while mending the differences.
    const QString dump = qEnvironmentVariable("KV_SVG_SUITE_DUMP");
    if ( !dump.isEmpty() )
        ours.save(QDir(dump).filePath(name + QStringLiteral(".png")));
    return difference_over_white(ours, reference);
}

QString sorted_attributes(const QString& text)
{
    // The groups are the tag's name, all its attributes together, and its end with any slash. Only
    // attributes in double quotes are matched; a tag with others is copied as it stands.
    static const QRegularExpression tag(
        QStringLiteral(R"(<([\w:-]+)((?:\s+[\w:-]+="[^"]*")*)(\s*/?>))"));
    static const QRegularExpression attribute(QStringLiteral(R"([\w:-]+="[^"]*")"));
    QString out;
    qsizetype last = 0;
    for ( auto it = tag.globalMatch(text); it.hasNext(); )
    {
        const auto match = it.next();
        QStringList attributes;
        for ( auto a = attribute.globalMatch(match.captured(2)); a.hasNext(); )
            attributes.push_back(a.next().captured(0));
        attributes.sort();
        // The text between the previous tag and this one is copied unchanged. <a y="2" x="1"/>
        // comes out as <a x="1" y="2"/>.
        out += text.mid(last, match.capturedStart() - last) + u'<' + match.captured(1);
        for ( const QString& a : attributes )
            out += u' ' + a;
        out += match.captured(3);
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

QImage render_with_rsvg(const QString& rsvg, int side, const QString& file, const QString& output)
{
    QProcess process;
    process.start(rsvg, {QStringLiteral("-w"), QString::number(side), QStringLiteral("-h"),
                         QString::number(side), QStringLiteral("-o"), output, file});
    // The exit code is not looked at: the result is judged by the file at output, and one that
    // cannot be read gives a null image.
    process.waitForFinished(60000);
    return QImage(output);
}

QImage render_with_resvg(const QString& build_dir, const QString& file, const QString& output)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString module =
        build_dir + QStringLiteral("/_deps/svg-peers/node_modules/@resvg/resvg-js");
    if ( node.isEmpty() || !QFileInfo::exists(module) )
        return {};
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The script takes its paths from the environment, so blanks or quotes in them need no
    // escaping inside the JavaScript text.
    environment.insert(QStringLiteral("RESVG"), module);
    environment.insert(QStringLiteral("IN"), file);
    environment.insert(QStringLiteral("OUT"), output);
    process.setProcessEnvironment(environment);
    process.start(
        node, {QStringLiteral("-e"), QStringLiteral("const fs = require('fs'); const { Resvg } = "
                                                    "require(process.env.RESVG); fs.writeFileSync("
                                                    "process.env.OUT, new Resvg(fs.readFileSync("
                                                    "process.env.IN)).render().asPng());")});
    process.waitForFinished(60000);
    return QImage(output);
}

} // namespace kelvane::svg_test
