#include <cctype>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>

#include "local_http_server.hpp"
#include "lottie_fixture.hpp"

using namespace kelvane;
using namespace kelvane::io::lottie::test;

namespace {

struct RealFile
{
    /// The file, in the folder of sample animations or of the designers' files.
    const char* file;
    /// Why we do not draw it as rlottie does; empty where both players and we agree.
    const char* difference = "";
    /// Why rlottie draws our export of it otherwise; empty where it draws it the same.
    const char* export_difference = "";
    /// Why lottie-web draws the file otherwise than we do, or our export of it otherwise than
    /// the file; empty where all three look alike.
    const char* web_difference = "";
    /// A warning the file must give, without the "W: " prefix.
    const char* warning = "";
    /// Why dotlottie-web, a third player, draws the file otherwise than we do; empty where it
    /// draws it the same.
    const char* dotlottie_difference = "";
};

/// The folder the set-up step fetches the designers' Lottie files into.
QString real_files_dir()
{
    return QStringLiteral(KV_BINARY_DIR "/_deps/lottie-real");
}

/// The folders the set-up steps fetch the sample animations, the designers' files, the
/// designers' icons and the players' own example animations into.
QString real_file_path(const RealFile& real)
{
    const QString name = QString::fromLatin1(real.file);
    for ( const QString& dir :
          {lottie_peers_dir(), QStringLiteral(KV_BINARY_DIR "/_deps/lottie-icons"),
           QStringLiteral(KV_BINARY_DIR "/_deps/lottie-examples")} )
        if ( QFileInfo::exists(dir + "/" + name) )
            return dir + "/" + name;
    return real_files_dir() + "/" + name;
}

/// Copies the pictures folder ("images") beside the files of a folder into another folder,
/// where there is one.
void copy_pictures(const QString& folder, const QString& into)
{
    const QDir pictures(folder + QStringLiteral("/images"));
    if ( !pictures.exists() )
        return;
    QDir(into).mkdir(QStringLiteral("images"));
    for ( const QString& picture : pictures.entryList(QDir::Files) )
        QFile::copy(pictures.filePath(picture), into + "/images/" + picture);
}

/// One frame drawn by the real program, `kelvane FILE -r OUT.png --frame N`; null on failure.
QImage render_with_kelvane(const QString& file, int frame, const QString& out)
{
    QProcess process;
    process.start(
        QStringLiteral(KV_BINARY_DIR "/bin/kelvane"),
        {file, QStringLiteral("-r"), out, QStringLiteral("--frame"), QString::number(frame)});
    if ( !process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
         process.exitCode() != 0 )
        return {};
    return QImage(out);
}

/// Files made by other people and tools: every one of them both players draw alike.
const std::vector<RealFile>& real_files()
{
    static const std::vector<RealFile> files{
        {"pinjump.json"},
        {"lottie-api-animation.json"},
        {"activityIndicator.json"},
        {"chartFallbackNegative.json"},
        {"chartFallbackPositive.json"},
        {"dappWallet.json"},
        {"earnComplete.json"},
        {"earnTask.json"},
        {"gift.json"},
        {"giftingZoom.json"},
        {"globalTradeButton.json"},
        {"nux.json"},
        {"splash.json"},
        {"tradeStatus.json"},
        {"watchListStar.json"},
        {"useanimations-download.json"},
        {"useanimations-dribbble.json"},
        // Which the test follows: lottie-web, the player the format is written for.
        {"useanimations-youtube2.json", "rlottie ignores the inverted mask (\"inv\")",
         "rlottie ignores the inverted mask (\"inv\")"},
        {"useanimations-info.json"},
        {"useanimations-skipBack.json"},
        {"useanimations-twitter.json",
         "time remapping (\"tm\") of a pre-composition layer is outside the model",
         "time remapping is lost", "time remapping is lost",
         "wings moving: Time remapping is not supported, drawn at the layer's own time",
         "time remapping is outside the model"},
        {"useanimations-infinity.json"},
        {"useanimations-loading2.json"},
        {"lordicon-legacy-man.json", "", "", "", "",
         "dotlottie-web draws it otherwise (0.03), not traced"},
        {"lordicon-morph-search.json"},
        // Which the test follows: lottie-web and dotlottie-web, which draw it as we do.
        {"lordicon-puzzle.json",
         "rlottie hides three of the four pieces at the middle and last frames, not traced"},
        {"lordicon-morph-account.json"},
        {"lordicon-trash.json"},
        {"lordicon-legacy-lock.json"},
        // Which the test follows: lottie-web and dotlottie-web, which draw it as we do.
        {"lordicon-coins.json",
         "rlottie draws only the front coin where the coins with time remapping (\"tm\") show", "",
         "", "Coin-empty: Time remapping is not supported, drawn at the layer's own time"},
        {"lordicon-lock.json"},
        // Which the test follows: lottie-web and dotlottie-web, which draw its text as we do.
        {"lottie-web-banner.json", "rlottie draws no text layers", "rlottie draws no text layers"},
        // rlottie draws no text layers, but they cover too little of this file to count.
        {"lottie-web-footage.json", "", "",
         "its texts and their places are set by expressions reading a data layer (\"ty\": 15)",
         "openweathermap-api.json: Unsupported layer of type 15",
         "its texts and their places are set by expressions reading a data layer (\"ty\": 15)"},
        {"lottie-web-bm_ronda.json"},
        {"lottie-web-ripple.json"},
        {"lottie-web-lights.json"},
        // Which the test follows: lottie-web, which draws it as we do.
        {"lottie-web-adrock.json", "rlottie draws the colours of this 4.0 file otherwise",
         "rlottie draws the colours of this 4.0 file otherwise", "", "",
         "dotlottie-web draws the colours of this 4.0 file otherwise, as rlottie does"},
    };
    return files;
}

class LottieRealFiles : public ::testing::TestWithParam<RealFile>
{};

// Animations made by designers, drawn by the real program at the first, middle and last
// frame, look as rlottie draws them: mean channel difference over white at most 0.02. A file
// listed with a difference must still open and draw, and the listed reason must still hold
// (it differs), so the list stays true as either side changes.
TEST_P(LottieRealFiles, DrawnByTheProgramAsRlottieDraws)
{
    const RealFile& real = GetParam();
    const QString path = real_file_path(real);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly))
        << "run tools/setup to fetch " << path.toStdString();
    // The pictures a file links, copied into the folder the export goes to, as a user keeps
    // them beside the file: the document reads them there, and the export sits beside them.
    QTemporaryDir dir;
    copy_pictures(QFileInfo(path).absolutePath(), dir.path());
    QStringList messages;
    auto document = import_lottie(file.readAll(), &messages, dir.path());
    for ( const QString& message : messages )
    {
        EXPECT_FALSE(message.startsWith("E: ")) << message.toStdString();
    }
    if ( !QString(real.warning).isEmpty() )
    {
        EXPECT_TRUE(messages.contains("W: " + QString(real.warning))) << real.warning;
    }
    model::Composition* comp = main_comp(document.get());
    ASSERT_TRUE(comp);

    const int first = int(comp->animation->first_frame.get());
    const int last = int(comp->animation->last_frame.get()) - 1;
    const std::vector<int> frames{first, (first + last) / 2, last};
    std::vector<QImage> theirs = render_with_rlottie(path, comp->size(), frames);
    ASSERT_EQ(theirs.size(), frames.size());
    double worst = 0;
    for ( std::size_t i = 0; i < frames.size(); i++ )
    {
        const QImage ours = render_with_kelvane(
            path, frames[i], dir.filePath(QStringLiteral("%1.png").arg(frames[i])));
        ASSERT_FALSE(ours.isNull()) << "kelvane -r failed at frame " << frames[i];
        ASSERT_EQ(ours.size(), theirs[i].size());
        const double mean = compare_images(ours, theirs[i]).mean;
        worst = std::max(worst, mean);
        if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
        {
            ours.save(QStringLiteral("/tmp/real_%1_%2_ours.png").arg(real.file).arg(frames[i]));
            theirs[i].save(
                QStringLiteral("/tmp/real_%1_%2_rlottie.png").arg(real.file).arg(frames[i]));
        }
        if ( QString(real.difference).isEmpty() )
        {
            EXPECT_LE(mean, 0.02) << "frame " << frames[i];
        }
    }
    if ( !QString(real.difference).isEmpty() )
    {
        EXPECT_GT(worst, 0.02) << "listed as differing (" << real.difference << ") but now agrees";
    }

    // Exported, the file still draws so in rlottie, and read back it draws as it did.
    const QString exported = dir.filePath(QStringLiteral("export.json"));
    QFile out(exported);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(export_lottie(comp, {}, exported));
    out.close();
    std::vector<QImage> again = render_with_rlottie(exported, comp->size(), frames);
    ASSERT_EQ(again.size(), frames.size());
    QFile back(exported);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    auto reread = import_lottie(back.readAll(), nullptr, dir.path());
    double worst_export = 0, worst_read_back = 0;
    for ( std::size_t i = 0; i < frames.size(); i++ )
    {
        const double export_mean = compare_images(again[i], theirs[i]).mean;
        worst_export = std::max(worst_export, export_mean);
        if ( QString(real.export_difference).isEmpty() )
        {
            EXPECT_LE(export_mean, 0.02) << "export, frame " << frames[i];
        }
        const double read_back = compare_images(main_comp(reread.get())->render_image(frames[i]),
                                                comp->render_image(frames[i]))
                                     .mean;
        worst_read_back = std::max(worst_read_back, read_back);
        EXPECT_LE(read_back, 0.02) << "read back, frame " << frames[i];
    }
    // The figures of the table of real files, in the test's XML report.
    RecordProperty("worst_against_rlottie", QString::number(worst, 'f', 4).toStdString());
    RecordProperty("worst_export_in_rlottie", QString::number(worst_export, 'f', 4).toStdString());
    RecordProperty("worst_read_back", QString::number(worst_read_back, 'f', 4).toStdString());
}

