/*
 * Lays out one search result as labels and a browser button around an empty spacer, and paints the
 * preview into the spacer's rectangle itself. A placeholder is shown until set_image() replaces
 * it. A press on the item reports its name and animation URL through selected(), and click focus
 * gives it the highlight that marks it.
 */
#include "editor/gui/settings/lottie_files_result_item.hpp"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kelvane::gui {

namespace {

QLabel* icon_label(const QString& icon, const QString& tooltip, QWidget* parent)
{
    auto label = new QLabel(parent);
    label->setPixmap(QIcon::fromTheme(icon).pixmap(32, 32));
    label->setToolTip(tooltip);
    return label;
}

} // namespace

LottieFilesResultItem::LottieFilesResultItem(LottieFilesResult result, QWidget* parent)
    : QWidget(parent), result_(std::move(result))
{
    auto layout = new QVBoxLayout(this);

    auto name = new QLabel(result_.name, this);
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    // Ignored width keeps a long name from widening its grid column; it wraps instead.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont bold = name->font();
    bold.setWeight(QFont::Bold);
    name->setFont(bold);
    layout->addWidget(name);

    auto author = new QLabel(tr("by %1").arg(result_.author), this);
    author->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    author->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = author->font();
    // A 10 point font becomes 6 point.
    small.setPointSizeF(small.pointSizeF() * 0.6);
    author->setFont(small);
    layout->addWidget(author);

    // The layout owns the spacer; the pointer is kept to resize it and to find where to paint.
    image_space = new QSpacerItem(image_size.width(), image_size.height(), QSizePolicy::Minimum,
                                  QSizePolicy::Minimum);
    layout->addItem(image_space);

    auto counts = new QHBoxLayout();
    counts->addWidget(icon_label(QStringLiteral("emblem-favorite-symbolic"), tr("Likes"), this));
    counts->addWidget(new QLabel(QString::number(result_.likes), this));
    counts->addItem(new QSpacerItem(1, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    counts->addWidget(icon_label(QStringLiteral("comment-symbolic"), tr("Comments"), this));
    counts->addWidget(new QLabel(QString::number(result_.comments), this));
    layout->addLayout(counts);

    auto view = new QPushButton(QIcon::fromTheme(QStringLiteral("internet-web-browser")),
                                tr("View on LottieFiles..."), this);
    connect(view, &QPushButton::clicked, this, [this] {
        // from_json() leaves a rejected address invalid, and the button then does nothing.
        if ( result_.url.isValid() )
            QDesktopServices::openUrl(result_.url);
    });
    layout->addWidget(view);

    image_ = QIcon::fromTheme(QStringLiteral("application-x-partial-download"))
                 .pixmap(image_size)
                 .toImage();
    // Without this a click would not give the item focus, and paintEvent() would not draw the
    // highlight.
    setFocusPolicy(Qt::ClickFocus);
}

void LottieFilesResultItem::set_image_size(const QSize& size)
{
    image_size = size;
    // changeSize() alone moves nothing: the layout takes up the new size only after it is
    // invalidated.
    image_space->changeSize(size.width(), size.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout()->invalidate();
}

void LottieFilesResultItem::set_image(const QImage& image)
{
    image_ = image;
    update();
}

void LottieFilesResultItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if ( hasFocus() )
        painter.fillRect(rect(), palette().brush(QPalette::Highlight));
    // The image is stretched to the spacer's rectangle, whatever its own proportions. The
    // highlight has to be filled before this, or it would cover the preview.
    painter.drawImage(image_space->geometry(), image_);
}

void LottieFilesResultItem::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    Q_EMIT selected(result_.name, result_.lottie_url);
}

} // namespace kelvane::gui
