#include "timeline_widget.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>
#include <QWheelEvent>

#include "animatable_item.hpp"
#include "animation_container_item.hpp"
#include "stretchable_time_item.hpp"
#include "editor/app/settings/settings.hpp"
#include "editor/app/update_batch.hpp"
#include "editor/core/model/animation/animatable.hpp"
#include "editor/core/model/animation/timing.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/content/precomp_layer.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/gui/item_models/comp_filter_model.hpp"
#include "editor/gui/item_models/property_model_full.hpp"
#include "line_item.hpp"

namespace kelvane::gui {

using timeline::LineItem;

namespace {

/// The most rows of one insertion that get their lines at once; more get theirs when shown.
constexpr int rows_made_at_once = 128;

} // namespace

class TimelineWidget::Private : public timeline::RowSource
{
public:
    explicit Private(TimelineWidget* view) : view(view) {}

    TimelineWidget* view;
    QGraphicsScene scene;
    int start_time = 0;
    int end_time = 0;
    int row_height = 24;
    int header_height = 24;
    double min_scale = 1;
    int frame_skip = 1;
    int min_gap = 32;
    int highlighted_time = -1;
    model::Document* document = nullptr;
    bool dragging = false;
    bool keep_highlight = false;
    LineItem* root = nullptr;
    std::unordered_map<quint64, LineItem*> lines;
    /// Rows the tree holds selected that have no line yet, as rows inside closed rows have
    /// none until shown: their lines are selected when they are made. Making them at once
    /// would give every property of each of thousands of selected shapes a line.
    std::unordered_set<quint64> selected_unmade;
    /// Rows the tree told of opening, kept until it tells of their closing. Asking the tree
    /// whether a row is open makes and drops a persistent index each time, which showing a
    /// layer of a hundred thousand shapes did for every one of them, though hardly any is
    /// open: only the rows listed here are asked, and the tree still answers for each, so an
    /// entry left by a row that went costs a look and never a wrong answer.
    std::unordered_set<quint64> tree_opened;
    item_models::PropertyModelFull* raw_model = nullptr;
    item_models::CompFilterModel* filter = nullptr;
    QTreeView* tree = nullptr;
    model::Composition* composition = nullptr;

    QRectF scene_rect() const
    {
        double width = frame_skip * (end_time / frame_skip + 1) - start_time;
        double height = std::max(row_height * root->visible_rows(), view->height()) + header_height;
        return QRectF(start_time, -header_height, width, height);
    }

    void update_min_scale()
    {
        if ( min_scale == 0 )
        {
            min_scale = 1;
            return;
        }
        double span = frame_skip * (end_time / frame_skip + 1) - start_time;
        min_scale = span == 0 ? 1 : view->viewport()->width() / span;
    }

    void create_root()
    {
        root = new LineItem(0, nullptr, start_time, end_time, row_height);
        root->setPos(0, -row_height);
        root->expand();
        root->set_rows_made();
        root->set_row_source(this);
        scene.addItem(root);
    }

    /// Drops every line without signals. The scene empties its index before deleting, which
    /// deleting the rows one by one would not do (each removal searching the whole index).
    void clear_lines()
    {
        lines.clear();
        selected_unmade.clear();
        scene.clear();
        create_root();
    }

    void set_scene_rect(const QRectF& rect) { view->setSceneRect(rect); }

    LineItem* line_of(const QModelIndex& index) const
    {
        if ( !index.isValid() )
            return nullptr;
        auto it = lines.find(index.internalId());
        return it == lines.end() ? nullptr : it->second;
    }

    /// Lines for the rows first..last of parent, added to its line from first on. A long run
    /// of rows gets its lines as they are shown (see make_shown_rows()): the rows of a layer of
    /// thousands of shapes, a screenful of which is ever in sight.
    void insert_rows(const QModelIndex& parent, LineItem* line, int first, int last)
    {
        if ( last - first + 1 > rows_made_at_once )
        {
            line->add_unmade_rows(first, last - first + 1);
            return;
        }
        std::vector<LineItem*> made;
        made.reserve(std::max(0, last - first + 1));
        for ( int i = first; i <= last; i++ )
        {
            if ( LineItem* row = make_line(filter->index(i, 0, parent)) )
            {
                lines[row->id()] = row;
                made.push_back(row);
            }
        }
        line->add_rows(first, made);
        if ( selected_unmade.empty() )
            return;
        for ( LineItem* row : made )
            if ( selected_unmade.erase(row->id()) )
                select_line(row);
    }

