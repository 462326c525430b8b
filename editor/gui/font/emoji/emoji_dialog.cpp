/*
 * Shows a scrollable grid of emoji, one block per group, and reports the one clicked as its
 * Unicode text and slug before closing the dialog. The font or image settings have to be in place
 * before loading starts, because buttons and cells read them as they are made. Loading creates the
 * headings and group buttons at once, then a timer adds the cells one subgroup at a time, with a
 * shared row and column cursor carrying the layout from step to step. Positions are in scene units
 * of fixed width, and the view is rescaled to its viewport on show, resize and screen rotation.
 * Clicks come from an event filter on the viewport, which hands them to the hit test that picks
 * the emoji.
 */
#include "editor/gui/font/emoji/emoji_dialog.hpp"

#include <QBasicTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QScroller>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/gui/font/emoji/emoji_table.hpp"

namespace kelvane::emoji {

namespace {

/**
 * Kinetic vertical scrolling of a scroll area and click detection on its viewport: a
 * release less than 5 pixels from its press is a click.
 */
class ScrollClickFilter : public QObject
{
    Q_OBJECT

public:
    // Has to run before scroll_to has an effect, since a null target makes that call do nothing.
    void set_target(QAbstractScrollArea* area)
    {
        target = area;
        // Kinetic scrolling by touch: a mouse gesture would hold back the presses that
        // make clicks.
        QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
        area->viewport()->installEventFilter(this);
        QScroller* scroller = QScroller::scroller(area->viewport());
        // Only vertical movement: the horizontal position is pinned at 0.
        scroller->setSnapPositionsX({0.0});
    }

    void scroll_to(const QPointF& position)
    {
        if ( target )
            QScroller::scroller(target->viewport())->scrollTo(position);
    }

Q_SIGNALS:
    void clicked(const QPoint& position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ( event->type() == QEvent::MouseButtonPress )
        {
            // The press is only remembered here. Returning true keeps it from the view, so a click
            // is decided at the release alone.
            press = static_cast<QMouseEvent*>(event)->position().toPoint();
            return true;
        }
        if ( event->type() == QEvent::MouseButtonRelease )
        {
            QPoint release = static_cast<QMouseEvent*>(event)->position().toPoint();
            QPoint delta = release - press;
            // Compares squared distances, which avoids a root: a move of (3, 3) gives 18 and is a
            // click, a move of (3, 4) gives 25 and is not.
            if ( delta.x() * delta.x() + delta.y() * delta.y() < 25 )
                Q_EMIT clicked(release);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractScrollArea* target = nullptr;
    QPoint press;
};

} // namespace

// Holds the widgets, the image and font settings, and the fill cursor (group, subgroup, row,
// column) that fill_step advances.
class EmojiDialog::Private
{
public:
    explicit Private(EmojiDialog* parent) : parent(parent) {}

    QString file_name(const Emoji& emoji) const
    {
        // Nothing is put between slug and suffix, so image_suffix has to carry its own dot, as in
        // ".png".
        return image_slug_format.prefix + image_slug_format.format(emoji.slug) + image_suffix;
    }

    void make_headings_and_buttons()
    {
        const auto& table = EmojiGroup::table();
        for ( const EmojiGroup* group : table )
        {
            // Headings are pushed in table order, because fill_step finds a group's heading by the
            // group's index. Each stays hidden until fill_step reaches its group and gives it a
            // place.
            auto heading = scene.addSimpleText(group->name, emoji_font);
            heading->setVisible(false);
            headings.push_back(heading);
            // A heading too wide for the scene is shrunk to fit: at 1332 units against a scene
            // width of 666 it is drawn at scale 0.5.
            if ( heading->boundingRect().width() > scene_width )
                heading->setScale(scene_width / heading->boundingRect().width());

            auto button = new QToolButton(parent);
            // The group's first emoji stands for it on the button, so a group needs a first
            // subgroup with at least one emoji.
            const Emoji& first = group->children.front()->emoji.front();
            if ( mode == DisplayMode::Image )
            {
                button->setIcon(QIcon(image_path.absoluteFilePath(file_name(first))));
                int icon_size = int(0.6 * cell_size);
                button->setIconSize(QSize(icon_size, icon_size));
            }
            else
            {
                button->setText(first.unicode);
            }
            QObject::connect(button, &QToolButton::clicked, parent, [this, heading] {
                // The heading's position is in scene units but the scroller works in view pixels,
                // hence the factor: at scale 1.5 a heading at y 1000 is scrolled to at 1500.
                scroll_filter.scroll_to(heading->pos() * view->transform().m11());
            });
            group_buttons->addWidget(button);
        }
    }

