/*
 * Declares one maker per editable node class, each returning a complete editor tree that the
 * caller owns through its root.
 */
#pragma once

#include <memory>

#include "graphics_editor.hpp"

namespace kelvane::model {
// Pointers are all the signatures need, so the model headers stay out of here. Code that casts a
// VisualNode down to one of these classes must include that class's own header.
class Composition;
class Ellipse;
class Group;
class Image;
class Path;
class PolyStar;
class PreCompLayer;
class Rect;
class Styler;
class TextShape;
} // namespace kelvane::model

/// The editors the graphics item factory puts under each node class's editor root.
namespace kelvane::gui::graphics::editors {

std::unique_ptr<GraphicsEditor> make_rect_editor(model::Rect* rect);
std::unique_ptr<GraphicsEditor> make_ellipse_editor(model::Ellipse* ellipse);
std::unique_ptr<GraphicsEditor> make_star_editor(model::PolyStar* star);
std::unique_ptr<GraphicsEditor> make_path_editor(model::Path* path);
std::unique_ptr<GraphicsEditor> make_group_editor(model::Group* group);
std::unique_ptr<GraphicsEditor> make_image_editor(model::Image* image);
std::unique_ptr<GraphicsEditor> make_styler_editor(model::Styler* styler);
std::unique_ptr<GraphicsEditor> make_composition_editor(model::Composition* composition);
std::unique_ptr<GraphicsEditor> make_precomp_editor(model::PreCompLayer* layer);
std::unique_ptr<GraphicsEditor> make_text_editor(model::TextShape* text);

} // namespace kelvane::gui::graphics::editors