    /// Makes the line of row `row` of parent, which line holds unmade.
    LineItem* fill_row(LineItem* line, const QModelIndex& parent, int row)
    {
        LineItem* made = make_line(filter->index(row, 0, parent));
        if ( !made )
            return nullptr;
        line->fill_row(row, made);
        lines[made->id()] = made;
        if ( !selected_unmade.empty() && selected_unmade.erase(made->id()) )
            select_line(made);
        return made;
    }

    /// The line of index, made if its parent's line holds it unmade; the rows of a parent
    /// whose rows were never made stay so.
    LineItem* made_line(const QModelIndex& index)
    {
        if ( LineItem* line = line_of(index) )
            return line;
        if ( !index.isValid() )
            return nullptr;
        const QModelIndex parent = filter->parent(index);
        LineItem* parent_line = parent.isValid() ? line_of(parent) : root;
        const int row = index.row();
        if ( !parent_line || !parent_line->rows_made() || row >= parent_line->row_count() ||
             parent_line->row(row) )
            return nullptr;
        return fill_row(parent_line, parent, row);
    }

    /// Makes the unmade lines of the rows that lie between scene heights top and bottom,
    /// below line, the line of index.
    void make_shown_rows(LineItem* line, const QModelIndex& index, double top, double bottom)
    {
        if ( !line->is_expanded() || !line->isVisible() )
            return;
        const double origin = line->scenePos().y();
        if ( origin + line->visible_height() <= top || origin >= bottom )
            return;
        double y = origin + line->row_height();
        for ( int i = 0; i < line->row_count() && y < bottom; i++ )
        {
            LineItem* row = line->row(i);
            if ( y + (row ? row->visible_height() : line->row_height()) > top )
            {
                const QModelIndex child = filter->index(i, 0, index);
                if ( !row && (row = fill_row(line, index, i)) && tree_shows_open(child) )
                    show_expanded(child, row, true);
                if ( row )
                    make_shown_rows(row, child, top, bottom);
            }
            y += row ? row->visible_height() : line->row_height();
        }
    }

    /// A hidden item cannot be selected. Inside a closed row the line stays out of sight all
    /// the same: a row clips the rows below it to its own height.
    static void select_line(LineItem* line)
    {
        line->setVisible(true);
        line->setSelected(true);
    }

    /// Calls each with the first column's index of every row of selection, once a row.
    template <class Each>
    void for_rows(const QItemSelection& selection, Each each) const
    {
        for ( const QItemSelectionRange& range : selection )
        {
            if ( !range.isValid() )
                continue;
            const QModelIndex parent = range.parent();
            for ( int row = range.top(); row <= range.bottom(); row++ )
                each(filter->index(row, 0, parent));
        }
    }

    // The root line stands for no row of the model.
    void line_clicked(LineItem* line, bool selected, bool replace_selection) override
    {
        if ( line != root )
            emit view->line_clicked(line->id(), selected, replace_selection);
    }

    void line_removed(LineItem* line) override
    {
        if ( line != root )
            view->on_item_removed(line->id());
    }

    /// Makes the rows below line once, when they are first shown or asked for: a document of
    /// thousands of shapes would otherwise hold a line, its items and its connections for
    /// every property of every shape, all inside collapsed rows.
    void make_rows(const QModelIndex& index, LineItem* line)
    {
        if ( line->rows_made() )
            return;
        line->set_rows_made();

        // In a batch the rows are placed once, when they are all there.
        app::UpdateBatch batch;
        insert_rows(index, line, 0, filter->rowCount(index) - 1);
    }

    void make_rows(LineItem* line) override
    {
        if ( filter && raw_model )
            make_rows(filter->mapFromSource(raw_model->index_by_id(line->id(), 0)), line);
    }

    /// The line of index, making the rows on the way to it when they were not made yet. The
    /// rows of the top level are always there.
    LineItem* line_for(const QModelIndex& index)
    {
        if ( LineItem* line = made_line(index) )
            return line;
        if ( !index.isValid() )
            return nullptr;
        QModelIndex parent = filter->parent(index);
        LineItem* parent_line = parent.isValid() ? line_for(parent) : nullptr;
        if ( !parent_line || parent_line->rows_made() )
            return nullptr;
        make_rows(parent, parent_line);
        return made_line(index);
    }

