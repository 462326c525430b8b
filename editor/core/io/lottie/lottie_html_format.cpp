/*
 * Writes a composition as one web page that plays itself. The page is built in memory in document
 * order: a head that loads the player script, the Lottie JSON as a script variable, then the code
 * that starts the player on it. Only then does it go to the device, in a single write.
 */
#include "editor/core/io/lottie/lottie_html_format.hpp"

#include "editor/core/io/lottie/cbor_write_json.hpp"
#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/io/html/html_head.hpp"
#include "editor/core/model/shapes/composition.hpp"

namespace kelvane::io::lottie {

const QString LottieHtmlFormat::default_player_url =
    QStringLiteral("https://cdnjs.cloudflare.com/ajax/libs/bodymovin/5.7.1/lottie.js");

namespace {

/// JSON text that cannot end the script element it sits in: '<' only occurs inside JSON
/// strings, where its escape reads back as the same character.
QByteArray script_safe(QByteArray json)
{
    return json.replace('<', "\\u003c");
}

// The result lands unescaped in a quoted script string, so only these exact, case-sensitive names
// pass: "svg" stays, "SVG" gives an empty string.
QString renderer_name(const QVariant& setting)
{
    const QString name = setting.toString();
    if ( name == QLatin1String("svg") || name == QLatin1String("canvas") ||
         name == QLatin1String("html") )
        return name;
    return {};
}

} // namespace

bool LottieHtmlFormat::on_save(QIODevice& file, const QString&, model::Composition* composition,
                               const QVariantMap& settings)
{
    QString url = settings.value(QStringLiteral("player_url"), default_player_url).toString();
    // toHtmlEscaped leaves single quotes alone, and the src attribute is delimited by them.
    // Replacing them first would have the new ampersand escaped again, to &amp;#39;.
    url = url.toHtmlEscaped().replace('\'', QLatin1String("&#39;"));
    QByteArray page = html_head(
        this, composition, QStringLiteral("<script src='") + url + QStringLiteral("'></script>"));
    page += "\n<body>\n<div id=\"animation\"></div>\n\n<script>\n    var lottie_json = ";

    LottieFormat exporter;
    // Connected before to_json runs, so that messages of this local exporter reach whoever listens
    // to this format.
    connect(&exporter, &ImportExport::message, this, &ImportExport::message);
    QCborMap json =
        exporter.to_json(composition, false, false, {{QStringLiteral("auto_embed"), true}});
    page += script_safe(cbor_write_json(json, false));

    // The JSON is already in the page, outside this template, so a "%1" in a layer name is not
    // touched by arg().
    page += QStringLiteral("\n"
                           "    ;\n"
                           "\n"
                           "    var anim = null;\n"
                           "\n"
                           "    function reload()\n"
                           "    {\n"
                           "        var animData = {\n"
                           "            container: document.getElementById('animation'),\n"
                           "            renderer: '%1',\n"
                           "            loop: true,\n"
                           "            autoplay: true,\n"
                           "            animationData: lottie_json\n"
                           "        };\n"
                           "        if ( anim != null )\n"
                           "            anim = anim.destroy();\n"
                           "        anim = bodymovin.loadAnimation(animData);\n"
                           "    }\n"
                           "\n"
                           "    reload();\n"
                           "</script>\n"
                           "</body></html>\n")
                .arg(renderer_name(settings.value(QStringLiteral("renderer"))))
                .toUtf8();
    return write_all(file, page);
}

} // namespace kelvane::io::lottie
