// Joins the program only when the SVG writer is part of the build: "-r out.svg" then writes
// the frame as a still SVG document.
#include <QIODevice>

#include "editor/core/io/svg/svg_renderer.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/gui/entry/startup_hooks.hpp"

namespace {

const bool registered = [] {
    kelvane::gui::StartupHooks::instance().render_svg_still =
        [](kelvane::model::Composition* composition, float time, QIODevice& file) {
            composition->document()->set_current_time(time);
            kelvane::io::svg::SvgRenderer renderer(kelvane::io::svg::Still,
                                                   kelvane::io::svg::FontFaceUrl);
            return renderer.write_main(composition, &file, true);
        };
    return true;
}();

} // namespace