    /// Whether the tree shows index open.
    bool tree_shows_open(const QModelIndex& index) const
    {
        return tree && tree_opened.count(index.internalId()) && tree->isExpanded(index);
    }

    /// Expands or collapses line as the tree shows index; rows first shown take the state of
    /// their own rows from the tree, which kept it while they had no lines.
    void show_expanded(const QModelIndex& index, LineItem* line, bool expanded)
    {
        if ( expanded && !line->rows_made() )
        {
            make_rows(index, line);
            line->expand();
            adjust_expand(index, line, true);
            return;
        }
        line->set_expanded(expanded);
    }

    LineItem* make_line(const QModelIndex& index) const
    {
        QModelIndex source = filter->mapToSource(index);
        auto item = raw_model->item(source);
        quint64 id = index.internalId();
        if ( item.property )
        {
            model::PropertyTraits traits = item.property->traits();
            model::Object* owner = item.property->object();
            if ( traits.has(model::PropertyTraits::Animated) )
                if ( auto animatable = dynamic_cast<model::AnimatableBase*>(item.property) )
                    return new timeline::AnimatableItem(id, owner, animatable, start_time, end_time,
                                                        row_height);
            if ( traits.has(model::PropertyTraits::List) &&
                 (traits.type == model::PropertyTraits::Object ||
                  traits.type == model::PropertyTraits::Reference) )
            {
                auto line = new timeline::ObjectListLineItem(id, owner, item.property, start_time,
                                                             end_time, row_height);
                if ( auto layer = qobject_cast<model::Layer*>(owner) )
                    place_bar(new timeline::AnimationContainerItem(layer, layer->animation.get(),
                                                                   row_height - 8, line));
                else if ( auto comp = qobject_cast<model::Composition*>(owner) )
                    place_bar(new timeline::AnimationContainerItem(comp, comp->animation.get(),
                                                                   row_height - 8, line));
                return line;
            }
            return new timeline::PropertyLineItem(id, owner, item.property, start_time, end_time,
                                                  row_height);
        }
        if ( item.object )
        {
            auto line =
                new timeline::ObjectLineItem(id, item.object, start_time, end_time, row_height);
            if ( auto precomp = qobject_cast<model::PreCompLayer*>(item.object) )
                place_bar(new timeline::StretchableTimeItem(precomp, row_height - 8, line));
            return line;
        }
        return nullptr;
    }

    /// Centres a range bar in its row.
    void place_bar(QGraphicsItem* bar) const { bar->setPos(0, row_height * 0.5); }

