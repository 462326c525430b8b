#pragma once

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include <QGraphicsObject>

namespace kelvane::model {
class Object;
class BaseProperty;
} // namespace kelvane::model

namespace kelvane::gui::timeline {

/// Shows debug text in every row; switched by the timeline widget.
extern bool enable_debug;

class LineItem;

/// The rows below a line. Most lines have none, and an empty std::deque allocates its first
/// block anyway (about 600 bytes, for every row of a document of thousands of shapes): the
/// deque is made with the first row.
class RowList
{
public:
    using List = std::deque<LineItem*>;

    int size() const { return list ? int(list->size()) : 0; }
    LineItem* operator[](int index) const { return (*list)[index]; }
    List::const_iterator begin() const { return list ? list->cbegin() : none().cbegin(); }
    List::const_iterator end() const { return list ? list->cend() : none().cend(); }
    /// The list, to change.
    List& edit()
    {
        if ( !list )
            list = std::make_unique<List>();
        return *list;
    }
    void clear() { list.reset(); }

private:
    static const List& none()
    {
        static const List empty;
        return empty;
    }
    std::unique_ptr<List> list;
};

/// Makes the rows below a line when it is first expanded, and hears of every line's clicks
/// and removal: one listener for all the lines, which a connection per line of a document of
/// thousands of shapes would not be.
class RowSource
{
public:
    virtual void make_rows(LineItem* line) = 0;
    virtual void line_clicked(LineItem*, bool /*selected*/, bool /*replace_selection*/) {}
    virtual void line_removed(LineItem*) {}

protected:
    ~RowSource() = default;
};

/**
 * One row of the timeline: the tree of rows below it, their expansion and the vertical
 * layout (a row's children stack below its own line), and the selection highlight.
 */
class LineItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum
    {
        Type = QGraphicsItem::UserType + 1
    };

    LineItem(quint64 id, model::Object* object, int time_start, int time_end, int row_height);

    QRectF boundingRect() const override;
    /// The row's own line, without the rows below it.
    QRectF row_rect() const;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override { return Type; }
    /// The object and property this row shows; the property is null on object rows.
    virtual std::pair<model::Object*, model::BaseProperty*> property_item() const
    {
        return {nullptr, nullptr};
    }

    quint64 id() const { return id_; }
    model::Object* object() const { return object_; }
    int row_height() const { return row_height_; }
    int row_count() const { return int(rows_.size()); }
    /// The line of a row; null for a row whose line is not made yet (see add_unmade_rows()).
    int visible_rows() const { return visible_rows_; }
    int visible_height() const { return visible_rows_ * row_height_; }
    bool is_expanded() const { return expanded; }
    /// Whether the rows below this one were made: they are made when first shown, as most
    /// rows of a large document stay collapsed and would hold items nobody sees.
    bool rows_made() const { return rows_made_; }
    void set_rows_made() { rows_made_ = true; }
    /// Where the rows come from; rows added below this one take the same.
    void set_row_source(RowSource* source) { row_source_ = source; }
    LineItem* parent_line() const;
    LineItem* row(int index) const { return rows_[index]; }
    int time_start() const { return time_start_; }
    int time_end() const { return time_end_; }

    void add_row(LineItem* row, int index);
    /// Adds rows, in the order shown, from index on: one change of height and of layout for
    /// all of them.
    void add_rows(int index, const std::vector<LineItem*>& rows);
    /// Adds `count` rows from index on whose lines are made later, through fill_row(): each
    /// stands for a closed row one line high meanwhile. A layer of a hundred thousand shapes
    /// shows a few dozen of them at a time, and a line for every one would cost more than
    /// everything else its opening does.
    void add_unmade_rows(int index, int count);
    /// Puts `row` in the place of the unmade row at index, which it must be: a line of one
    /// closed row, as the unmade one stood for.
    void fill_row(int index, LineItem* row);
    /// The top of row index, in this line's coordinates.
    int row_top(int index) const;
    void move_row(int from, int to);
    void remove_rows(int first, int last);
    /// Deletes every row below this one without a signal. The timeline's own rebuild empties
    /// the whole scene instead, which drops its index first rather than once per row.
    void raw_clear();
    void emit_removed();

    void expand();
    void collapse();
    void set_expanded(bool expanded);

    void set_time_start(int time);
    void set_time_end(int time);

    void click_selected(bool selected, bool replace_selection);

signals:
    void clicked(quint64 id, bool selected, bool replace_selection);
    void removed(quint64 id, QPrivateSignal);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    virtual void on_set_time_start(int) {}
    virtual void on_set_time_end(int) {}

private:
    void adjust_row_vis(int delta, bool propagate);
    void propagate_row_vis(int delta);
    /// Places the children from index onwards; those before it are already in place. In a
    /// batch of changes the rows are placed once, at its end, from the first one touched.
    void relayout(int from = 0);
    void place_rows(int from);
    void set_visible_rows(int rows);
    void set_time_recursive(int time, bool start);

    quint64 id_;
    model::Object* object_;
    int time_start_;
    int time_end_;
    int row_height_;
    /// Deletes the lines of rows first to last, which stay listed.
    void delete_rows(int first, int last);
    /// A list's items come and go next to the few property rows at the front (the model
    /// shows them last first): a deque moves those few rather than the whole list.
    RowList rows_;
    int visible_rows_ = 1;
    bool expanded = false;
    bool rows_made_ = false;
    RowSource* row_source_ = nullptr;
    int relayout_from_ = -1;
};

/// A row of an object (a document node).
class ObjectLineItem : public LineItem
{
    Q_OBJECT

public:
    enum
    {
        Type = QGraphicsItem::UserType + 2
    };
    using LineItem::LineItem;
    int type() const override { return Type; }
    std::pair<model::Object*, model::BaseProperty*> property_item() const override
    {
        return {object(), nullptr};
    }
};

/// A row of a property that is neither animated nor a list.
class PropertyLineItem : public LineItem
{
    Q_OBJECT

public:
    enum
    {
        Type = QGraphicsItem::UserType + 4
    };
    PropertyLineItem(quint64 id, model::Object* object, model::BaseProperty* property,
                     int time_start, int time_end, int row_height)
        : LineItem(id, object, time_start, time_end, row_height), property(property)
    {}
    int type() const override { return Type; }
    std::pair<model::Object*, model::BaseProperty*> property_item() const override
    {
        return {object(), property};
    }

private:
    model::BaseProperty* property;
};

/// A row of a list of objects or references: a property row of its own item type.
class ObjectListLineItem : public PropertyLineItem
{
    Q_OBJECT

public:
    enum
    {
        Type = QGraphicsItem::UserType + 5
    };
    using PropertyLineItem::PropertyLineItem;
    int type() const override { return Type; }
};

} // namespace kelvane::gui::timeline