    // Returns an item already in the scene and owned by it, or null when the emoji can't be drawn
    // in the current mode.
    QGraphicsItem* make_item(const Emoji& emoji)
    {
        if ( mode == DisplayMode::Text )
        {
            auto item = new QGraphicsSimpleTextItem(emoji.unicode);
            item->setFont(emoji_font);
            // A font set by point size has no pixel size of its own: ask what it resolves to.
            int pixel_size = emoji_font.pixelSize() > 0 ? emoji_font.pixelSize()
                                                        : QFontInfo(emoji_font).pixelSize();
            // A font without a glyph for a joined sequence draws its parts side by side, which
            // shows as extra width. At 72 pixels anything wider than 90 is dropped; the item is
            // not in the scene yet, so it has to be deleted here.
            if ( item->boundingRect().width() > 1.25 * pixel_size )
            {
                delete item;
                return nullptr;
            }
            scene.addItem(item);
            return item;
        }

        QString path = image_path.absoluteFilePath(file_name(emoji));
        QImage image;
        if ( !QFileInfo::exists(path) || !image.load(path) || image.width() == 0 )
            return nullptr;
        auto item = new QGraphicsPixmapItem(QPixmap::fromImage(image));
        // The whole rectangle takes clicks, so one on a transparent pixel still hits the emoji.
        item->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
        // Scales by width to one cell: an image 144 pixels wide gets 0.5. The zero width test
        // above keeps this division valid.
        item->setScale(cell_size / image.width());
        scene.addItem(item);
        return item;
    }

    // Lays out one subgroup per call and moves the cursor on; once all groups are done it does
    // nothing.
    void fill_step()
    {
        const auto& table = EmojiGroup::table();
        if ( group_index >= int(table.size()) )
            return;
        const EmojiGroup* group = table[group_index];
        if ( subgroup_index == 0 )
        {
            headings[group_index]->setPos(0, row_y);
            headings[group_index]->setVisible(true);
            row_y += headings[group_index]->boundingRect().height();
        }

        for ( const Emoji& emoji : group->children[subgroup_index]->emoji )
        {
            QGraphicsItem* item = make_item(emoji);
            // A skipped emoji doesn't advance the column, so it leaves no gap in the grid.
            if ( !item )
                continue;
            item->setData(0, emoji.unicode);
            item->setData(1, emoji.slug);
            QRectF bounds = item->boundingRect();
            // Subtracting the bounds' origin puts the drawn edge, not the item's origin, on the
            // grid: column 3 starts at 82 * 3 = 246.
            item->setPos((cell_size + spacing) * column - bounds.x(), row_y - bounds.y());
            column++;
            if ( column == columns )
            {
                column = 0;
                row_y += cell_size + spacing;
            }
        }

        subgroup_index++;
        if ( subgroup_index >= int(group->children.size()) )
        {
            // The column is reset only here, so subgroups of one group run on in the same row
            // while the next group starts on a new one.
            group_index++;
            subgroup_index = 0;
            column = 0;
            row_y += cell_size + spacing;
        }
    }

    // Takes a position in viewport pixels, as the click filter reports it.
    void pick(const QPoint& position)
    {
        QGraphicsItem* item = scene.itemAt(view->mapToScene(position), view->viewportTransform());
        if ( !item )
            return;
        // Headings are scene items too but carry no emoji data, so a click on one must not close
        // the dialog.
        for ( auto heading : headings )
            if ( heading == item )
                return;
        // Stored before the signals go out, so that a slot reading the current values gets the new
        // choice.
        current_unicode = item->data(0).toString();
        current_slug = item->data(1).toString();
        emit parent->selected_unicode(current_unicode);
        emit parent->selected_slug(current_slug);
        parent->accept();
    }

    void fit_view()
    {
        // A viewport 999 pixels wide gives a scale of 1.5 over the 666 units of the scene.
        qreal scale = view->viewport()->width() / scene_width;
        view->setTransform(QTransform::fromScale(scale, scale));
    }

