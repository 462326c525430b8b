#include "svg_fixture.hpp"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>

#include "editor/core/io/base.hpp"
#include "editor/core/io/io_registry.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::svg_test {

model::Composition* Imported::comp() const
{
    return io::first_composition(document.get());
}

Imported import_svg(const QByteArray& data, const QString& filename, const QVariantMap& settings)
{
    Imported out;
    out.document = std::make_unique<model::Document>();
    io::ImportExport* format = io::IoRegistry::instance().from_slug(QStringLiteral("svg"));
    if ( !format )
        return out;
    auto connection = QObject::connect(format, &io::ImportExport::message,
        [&out](const QString& text, app::log::Severity severity) {
            out.messages.push_back(QString("IWE"[severity]) + QStringLiteral(": ") + text);
        });
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    out.ok = format->open(buffer, filename, out.document.get(), settings);
    QObject::disconnect(connection);
    return out;
}

double image_difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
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
    return total / (double(x.width()) * x.height() * 4);
}

QString sorted_attributes(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral(R"(<([\w:-]+)((?:\s+[\w:-]+="[^"]*")*)(\s*/?>))"));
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
    process.start(rsvg, {QStringLiteral("-w"), QString::number(side), QStringLiteral("-h"), QString::number(side),
                         QStringLiteral("-o"), output, file});
    process.waitForFinished(60000);
    return QImage(output);
}

} // namespace kelvane::svg_test