    /// The rows of index that the tree shows open, by number, in order. They are found among
    /// the rows the tree told of opening, not by asking each row of index: a layer of a hundred
    /// thousand shapes would make an index for every one of them.
    std::vector<int> rows_shown_open(const QModelIndex& index) const
    {
        std::vector<int> rows;
        if ( !tree )
            return rows;
        for ( quint64 id : tree_opened )
        {
            const QModelIndex child = filter->mapFromSource(raw_model->index_by_id(id, 0));
            if ( child.isValid() && filter->parent(child) == index && tree->isExpanded(child) )
                rows.push_back(child.row());
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void adjust_expand(const QModelIndex& index, LineItem* line, bool recursive)
    {
        const int count = std::min(filter->rowCount(index), line->row_count());
        const std::vector<int> open_rows = rows_shown_open(index);
        auto open = open_rows.begin();
        for ( int i = 0; i < count; i++ )
        {
            while ( open != open_rows.end() && *open < i )
                ++open;
            const bool expanded = open != open_rows.end() && *open == i;
            // An unmade row is a closed one.
            LineItem* row = line->row(i);
            if ( !row && (!expanded || !(row = fill_row(line, index, i))) )
                continue;
            const QModelIndex child = filter->index(i, 0, index);
            show_expanded(child, row, expanded);
            if ( expanded && recursive )
                adjust_expand(child, row, true);
        }
    }

    void resync_children(const QModelIndex& parent, LineItem* line)
    {
        adjust_expand(parent, line, false);
    }

    /// Takes the expanded state of rows first..last of parent from the tree; rows around them
    /// only move, and keep theirs. Looking at every row each time made adding or removing many
    /// rows one by one quadratic.
    void resync_rows(const QModelIndex& parent, LineItem* line, int first, int last)
    {
        int count = std::min({filter->rowCount(parent), line->row_count(), last + 1});
        for ( int i = std::max(first, 0); i < count; i++ )
        {
            QModelIndex child = filter->index(i, 0, parent);
            const bool expanded = tree_shows_open(child);
            LineItem* row = line->row(i);
            if ( row || (expanded && (row = fill_row(line, parent, i))) )
                show_expanded(child, row, expanded);
        }
    }

    /// After rows came or went: the scene's extent and the current line. A batch adding or
    /// removing thousands of rows asks for them once.
    void rows_changed()
    {
        app::UpdateBatch::run(view, 0, [this] {
            set_scene_rect(scene_rect());
            emit_clicked();
        });
    }

    void emit_clicked()
    {
        for ( QGraphicsItem* item : scene.selectedItems() )
        {
            if ( item->type() > QGraphicsItem::UserType )
            {
                auto line = static_cast<LineItem*>(item->toGraphicsObject());
                emit view->line_clicked(line->id(), true, true);
                return;
            }
        }
    }

    void update_highlight(const QPointF& pos)
    {
        int frame = std::lround(view->mapToScene(pos.toPoint()).x());
        int last = end_time - 1;
        highlighted_time =
            last < start_time ? start_time : std::max(start_time, std::min(last, frame));
    }

    bool below_header(const QPointF& pos) const { return std::lround(pos.y()) > header_height; }

    double frame_x(double frame) const { return view->mapFromScene(QPointF(frame, 0)).x(); }

    void debug_line(LineItem* line, const QString& indent, int index) const
    {
        auto [object, property] = line->property_item();
        QString text;
        if ( object && !object->object_name().isEmpty() )
        {
            text = object->object_name();
            if ( text.contains(' ') )
                text = '"' + text + '"';
            if ( property && !property->name().isEmpty() )
                text += "->" + property->name();
        }
        else if ( property )
        {
            text = property->name();
        }
        if ( text.isEmpty() )
            text = QStringLiteral("NULL");
        QString class_name = QString::fromLatin1(line->metaObject()->className());
        int colons = class_name.indexOf(QLatin1String("::"));
        if ( colons >= 0 )
            class_name = class_name.mid(colons + 2);
        qDebug().noquote() << indent << index << int(line->y() / line->row_height())
                           << line->visible_height() / line->row_height() << line->id()
                           << class_name << text << (line->is_expanded() ? "true" : "false")
                           << (line->isVisible() ? "true" : "false");
        for ( int i = 0; i < line->row_count(); i++ )
            if ( line->row(i) )
                debug_line(line->row(i), indent + QStringLiteral("    "), i);
    }
};

TimelineWidget::TimelineWidget(QWidget* parent)
    : QGraphicsView(parent), d(std::make_unique<Private>(this))
{
    d->create_root();

    setAttribute(Qt::WA_MouseTracking);
    setMouseTracking(true);
    setInteractive(true);
    setRenderHint(QPainter::Antialiasing);
    setScene(&d->scene);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setCursor(Qt::ArrowCursor);
}

TimelineWidget::~TimelineWidget()
{
    // The lines hold raw model pointers; drop them before anything else goes.
    d->lines.clear();
    d->scene.clear();
}

void TimelineWidget::set_model(item_models::CompFilterModel* filter,
                               item_models::PropertyModelFull* raw, QTreeView* tree)
{
    d->filter = filter;
    d->raw_model = raw;
    d->tree = tree;
    if ( tree )
    {
        connect(tree, &QTreeView::expanded, this,
                [this](const QModelIndex& index) { d->tree_opened.insert(index.internalId()); });
        connect(tree, &QTreeView::collapsed, this,
                [this](const QModelIndex& index) { d->tree_opened.erase(index.internalId()); });
    }
    connect(filter, &QAbstractItemModel::rowsInserted, this, &TimelineWidget::model_rows_added);
    connect(filter, &QAbstractItemModel::rowsRemoved, this, &TimelineWidget::model_rows_removed);
    connect(filter, &QAbstractItemModel::rowsMoved, this, &TimelineWidget::model_rows_moved);
    connect(filter, &QAbstractItemModel::modelReset, this, &TimelineWidget::model_reset);
    connect(filter, &item_models::CompFilterModel::composition_changed, this,
            &TimelineWidget::update_comp);
}

void TimelineWidget::set_document(model::Document* document)
{
    if ( d->document )
    {
        disconnect(this, nullptr, d->document, nullptr);
        disconnect(d->document, nullptr, viewport(), nullptr);
    }
    d->clear_lines();
    d->document = document;
    if ( d->composition )
        disconnect(d->composition->animation.get(), nullptr, this, nullptr);
    d->composition = nullptr;
    if ( document )
    {
        connect(this, &TimelineWidget::frame_clicked, document, &model::Document::set_current_time);
        connect(document, &model::Document::current_time_changed, viewport(),
                qOverload<>(&QWidget::update));
    }
}

void TimelineWidget::update_comp(model::Composition* composition)
{
    if ( d->composition )
        disconnect(d->composition->animation.get(), nullptr, this, nullptr);
    d->composition = composition;
    if ( !composition )
        return;
    model::AnimationContainer* animation = composition->animation.get();
    connect(animation, &model::AnimationContainer::first_frame_changed, this,
            &TimelineWidget::update_timeline_start);
    connect(animation, &model::AnimationContainer::last_frame_changed, this,
            &TimelineWidget::update_timeline_end);
    // The composition may be deleted while shown; forget it then.
    connect(composition, &QObject::destroyed, this, [this, composition] {
        if ( d->composition == composition )
            d->composition = nullptr;
    });
    update_timeline_end(animation->last_frame.get());
    update_timeline_start(animation->first_frame.get());
}

void TimelineWidget::update_timeline_start(double frame)
{
    d->start_time = int(frame);
    d->set_scene_rect(sceneRect().united(d->scene_rect()));
    d->update_min_scale();
    d->root->set_time_start(int(std::floor(frame)));
}

void TimelineWidget::update_timeline_end(double frame)
{
    d->end_time = int(frame);
    d->set_scene_rect(sceneRect().united(d->scene_rect()));
    d->update_min_scale();
    d->root->set_time_end(d->end_time);
}

void TimelineWidget::reset_view()
{
    d->set_scene_rect(d->scene_rect());
    d->update_min_scale();
    d->frame_skip = std::ceil(d->min_gap / d->min_scale);
    d->root->set_time_end(d->end_time);
    d->set_scene_rect(d->scene_rect());
    d->update_min_scale();
    setTransform(QTransform::fromScale(d->min_scale, 1));
}

int TimelineWidget::row_height() const
{
    return d->row_height;
}
void TimelineWidget::set_row_height(int height)
{
    d->row_height = height;
}
int TimelineWidget::header_height() const
{
    return d->header_height;
}
int TimelineWidget::start_frame() const
{
    return d->start_time;
}
int TimelineWidget::end_frame() const
{
    return d->end_time;
}
int TimelineWidget::label_step() const
{
    return d->frame_skip;
}
double TimelineWidget::min_scale() const
{
    return d->min_scale;
}
QRectF TimelineWidget::expected_scene_rect() const
{
    return d->scene_rect();
}
timeline::LineItem* TimelineWidget::root_line() const
{
    return d->root;
}

timeline::LineItem* TimelineWidget::line(quint64 id) const
{
    auto it = d->lines.find(id);
    if ( it != d->lines.end() )
        return it->second;
    if ( !d->filter || !d->raw_model )
        return nullptr;
    return d->line_for(d->filter->mapFromSource(d->raw_model->index_by_id(id, 0)));
}

int TimelineWidget::highlighted_time() const
{
    if ( d->highlighted_time == -1 && d->document )
        return d->document->current_time();
    return d->highlighted_time;
}

void TimelineWidget::set_highlighted_time(int frame)
{
    d->highlighted_time = frame;
}

void TimelineWidget::keep_highlight()
{
    d->keep_highlight = true;
}

void TimelineWidget::collapse(const QModelIndex& index)
{
    if ( LineItem* line = d->line_of(index) )
        line->collapse();
    d->set_scene_rect(d->scene_rect());
    viewport()->update();
}

void TimelineWidget::expand(const QModelIndex& index)
{
    if ( LineItem* line = d->made_line(index) )
        d->show_expanded(index, line, true);
    d->set_scene_rect(d->scene_rect());
    viewport()->update();
}

TimelineWidget::Item TimelineWidget::item_at(const QPoint& viewport_pos) const
{
    for ( QGraphicsItem* item : items(viewport_pos) )
    {
        if ( item->type() >= LineItem::Type && item->type() <= timeline::ObjectListLineItem::Type )
        {
            auto [object, property] =
                static_cast<LineItem*>(item->toGraphicsObject())->property_item();
            return {object, property};
        }
    }
    return {};
}

std::pair<model::KeyframeBase*, model::KeyframeBase*>
TimelineWidget::keyframe_at(const QPoint& viewport_pos) const
{
    for ( QGraphicsItem* item : items(viewport_pos) )
    {
        QGraphicsObject* object = item->toGraphicsObject();
        if ( auto mark = object ? qobject_cast<timeline::KeyframeSplitItem*>(object) : nullptr )
            return mark->line()->keyframes(mark);
    }
    return {nullptr, nullptr};
}

void TimelineWidget::select(const QItemSelection& selected, const QItemSelection& deselected)
{
    if ( !d->filter )
        return;
    bool shown = false;
    d->for_rows(selected, [this, &shown](const QModelIndex& index) {
        if ( LineItem* line = d->line_of(index) )
        {
            shown = shown || !line->isVisible();
            d->select_line(line);
        }
        else if ( index.isValid() )
        {
            d->selected_unmade.insert(index.internalId());
        }
    });
    d->for_rows(deselected, [this](const QModelIndex& index) {
        if ( LineItem* line = d->line_of(index) )
            line->setSelected(false);
        else if ( index.isValid() )
            d->selected_unmade.erase(index.internalId());
    });

    // Lines a selection showed take the open and closed rows of the tree again. A change that
    // showed none leaves them as they are: the walk over every open row costs more than the
    // change itself once a hundred thousand shapes leave the selection.
    if ( !shown )
        return;
    QModelIndex top = d->filter->index(0, 0);
    if ( LineItem* line = d->line_of(top) )
        d->adjust_expand(top, line, true);
}

void TimelineWidget::toggle_debug(bool enabled)
{
    timeline::enable_debug = enabled;
    viewport()->update();
}

void TimelineWidget::debug_lines() const
{
    qDebug() << "index"
             << "effective_index"
             << "visible_rows"
             << "id"
             << "item_class"
             << "object->property"
             << "expanded"
             << "visible";
    d->debug_line(d->root, QString(), 0);
    qDebug() << sceneRect() << d->scene_rect() << d->frame_skip * (d->end_time / d->frame_skip + 1);
}

void TimelineWidget::model_rows_added(const QModelIndex& parent, int first, int last)
{
    LineItem* line = d->line_of(parent);
    // Rows not made yet are read from the model when they are first shown.
    if ( !line || !line->rows_made() )
        return;
    {
        // The rows of a subtree are placed once, when it is all there.
        app::UpdateBatch batch;
        d->insert_rows(parent, line, first, last);
    }
    d->resync_rows(parent, line, first, last);
    d->rows_changed();
}

void TimelineWidget::model_rows_removed(const QModelIndex& parent, int first, int last)
{
    LineItem* line = d->line_of(parent);
    if ( !line )
        return;
    line->remove_rows(first, last);
    d->rows_changed();
}

void TimelineWidget::model_rows_moved(const QModelIndex& parent, int start, int, const QModelIndex&,
                                      int row)
{
    if ( LineItem* line = d->line_of(parent) )
    {
        line->move_row(start, start < row ? row - 1 : row);
        d->resync_children(parent, line);
    }
    d->rows_changed();
}

void TimelineWidget::model_reset()
{
    d->clear_lines();
    if ( !d->filter || !d->raw_model )
        return;
    app::UpdateBatch batch;
    d->insert_rows({}, d->root, 0, d->filter->rowCount() - 1);
}

void TimelineWidget::on_item_removed(quint64 id)
{
    d->lines.erase(id);
}

void TimelineWidget::paintEvent(QPaintEvent* event)
{
    QRect area = event->rect();
    double left_frame = mapToScene(area.topLeft()).x();
    double right_frame = mapToScene(area.bottomRight()).x();
    const QPalette& pal = palette();
    int h = d->header_height;
    int q = h / 4;
    int s = d->frame_skip;
    QPen pen_text(pal.brush(QPalette::Text), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    double x_start = d->frame_x(d->start_time);
    double x_end = d->frame_x(d->end_time);
    // What is painted has its lines: rows of long lists are made as they come into sight.
    if ( d->filter && d->raw_model )
    {
        const QRectF exposed = mapToScene(area).boundingRect();
        d->make_shown_rows(d->root, {}, exposed.top(), exposed.bottom());
    }

    {
        QPainter painter(viewport());
        // Only the bands inside the painted area: a document may have thousands of rows.
        int n = d->root->visible_rows();
        if ( n > 1 )
        {
            double y0 = mapFromScene(QPointF(0, 0)).y();
            int rh = d->row_height;
            int first = std::max(0, int(std::floor((area.top() - y0) / rh)));
            int last = std::min(n - 2, int(std::ceil((area.bottom() - y0) / rh)));
            for ( int i = first; i <= last; i++ )
                painter.fillRect(QRectF(x_start, y0 + i * rh, x_end - x_start, rh),
                                 pal.brush(i % 2 ? QPalette::AlternateBase : QPalette::Base));
        }
        const QBrush& disabled_base = pal.brush(QPalette::Disabled, QPalette::Base);
        if ( x_start > 0 )
            painter.fillRect(QRectF(0, area.top(), x_start, area.height()), disabled_base);
        painter.fillRect(QRectF(x_end, area.top(), width() - x_end, area.height()), disabled_base);
    }

    QGraphicsView::paintEvent(event);

    QPainter painter(viewport());
    if ( d->document )
    {
        painter.setPen(pen_text);
        double x = d->frame_x(d->document->current_time());
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    painter.fillRect(QRect(area.left(), 0, area.width(), h - 1),
                     pal.brush(QPalette::Disabled, QPalette::Base));
    painter.fillRect(QRectF(x_start, 0, x_end - x_start, q), pal.brush(QPalette::Base));
    int s0 = d->start_time - d->start_time % s;
    int e0 = s * ((d->end_time - 1) / s + 1);
    painter.fillRect(QRectF(QPointF(d->frame_x(s0), q), QPointF(d->frame_x(e0), h)),
                     pal.brush(QPalette::Base));
    painter.setPen(pen_text);
    painter.drawLine(area.left(), h, area.right(), h);

    if ( h <= area.top() )
        return;

    auto label_cell = [&](int f) {
        return QRectF(QPointF(d->frame_x(f) + 1, q), QPointF(d->frame_x(f + s) - 0.5, h - 0.5));
    };
    QColor tick_color = pal.color(QPalette::Text);
    tick_color.setAlphaF(0.5);
    QPen pen_tick(QBrush(tick_color), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    for ( int i = int(std::ceil(left_frame)); i <= int(std::floor(right_frame)); i++ )
    {
        double x = d->frame_x(i);
        if ( i % s != 0 )
        {
            painter.setPen(pen_tick);
            painter.drawLine(QPointF(x, 0), QPointF(x, q));
        }
        else
        {
            painter.setPen(pen_text);
            painter.drawText(label_cell(i), Qt::AlignLeft | Qt::AlignBottom, QString::number(i));
            painter.setPen(pen_tick);
            painter.drawLine(QPointF(x, 0), QPointF(x, h));
        }
    }

    painter.fillRect(label_cell(s0), pal.brush(QPalette::Base));
    painter.setPen(pen_text);
    painter.drawText(label_cell(s0), Qt::AlignLeft | Qt::AlignBottom,
                     QString::number(d->start_time));

    auto mark_frame = [&](int t, QPalette::ColorRole fill, QPalette::ColorRole text) {
        double x = d->frame_x(t);
        painter.fillRect(QRect(int(x + 1), 0, int(d->frame_x(t + 1) - x - 0.5), int(h - 0.5)),
                         pal.brush(fill));
        QRectF cell = label_cell(t - t % s);
        painter.fillRect(cell, pal.brush(fill));
        painter.setPen(QPen(pal.brush(text), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignBottom, QString::number(t));
    };
    if ( d->document )
        mark_frame(int(d->document->current_time()), QPalette::Text, QPalette::Base);
    if ( d->highlighted_time >= 0 )
        mark_frame(d->highlighted_time, QPalette::Highlight, QPalette::HighlightedText);
}

void TimelineWidget::resizeEvent(QResizeEvent* event)
{
    d->set_scene_rect(d->scene_rect());
    QGraphicsView::resizeEvent(event);
    d->update_min_scale();
    if ( d->min_scale > transform().m11() )
        reset_view();
}

void TimelineWidget::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // The ruler is drawn over the scene in viewport space: it must be redrawn entirely.
    viewport()->update();
}

void TimelineWidget::wheelEvent(QWheelEvent* event)
{
    if ( event->modifiers() & Qt::ControlModifier )
    {
        double current = transform().m11();
        if ( event->angleDelta().y() >= 0 )
            scale(1.25, 1);
        else if ( d->min_scale > 0.8 * current )
            scale(d->min_scale / current, 1);
        else
            scale(0.8, 1);
        d->frame_skip = std::ceil(d->min_gap / transform().m11());
        d->root->set_time_end(d->end_time);
        event->accept();
        return;
    }

    bool horizontal = event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier);
    bool setting = app::settings::get<bool>(QStringLiteral("ui"),
                                            QStringLiteral("timeline_scroll_horizontal"), false);
    if ( horizontal != setting )
    {
        QApplication::sendEvent(horizontalScrollBar(), event);
        return;
    }

    int row = (verticalScrollBar()->value() + d->header_height) / d->row_height;
    if ( event->angleDelta().y() > 0 && !event->inverted() )
        emit scrolled(row - 1);
    else
        emit scrolled(row + 1);
    event->accept();
}

void TimelineWidget::mousePressEvent(QMouseEvent* event)
{
    d->update_highlight(event->position());
    if ( d->below_header(event->position()) )
    {
        QList<QGraphicsItem*> selected = d->scene.selectedItems();
        QGraphicsView::mousePressEvent(event);
        // A click on empty space keeps the selection.
        if ( d->scene.selectedItems().isEmpty() )
            for ( QGraphicsItem* item : selected )
                item->setSelected(true);
    }
    else if ( event->button() == Qt::LeftButton )
    {
        d->dragging = true;
        emit frame_clicked(d->highlighted_time);
    }
}

void TimelineWidget::mouseMoveEvent(QMouseEvent* event)
{
    d->update_highlight(event->position());
    if ( d->dragging && (event->buttons() & Qt::LeftButton) )
        emit frame_clicked(d->highlighted_time);
    else if ( d->below_header(event->position()) )
        QGraphicsView::mouseMoveEvent(event);
    viewport()->update();
}

void TimelineWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if ( d->below_header(event->position()) && !d->dragging )
    {
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    d->dragging = false;
    emit frame_clicked(d->highlighted_time);
}

void TimelineWidget::leaveEvent(QEvent* event)
{
    QGraphicsView::leaveEvent(event);
    if ( d->keep_highlight )
    {
        d->keep_highlight = false;
        return;
    }
    d->highlighted_time = -1;
    viewport()->update();
    d->keep_highlight = false;
}

void TimelineWidget::enterEvent(QEnterEvent* event)
{
    QGraphicsView::enterEvent(event);
    d->keep_highlight = false;
}

void TimelineWidget::keyPressEvent(QKeyEvent* event)
{
    if ( !d->document )
        return;
    double time = d->document->current_time();
    switch ( event->key() )
    {
        case Qt::Key_Home:
            emit frame_clicked(d->start_time);
            break;
        case Qt::Key_End:
            emit frame_clicked(d->end_time);
            break;
        case Qt::Key_Left:
        case Qt::Key_PageDown:
            if ( time - 1 >= d->start_time )
                emit frame_clicked(int(time - 1));
            break;
        case Qt::Key_Right:
        case Qt::Key_PageUp:
            if ( d->end_time >= time + 1 )
                emit frame_clicked(int(time + 1));
            break;
        default:
            QGraphicsView::keyPressEvent(event);
            return;
    }
    event->accept();
    QGraphicsView::keyPressEvent(event);
}

} // namespace kelvane::gui
