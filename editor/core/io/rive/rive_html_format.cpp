/*
 * Saves a document as a single web page that carries the Rive data inline and plays it on a
 * canvas. The data comes from RiveExporter, as in a plain Rive save, and only the player script is
 * loaded from a URL.
 */
#include "editor/core/io/rive/rive_html_format.hpp"

#include <QBuffer>

#include "editor/core/io/lottie/lottie_html_format.hpp"
#include "editor/core/io/rive/rive_exporter.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::io::rive {

const QString RiveHtmlFormat::default_player_url =
    QStringLiteral("https://unpkg.com/@rive-app/canvas@1.0.79");

bool RiveHtmlFormat::on_save(QIODevice& file, const QString&, model::Composition* composition,
                             const QVariantMap& settings)
{
    QString url = settings.value(QStringLiteral("player_url"), default_player_url).toString();
    // toHtmlEscaped leaves single quotes alone, yet the src attribute is delimited by them.
    // Replacing them first would get the new ampersand escaped again.
    url = url.toHtmlEscaped().replace('\'', QLatin1String("&#39;"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RiveExporter exporter(&buffer, this);
    exporter.write_document(composition->document());

    QByteArray page = lottie::LottieHtmlFormat::html_head(
        this, composition, QStringLiteral("<script src='") + url + QStringLiteral("'></script>"));
    page +=
        QStringLiteral("\n<body>\n<canvas id=\"animation\" width=\"%1\" "
                       "height=\"%2\"></canvas>\n\n<script>\n    var rive_data = new Uint8Array([")
            .arg(composition->width.get())
            .arg(composition->height.get())
            .toUtf8();
    for ( char byte : buffer.data() )
    {
        // Bytes are written signed, and Uint8Array wraps them modulo 256: 0xFF goes out as -1 and
        // is read as 255. The trailing comma adds no element.
        page += QByteArray::number(int(qint8(byte)));
        page += ',';
    }
    page += "]);\n\n    var anim = new rive.Rive({\n        buffer: rive_data,\n        canvas: "
            "document.getElementById(\"animation\"),\n"
            "        autoplay: true\n    });\n</script>\n</body></html>\n";
    return write_all(file, page);
}

} // namespace kelvane::io::rive