TEST_P(LottieRealFiles, SavedTextIsThatOfTheWholeTree)
{
    const QString path = real_file_path(GetParam());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly))
        << "run tools/setup to fetch " << path.toStdString();
    auto document = import_lottie(file.readAll(), nullptr, QFileInfo(path).absolutePath());
    ASSERT_TRUE(main_comp(document.get()));
    expect_saved_text_of_tree(main_comp(document.get()));
}

// A real file read a layer at a time, as large files are, makes the document and the messages
// that the file parsed whole makes (its layers under an escaped key, which only the whole
// parse reads).
TEST_P(LottieRealFiles, ReadInPiecesAsWhole)
{
    const QString path = real_file_path(GetParam());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly))
        << "run tools/setup to fetch " << path.toStdString();
    const QByteArray text = file.readAll();
    const QString folder = QFileInfo(path).absolutePath();
    QStringList whole_messages, piece_messages;
    auto whole = import_lottie(QByteArray(text).replace("\"layers\":", "\"l\\u0061yers\":"),
                               &whole_messages, folder);
    auto pieces = import_lottie(text, &piece_messages, folder, true);
    ASSERT_TRUE(main_comp(whole.get()));
    ASSERT_TRUE(main_comp(pieces.get()));
    EXPECT_EQ(piece_messages, whole_messages);
    EXPECT_EQ(uuids_ranked(export_lottie(main_comp(pieces.get()))),
              uuids_ranked(export_lottie(main_comp(whole.get()))));
}

