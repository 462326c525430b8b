#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QTemporaryDir>

#include "editor/core/io/lottie/lottie_format.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"

namespace kelvane::io::lottie::test {

/// A document with one 200 × 200, 60 frame composition at 30 frames per second.
struct SceneDocument
{
    SceneDocument();

    template <class T>
    T* add(model::ObjectListProperty<model::ShapeElement>& list)
    {
        return static_cast<T*>(list.insert(std::make_unique<T>(&document), -1));
    }
    /// A layer spanning the composition's frames.
    model::Layer* add_layer(model::ObjectListProperty<model::ShapeElement>& list);

    model::Document document;
    model::Composition* comp;
};

/// A named test document builder covering one area of the exporter.
struct Scene
{
    std::string name;
    std::function<void(SceneDocument&)> build;
    /// Frames compared against other renderers.
    std::vector<int> frames;
    /// Whether Debian's rlottie draws everything the scene holds: it has no offset path,
    /// zig-zag or inflate, and draws track mattes only in compositions of 100 × 100 (the same
    /// two-layer file drawn at 101 × 101 or 200 × 200 shows nothing), which lottie-web draws
    /// as we do; it leaves a layer turning along its motion path unturned at the path's last
    /// point, whose handle sits on it, where lottie-web turns it along the arriving curve.
    bool rlottie = true;
};

/// Shapes, gradients, masks, mattes, trim, repeater, pre-compositions and eased keyframes.
const std::vector<Scene>& scenes();

/// How far two images are apart, both composited over white.
struct ImageDifference
{
    /// Mean absolute channel difference, 0 to 1.
    double mean = 0;
    /// Share of pixels with a channel more than a quarter of the range apart.
    double far_pixels = 0;
};
ImageDifference compare_images(const QImage& a, const QImage& b);

/// Gives every unnamed node of the document a name, as the importer does.
void name_nodes(model::Document* document);

/// The exported Lottie text of a composition.
/// output_file is where the text will be written, which names linked images beside it.
QByteArray export_lottie(model::Composition* comp, const QVariantMap& settings = {},
                         const QString& output_file = {});
/// The text with each uuid replaced by its rank of first appearance: objects made for the
/// export alone (a text's outlines) get fresh uuids each time.
QByteArray uuids_ranked(const QByteArray& json);
/// Expects the saved text, compact and pretty, to be the text of the whole exported tree.
void expect_saved_text_of_tree(model::Composition* comp);
/// Lottie text read into a fresh document; the messages are collected as "W: text".
/// in_pieces: read a layer at a time however short the text, as a large file is read.
std::unique_ptr<model::Document> import_lottie(const QByteArray& json,
                                               QStringList* messages = nullptr,
                                               const QString& base_dir = {},
                                               bool in_pieces = false);
/// The first composition of a document.
model::Composition* main_comp(model::Document* document);

/// Runs the rlottie helper on a Lottie file: one PNG per frame, numbered as the file numbers
/// its frames; empty on failure.
std::vector<QImage> render_with_rlottie(const QString& json_file, QSize size,
                                        const std::vector<int>& frames);

/// Where headless Chromium is installed; empty when it is not.
QString chromium_path();
/// A screenshot of a page by headless Chromium (null on failure), or its DOM after scripts ran.
QImage chromium_screenshot(const QString& url, QSize window);
QString chromium_dom(const QString& url);

/// The folder the set-up step fetches the lottie-web player and sample animations into.
QString lottie_peers_dir();

} // namespace kelvane::io::lottie::test
