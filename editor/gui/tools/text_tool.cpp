/*
 * Lets the user type text directly on the canvas and turns it into text shapes. Mouse handlers
 * decide whether a click goes to the open editor, opens an existing shape, ends the current text
 * or starts a new one; key events reach the editor through the scene. One editor item is reused:
 * being in a scene marks it as active, and `editing` with `target` tells an opened shape from new
 * text. Edits flow from the editor's document into the shape on every change, while new text
 * reaches the model only in commit(). reset() must run between two texts, because formatting and
 * change handling depend on those flags.
 */
#include "editor/gui/tools/text_tool.hpp"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/custom_font_database.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/group.hpp"
#include "editor/core/model/shapes/text/text_shape.hpp"
#include "editor/gui/graphics/document_scene.hpp"
#include "editor/gui/graphics/selection_manager.hpp"
#include "editor/gui/tools/registry.hpp"
#include "editor/gui/tools/text_tool_widget.hpp"

namespace kelvane::gui::tools {

namespace {

AutoRegister<TextTool> registration(2, -2147483645);

/// Applies a character format and a line height over the whole editor document.
void format_document(QGraphicsTextItem* editor, const QTextCharFormat& chars, qreal line_distance)
{
    QTextDocument* document = editor->document();
    document->setUseDesignMetrics(true);
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(chars);
    QTextBlockFormat block;
    block.setLineHeight(line_distance, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(block);
    editor->setTextCursor(cursor);
}

qreal ascent_descent(const QFont& font)
{
    QFontMetricsF metrics(font);
    return metrics.ascent() + metrics.descent();
}

} // namespace

TextTool::TextTool() = default;

TextTool::~TextTool()
{
    // Out of a scene the editor is ours; in one, it is taken out first so no scene keeps it.
    if ( editor )
    {
        if ( editor->scene() )
            editor->scene()->removeItem(editor);
        delete editor.data();
    }
}

QString TextTool::id() const
{
    return QStringLiteral("text");
}

QIcon TextTool::icon() const
{
    return QIcon::fromTheme(QStringLiteral("draw-text"));
}

QString TextTool::name() const
{
    return QObject::tr("Draw Text");
}

QKeySequence TextTool::key_sequence() const
{
    return QKeySequence(QObject::tr("F8"), QKeySequence::PortableText);
}

int TextTool::group() const
{
    return 2;
}

QWidget* TextTool::on_create_widget()
{
    auto widget = new TextToolWidget();
    // Toggling fill or stroke restyles only new text, since update_format() returns early while a
    // shape is being edited.
    connect(widget, &ShapeToolWidget::checks_changed, this, &TextTool::update_format);
    return widget;
}

TextToolWidget* TextTool::panel()
{
    // The cast relies on on_create_widget() making a TextToolWidget and nothing else.
    return static_cast<TextToolWidget*>(get_settings_widget());
}

QGraphicsTextItem* TextTool::editor_item()
{
    if ( !editor )
    {
        editor = new QGraphicsTextItem();
        // The registry's tools outlive the application object; the editor must not.
        editor->QObject::setParent(QCoreApplication::instance());
        editor->setTextInteractionFlags(Qt::TextEditorInteraction);
        editor->setZValue(9001);
        // Connected once, when the item is made. The signal also fires for the tool's own
        // setPlainText() and format calls, so apply_changes() has to filter those out.
        connect(editor->document(), &QTextDocument::contentsChanged, this,
                &TextTool::apply_changes);
    }
    return editor;
}

QGraphicsTextItem* TextTool::active_editor() const
{
    return editor && editor->scene() ? editor.data() : nullptr;
}

model::TextShape* TextTool::edited_shape() const
{
    return target;
}

QFont TextTool::current_font() const
{
    // `font` is empty until initialize() has run; the default font stands in until then.
    return font.value_or(QFont());
}

model::TextShape* TextTool::live_target() const
{
    auto scene = editor ? qobject_cast<graphics::DocumentScene*>(editor->scene()) : nullptr;
    if ( !target || !scene || !scene->item_from_node(target) )
        return nullptr;
    return target;
}

void TextTool::initialize(const Event&)
{
    editor_item();
    font = panel()->font();
    // initialize() may run again, and the unique connection keeps a slot from being called twice
    // per signal.
    connect(panel(), &TextToolWidget::font_changed, this, &TextTool::on_font_changed,
            Qt::UniqueConnection);
    connect(panel(), &TextToolWidget::custom_font_selected, this, &TextTool::custom_font_selected,
            Qt::UniqueConnection);
}

// The editor's origin is its frame corner, while a shape's position lies on the baseline. With no
// border or padding, margins of 4 and an ascent of 12, the result is (-4, -16): adding it to a
// baseline point gives the editor's origin, subtracting it goes back.
QPointF TextTool::baseline_offset() const
{
    const QTextFrameFormat frame = editor->document()->rootFrame()->frameFormat();
    const qreal border = frame.border() + frame.padding();
    const qreal ascent = QFontMetricsF(current_font()).ascent();
    return {-border - frame.leftMargin(), -border - frame.topMargin() - ascent};
}

void TextTool::remove_editor()
{
    // removeItem() hands ownership back to the tool, so the item can be put into a scene again
    // later.
    if ( editor && editor->scene() )
        editor->scene()->removeItem(editor);
}

void TextTool::reset()
{
    // Cleared before the text is emptied: setPlainText() triggers apply_changes(), which would
    // otherwise write the empty string into the shape.
    target = nullptr;
    editing = false;
    if ( editor )
        editor->setPlainText(QString());
    forward_release = false;
    dirty = false;
}

void TextTool::enable_event(const Event& event)
{
    // Tools enabled before the window ran initialize still get their editor and font.
    if ( !font )
        initialize(event);
    if ( event.window )
        panel()->set_document(event.window->document());
    window = event.window;
}

void TextTool::disable_event(const Event& event)
{
    // Commits first, while the tool still holds its window.
    commit(event);
    window = nullptr;
}

// Text still in the editor is dropped here without a commit.
void TextTool::close_document_event(const Event& event)
{
    if ( event.window )
        panel()->set_document(event.window->document());
    remove_editor();
    reset();
}

void TextTool::mouse_press(const MouseEvent& event)
{
    // Remembers whether the press landed in the editor, so that its release goes to the same
    // place.
    forward_release = false;
    if ( !active_editor() )
        return;
    const QPolygonF area = editor->mapToScene(editor->boundingRect());
    forward_release = area.containsPoint(event.pos, Qt::WindingFill);
    if ( forward_release )
        event.forward_to_scene();
}

void TextTool::mouse_move(const MouseEvent& event)
{
    event.forward_to_scene();
}

void TextTool::mouse_release(const MouseEvent& event)
{
    if ( forward_release )
    {
        event.forward_to_scene();
        forward_release = false;
        return;
    }

    for ( graphics::DocumentNodeGraphicsItem* item :
          under_mouse(event, true, graphics::DocumentNodeGraphicsItem::Shape).nodes )
    {
        if ( auto shape = qobject_cast<model::TextShape*>(item->node()) )
        {
            select(event.scene, shape);
            const QPointF local = editor->mapFromScene(event.pos);
            const int position = editor->document()->documentLayout()->hitTest(local, Qt::FuzzyHit);
            QTextCursor cursor(editor->document());
            // hitTest() returns -1 when nothing is hit; the cursor then goes to the start.
            cursor.setPosition(qMax(position, 0));
            editor->setTextCursor(cursor);
            return;
        }
    }

    // A click outside the open editor only ends the current text; starting another takes a further
    // click.
    if ( active_editor() )
    {
        commit(event);
        return;
    }

    // Must come before update_format(), which does nothing while `editing` is set.
    reset();
    editor_item();
    update_format();
    // Clears the matrix place_over_target() may have left, which would add to the position set
    // next.
    editor->setTransform(QTransform());
    editor->setPos(event.pos + baseline_offset());
    event.scene->addItem(editor);
    editor->setPlainText(QString());
    editor->setFocus(Qt::OtherFocusReason);
    editor->setDefaultTextColor(Qt::black);
    editor->setFont(current_font());
    panel()->set_preview_text(QString());
}

void TextTool::mouse_double_click(const MouseEvent& event)
{
    if ( !active_editor() )
    {
        mouse_release(event);
        return;
    }
    const QPolygonF area = editor->mapToScene(editor->boundingRect());
    if ( !area.containsPoint(event.pos, Qt::WindingFill) )
    {
        commit(event);
        return;
    }
    event.forward_to_scene();
    // A double click takes the place of a second press, so the release that follows belongs to the
    // editor too.
    forward_release = true;
}

void TextTool::key_press(const KeyEvent& event)
{
    // The scene passes keys to its focus item, which is why the editor is given focus whenever it
    // is opened.
    if ( event.scene )
        QCoreApplication::sendEvent(event.scene, event.event);
}

void TextTool::key_release(const KeyEvent& event)
{
    if ( event.event->key() != Qt::Key_Escape )
    {
        if ( event.scene )
            QCoreApplication::sendEvent(event.scene, event.event);
        return;
    }
    commit(event);
    if ( event.view )
        event.view->viewport()->update();
    event.event->accept();
    if ( event.window )
        event.window->switch_tool(find_tool(QStringLiteral("select")));
}

void TextTool::paint(const PaintEvent&) {}

QCursor TextTool::cursor()
{
    return Qt::IBeamCursor;
}

void TextTool::select(graphics::DocumentScene* scene, model::TextShape* shape)
{
    remove_editor();
    reset();
    editor_item();
    // Done while `target` is null, so a font_changed signal raised by this call cannot rewrite the
    // shape's font.
    panel()->set_font(shape->font->asked_font());

    scene->addItem(editor);
    target = shape;
    editing = true;
    // The text equals the shape's own, so apply_changes() returns early and `dirty` stays false.
    editor->setPlainText(shape->text.get());
    font = shape->font->asked_font();
    editor->setFont(*font);
    editor->setFocus(Qt::OtherFocusReason);

    QTextCharFormat chars;
    if ( panel()->create_stroke() )
    {
        QPen outline(QColor(128, 0, 0, 100), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        // A cosmetic pen keeps its width at any zoom.
        outline.setCosmetic(true);
        chars.setTextOutline(outline);
    }
    if ( panel()->create_fill() )
        chars.setForeground(QBrush(Qt::transparent, Qt::SolidPattern));
    // The distance is added to the natural line height: a spacing of 30 with ascent plus descent
    // of 24 adds 6.
    format_document(editor, chars, shape->font->line_spacing() - ascent_descent(editor->font()));

    // Needs `font` set already, as the baseline offset is computed from it.
    place_over_target();
    panel()->set_preview_text(shape->text.get());
}

void TextTool::place_over_target()
{
    editor->setPos(0, 0);
    QTransform transform = target->transform_matrix(target->time());
    const QPointF origin = target->position.get() + baseline_offset();
    // QTransform::translate() acts before the existing matrix, so the offset is in the shape's
    // local coordinates and follows its rotation and scale.
    transform.translate(origin.x(), origin.y());
    editor->setTransform(transform);
}

// Depth-first search that returns the first text shape found; a null node gives null.
model::TextShape* TextTool::impl_extract_selection_recursive_item(graphics::DocumentScene* scene,
                                                                  model::VisualNode* node)
{
    if ( auto text = qobject_cast<model::TextShape*>(node) )
        return text;
    if ( auto group = qobject_cast<model::Group*>(node) )
    {
        for ( model::ShapeElement* child : group->shapes )
            if ( model::TextShape* found = impl_extract_selection_recursive_item(scene, child) )
                return found;
    }
    return nullptr;
}

void TextTool::on_selected(graphics::DocumentScene* scene, model::VisualNode* node)
{
    if ( model::TextShape* text = impl_extract_selection_recursive_item(scene, node) )
        select(scene, text);
}

void TextTool::apply_changes()
{
    model::TextShape* shape = live_target();
    if ( !shape )
        return;
    const QString text = editor->toPlainText();
    // Format-only changes end here, leaving the shape and `dirty` untouched.
    if ( text == shape->text.get() )
        return;
    // Uncommitted: every keystroke merges into the one step the edit leaves.
    shape->text.set_undoable(text, false);
    dirty = true;
}

// Calling this again is harmless: after reset() the text is empty and `editing` is false, so no
// second shape is made.
void TextTool::commit(const Event& event)
{
    if ( !editor )
        return;
    const QString text = editor->toPlainText();
    // If the edited shape is gone, its text is discarded and not turned into a new shape.
    if ( editing )
    {
        if ( dirty && live_target() )
            target->text.set_undoable(text, true);
    }
    else if ( !text.isEmpty() && event.window && event.window->document() )
    {
        auto shape = std::make_unique<model::TextShape>(event.window->document());
        shape->text.set(text);
        shape->name.set(text);
        // Reverses the placement in mouse_release(): an editor at (96, 84) with offset (-4, -16)
        // gives (100, 100), the clicked point.
        shape->position.set(editor->pos() - baseline_offset());
        const QFont used = current_font();
        shape->font->family.set(used.family());
        shape->font->style.set(used.styleName());
        shape->font->size.set(float(used.pointSizeF()));
        create_shape(tr("Draw Text"), event, std::move(shape));
    }
    // Last: making the new shape current may have selected it and opened it in the editor.
    remove_editor();
    reset();
}

void TextTool::update_format()
{
    if ( editing || !window )
        return;
    QGraphicsTextItem* item = editor_item();
    const qreal before = ascent_descent(item->font());
    QTextCharFormat chars;
    if ( panel()->create_stroke() )
        chars.setTextOutline(window->current_pen_style());
    if ( panel()->create_fill() )
        chars.setForeground(QBrush(window->current_color()));
    format_document(item, chars, before - ascent_descent(item->font()));
}

void TextTool::on_font_changed(const QFont& new_font)
{
    font = new_font;
    if ( editor )
        editor->setFont(new_font);
    if ( live_target() )
    {
        target->font->from_qfont(new_font);
        // A new font has a new ascent, so the editor must move to keep its baseline on the
        // shape's: from 12 to 18, it goes up by 6 in local units.
        place_over_target();
    }
}

void TextTool::custom_font_selected(int database_index)
{
    if ( !window || !window->document() )
        return;
    window->document()->assets()->add_font(
        model::CustomFontDatabase::instance().get_font(database_index));
}

} // namespace kelvane::gui::tools