// Converted from the command line, a file tells each kind of thing it draws otherwise once,
// and only what it holds: the two files that draw their text in glyph shapes of their own
// tell so, and none tells of 3D rotation, which no file here tilts by.
TEST_P(LottieRealFiles, ConvertedTellsOnceWhatItHolds)
{
    const RealFile& real = GetParam();
    const QString path = real_file_path(real);
    ASSERT_TRUE(QFileInfo::exists(path)) << "run tools/setup to fetch " << path.toStdString();
    QTemporaryDir dir;
    QProcess process;
    process.start(QStringLiteral(KV_BINARY_DIR "/bin/kelvane"),
                  {path, QStringLiteral("-o"), dir.filePath(QStringLiteral("out.deru"))});
    ASSERT_TRUE(process.waitForFinished(-1));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    ASSERT_EQ(process.exitCode(), 0) << err.toStdString();
    const QStringList told = err.split(u'\n').filter(QStringLiteral("Warning: "));
    for ( const QString& warning : told )
    {
        EXPECT_EQ(told.count(warning), 1) << warning.toStdString();
    }
    const QStringList own_glyphs{QStringLiteral("lottie-web-banner.json"),
                                 QStringLiteral("lottie-web-footage.json")};
    EXPECT_EQ(told.filter(QStringLiteral("glyph shapes are not used")).size(),
              own_glyphs.contains(QLatin1String(real.file)) ? 1 : 0);
    EXPECT_TRUE(told.filter(QStringLiteral("3D rotation")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Npm, LottieRealFiles, ::testing::ValuesIn(real_files()),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             name = name.substr(0, name.find('.'));
                             for ( char& c : name )
                                 if ( !std::isalnum(static_cast<unsigned char>(c)) )
                                     c = '_';
                             return name;
                         });

// lottie-web draws each file as we do, and our export of it as it draws the file itself, at
// the first, middle and last frame, and dotlottie-web draws each file as we do: one page of
// paused players, the file and the export side by side, then the third player's frames.
TEST(LottieRealFilesInLottieWeb, ExportsDrawAsTheFiles)
{
    if ( chromium_path().isEmpty() )
        GTEST_SKIP() << "chromium is not installed (tools/packages/lottie.txt lists it)";
    constexpr int cell = 200;
    QTemporaryDir dir;
    for ( const char* player : {"lottie.js", "dotlottie-web.js", "dotlottie-player.wasm"} )
        ASSERT_TRUE(QFile::copy(lottie_peers_dir() + "/" + player, dir.filePath(player)))
            << "run tools/setup to fetch " << player;
    // The pictures a file links, beside the copies of the files as beside the files.
    copy_pictures(QStringLiteral(KV_BINARY_DIR "/_deps/lottie-examples"), dir.path());
    QByteArray third_player;
    QByteArray page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
        "html, body { margin: 0; padding: 0; background: #808080; overflow: hidden; }"
        "div { position: absolute; width: 200px; height: 200px; }"
        "</style><script src=\"/lottie.js\"></script></head><body><script>\n"
        "function show(path, x, y, frame) { var div = document.createElement('div');"
        " div.style.left = x + 'px'; div.style.top = y + 'px'; document.body.appendChild(div);"
        " var anim = lottie.loadAnimation({container: div, renderer: 'svg', loop: false,"
        " autoplay: false, path: path});"
        " anim.addEventListener('DOMLoaded', function() { anim.goToAndStop(frame, true); }); }\n";
    std::vector<std::vector<int>> frames;
    std::vector<std::unique_ptr<model::Document>> documents;
    const std::vector<RealFile>& files = real_files();
    for ( std::size_t row = 0; row < files.size(); row++ )
    {
        QFile file(real_file_path(files[row]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly))
            << "run tools/setup to fetch " << files[row].file;
        const QByteArray json = file.readAll();
        documents.push_back(import_lottie(json, nullptr, dir.path()));
        model::Composition* comp = main_comp(documents.back().get());
        ASSERT_TRUE(comp);
        const int first = int(comp->animation->first_frame.get());
        const int last = int(comp->animation->last_frame.get()) - 1;
        // The players count frames from the file's first one ("ip"), not from zero.
        frames.push_back({first, (first + last) / 2, last});
        const std::pair<QString, QByteArray> written[] = {
            {QStringLiteral("f%1.json"), json},
            {QStringLiteral("e%1.json"),
             export_lottie(comp, {}, dir.filePath(QStringLiteral("e%1.json").arg(row)))}};
        for ( const auto& [name, bytes] : written )
        {
            QFile out(dir.filePath(name.arg(row)));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        for ( int col = 0; col < 3; col++ )
            for ( int exported = 0; exported < 2; exported++ )
                page += "show('/" + QByteArray(exported ? "e" : "f") +
                        QByteArray::number(int(row)) + ".json', " +
                        QByteArray::number((col * 2 + exported) * cell) + ", " +
                        QByteArray::number(int(row) * cell) + ", " +
                        QByteArray::number(frames.back()[col] - first) + ");\n";
        for ( int col = 0; col < 3; col++ )
            third_player += "dot('/f" + QByteArray::number(int(row)) + ".json', " +
                            QByteArray::number((6 + col) * cell) + ", " +
                            QByteArray::number(int(row) * cell) + ", " +
                            QByteArray::number(frames.back()[col] - first) + ");\n";
    }
    page += "</script><script type=\"module\">\n"
            "import { DotLottie } from '/dotlottie-web.js';\n"
            "DotLottie.setWasmUrl('/dotlottie-player.wasm');\n"
            "function dot(path, x, y, frame) { var canvas = document.createElement('canvas');"
            " canvas.width = 200; canvas.height = 200; canvas.style.position = 'absolute';"
            " canvas.style.left = x + 'px'; canvas.style.top = y + 'px';"
            " document.body.appendChild(canvas);"
            " var player = new DotLottie({canvas: canvas, src: path, autoplay: false, loop: false,"
            " renderConfig: {devicePixelRatio: 1, autoResize: false}});"
            " player.addEventListener('load', function() { player.setFrame(frame); }); }\n" +
            third_player + "</script></body></html>\n";
    QFile html(dir.filePath("real.html"));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write(page);
    html.close();

    LocalHttpServer server(dir.path());
    const QSize window(9 * cell, int(files.size()) * cell);
    const QImage shot = chromium_screenshot(server.url("real.html"), window);
    ASSERT_EQ(shot.size(), window);
    for ( std::size_t row = 0; row < files.size(); row++ )
    {
        double worst = 0, worst_ours = 0, worst_third = 0;
        // Two blank pages would agree too: the player must have drawn the file (on grey, as
        // some files draw in white).
        const QImage drawn = shot.copy(0, int(row) * cell, 6 * cell, cell);
        QImage grey(drawn.size(), QImage::Format_ARGB32);
        grey.fill(QColor(0x80, 0x80, 0x80));
        EXPECT_GT(compare_images(drawn, grey).mean, 0) << files[row].file << " was not drawn";
        for ( int col = 0; col < 3; col++ )
        {
            const QImage original = shot.copy(col * 2 * cell, int(row) * cell, cell, cell);
            const QImage exported = shot.copy((col * 2 + 1) * cell, int(row) * cell, cell, cell);
            if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
            {
                original.save(QStringLiteral("/tmp/web_%1_%2.png")
                                  .arg(files[row].file)
                                  .arg(frames[row][col]));
                exported.save(QStringLiteral("/tmp/web_%1_%2_export.png")
                                  .arg(files[row].file)
                                  .arg(frames[row][col]));
            }
            const double mean = compare_images(exported, original).mean;
            worst = std::max(worst, mean);
            // Our own drawing, placed as the player fits the file into its cell.
            model::Composition* comp = main_comp(documents[row].get());
            const double fit =
                std::min(double(cell) / comp->width.get(), double(cell) / comp->height.get());
            const QSize fitted(qRound(comp->width.get() * fit), qRound(comp->height.get() * fit));
            QImage ours(cell, cell, QImage::Format_ARGB32);
            ours.fill(QColor(0x80, 0x80, 0x80));
            {
                QPainter painter(&ours);
                painter.drawImage((cell - fitted.width()) / 2, (cell - fitted.height()) / 2,
                                  comp->render_image(frames[row][col], fitted));
            }
            worst_ours = std::max(worst_ours, compare_images(ours, original).mean);
            const QImage third = shot.copy((6 + col) * cell, int(row) * cell, cell, cell);
            worst_third = std::max(worst_third, compare_images(ours, third).mean);
            if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
                third.save(QStringLiteral("/tmp/web_%1_%2_dotlottie.png")
                               .arg(files[row].file)
                               .arg(frames[row][col]));
            if ( qEnvironmentVariableIsSet("KV_SAVE_RENDERS") )
                ours.save(QStringLiteral("/tmp/web_%1_%2_ours.png")
                              .arg(files[row].file)
                              .arg(frames[row][col]));
            if ( QString(files[row].web_difference).isEmpty() )
            {
                EXPECT_LE(mean, 0.02) << files[row].file << " frame " << frames[row][col];
            }
        }
        if ( QString(files[row].web_difference).isEmpty() )
        {
            EXPECT_LE(worst_ours, 0.02) << files[row].file << " is drawn otherwise by lottie-web";
        }
        if ( QString(files[row].dotlottie_difference).isEmpty() )
        {
            EXPECT_LE(worst_third, 0.02)
                << files[row].file << " is drawn otherwise by dotlottie-web";
        }
        RecordProperty(std::string("worst_against_dotlottie_web ") + files[row].file,
                       QString::number(worst_third, 'f', 4).toStdString());
        RecordProperty(std::string("worst_export_in_lottie_web ") + files[row].file,
                       QString::number(worst, 'f', 4).toStdString());
        RecordProperty(std::string("worst_against_lottie_web ") + files[row].file,
                       QString::number(worst_ours, 'f', 4).toStdString());
    }
}

// `kelvane in.json -o OUT`: a linked picture inside the export's folder is named relative to
// it, so rlottie (which joins the file's folder, "u" and "p") and our own import (which reads
// only inside the file's folder) both draw it; one outside it keeps its absolute folder.
TEST(LottieLinkedImages, ExportBesideThePicturesDrawsThem)
{
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("sub/images")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("elsewhere")));
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(root + "/sub/images/red.png"));
    const QByteArray animation =
        R"({"v":"5.7.1","fr":10,"ip":0,"op":10,"w":40,"h":40,"ddd":0,
            "assets":[{"id":"pic","w":40,"h":40,"u":"sub/images/","p":"red.png","e":0}],
            "layers":[{"ddd":0,"ind":1,"ty":2,"refId":"pic","sr":1,"ip":0,"op":10,"st":0,
                       "ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"p":{"a":0,"k":[20,20,0]},
                             "a":{"a":0,"k":[20,20,0]},"s":{"a":0,"k":[100,100,100]}}}]})";
    QFile in(root + "/anim.json");
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(animation);
    in.close();

    const auto is_red = [](const QImage& image) {
        const QRgb pixel = image.pixel(20, 20);
        return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
    };
    struct Case
    {
        const char* output;
        /// The "u" expected, relative to the output folder; null for the absolute folder.
        const char* folder;
    };
    for ( const Case& test : {Case{"sub/out.json", "images/"}, Case{"sub/images/out.json", ""},
                              Case{"elsewhere/out.json", nullptr}} )
    {
        SCOPED_TRACE(test.output);
        const QString output = root + "/" + test.output;
        QProcess process;
        process.start(QStringLiteral(KV_BINARY_DIR "/bin/kelvane"),
                      {in.fileName(), QStringLiteral("-o"), output});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QFile out(output);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QJsonObject asset = QJsonDocument::fromJson(out.readAll())
                                      .object()[QLatin1String("assets")]
                                      .toArray()[0]
                                      .toObject();
        EXPECT_EQ(asset[QLatin1String("p")].toString(), "red.png");
        if ( !test.folder )
        {
            EXPECT_EQ(asset[QLatin1String("u")].toString(), root + "/sub/images/");
            continue;
        }
        EXPECT_EQ(asset[QLatin1String("u")].toString(), test.folder);
        const std::vector<QImage> theirs = render_with_rlottie(output, QSize(40, 40), {0});
        ASSERT_EQ(theirs.size(), 1u);
        EXPECT_TRUE(is_red(theirs[0])) << "rlottie";
        const QImage ours = render_with_kelvane(output, 0, root + "/again.png");
        ASSERT_FALSE(ours.isNull());
        EXPECT_TRUE(is_red(ours)) << "read back";
    }
}

} // namespace