    QString current_unicode;
    QString current_slug;
    ScrollClickFilter scroll_filter;
    EmojiDialog* parent;
    QFont emoji_font;
    QHBoxLayout* group_buttons = nullptr;
    QGraphicsView* view = nullptr;
    std::vector<QGraphicsSimpleTextItem*> headings;
    QGraphicsScene scene;
    double row_y = 0;
    int column = 0;
    int columns = 8;
    int group_index = 0;
    int subgroup_index = 0;
    double cell_size = 72.0;
    double spacing = 10.0;
    // Eight cells of 72 with 10 spacing each, plus 10, make 666. It is computed from the members
    // declared above it, so it has to stay after them.
    double scene_width = (cell_size + spacing) * columns + 10;
    DisplayMode mode = DisplayMode::Text;
    QDir image_path{QString()};
    QString image_suffix = ".png";
    EmojiSetSlugFormat image_slug_format;
    QBasicTimer timer;
};

EmojiDialog::EmojiDialog(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>(this))
{
    setWindowTitle(tr("Select Emoji"));
    auto layout = new QVBoxLayout(this);
    d->group_buttons = new QHBoxLayout();
    layout->addLayout(d->group_buttons);
    d->view = new QGraphicsView(this);
    layout->addWidget(d->view);

    d->emoji_font.setPixelSize(int(d->cell_size));
    d->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that came and went as the grid grows would change the viewport's width, and with it
    // the scale.
    d->view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    d->view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    d->view->setScene(&d->scene);

    d->scroll_filter.set_target(d->view);
    connect(&d->scroll_filter, &ScrollClickFilter::clicked, this,
            [this](const QPoint& pos) { d->pick(pos); });

    resize(width(), 1024);
    d->view->viewport()->setMinimumWidth(int(d->scene_width));
    QMargins margins = d->view->contentsMargins();
    // Room for the scene at full size beside the scroll bar and the margins.
    d->view->setMinimumWidth(d->view->verticalScrollBar()->sizeHint().width() +
                             int(d->scene_width) + margins.left() + margins.right());

    if ( QScreen* screen = QGuiApplication::primaryScreen() )
        connect(screen, &QScreen::primaryOrientationChanged, this, [this] { d->fit_view(); });
}

EmojiDialog::~EmojiDialog()
{
    // The scene goes before the view that shows it.
    d->view->setScene(nullptr);
}

void EmojiDialog::load_emoji(DisplayMode mode)
{
    // Set first, since both the buttons and the cells choose between text and image by it.
    d->mode = mode;
    d->make_headings_and_buttons();
    // The first subgroup is laid out at once; the timer adds another every 20 milliseconds, which
    // leaves the dialog responsive meanwhile.
    d->fill_step();
    d->timer.start(20, this);
}

void EmojiDialog::timerEvent(QTimerEvent* event)
{
    // Timers other than the fill timer belong to the base class.
    if ( event->timerId() != d->timer.timerId() )
        return QDialog::timerEvent(event);
    d->fill_step();
    if ( d->group_index >= int(EmojiGroup::table().size()) )
        d->timer.stop();
}

// Sets folder, slug format and suffix together, for a later load_emoji in image mode; size selects
// the set's folder.
void EmojiDialog::from_emoji_set(const EmojiSet& set, int size)
{
    const EmojiSetDirectory& folder = set.download.paths.at(size);
    d->image_path = QDir(set.path.absoluteFilePath(folder.path));
    d->image_slug_format = set.slug_format;
    d->image_suffix = "." + folder.format;
}

QString EmojiDialog::current_unicode() const
{
    return d->current_unicode;
}
QString EmojiDialog::current_slug() const
{
    return d->current_slug;
}
QFont EmojiDialog::emoji_font() const
{
    return d->emoji_font;
}
void EmojiDialog::set_emoji_font(const QFont& font)
{
    // Applies to headings and cells made from now on; those already in the scene keep their font,
    // and the cell size doesn't follow it.
    d->emoji_font = font;
}
QDir EmojiDialog::image_path() const
{
    return d->image_path;
}
void EmojiDialog::set_image_path(const QDir& path)
{
    d->image_path = path;
}
QString EmojiDialog::image_suffix() const
{
    return d->image_suffix;
}
void EmojiDialog::set_image_suffix(const QString& suffix)
{
    d->image_suffix = suffix;
}
EmojiSetSlugFormat EmojiDialog::image_slug_format() const
{
    return d->image_slug_format;
}
void EmojiDialog::set_image_slug_format(const EmojiSetSlugFormat& format)
{
    d->image_slug_format = format;
}

void EmojiDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    d->fit_view();
}

void EmojiDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    d->fit_view();
}

} // namespace kelvane::emoji

#include "emoji_dialog.moc"
