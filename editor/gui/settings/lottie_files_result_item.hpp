/*
 * Declares the widget for one search result, which keeps its own copy of the result and paints the
 * preview image in space held by a layout spacer.
 */
#pragma once

#include <QImage>
#include <QWidget>

#include "editor/gui/settings/lottie_files_result.hpp"

class QSpacerItem;

namespace kelvane::gui {

/// One search result: name, author, preview, likes and comments; a click selects it.
class LottieFilesResultItem : public QWidget
{
    Q_OBJECT

public:
    LottieFilesResultItem(LottieFilesResult result, QWidget* parent = nullptr);

    void set_image_size(const QSize& size);
    void set_image(const QImage& image);
    const LottieFilesResult& result() const { return result_; }
    const QImage& image() const { return image_; }

Q_SIGNALS:
    // Sent on each mouse press that reaches the item; lottie_url is invalid when the reply's
    // address was rejected.
    void selected(const QString& name, const QUrl& lottie_url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    LottieFilesResult result_;
    QImage image_;
    QSize image_size{200, 200};
    QSpacerItem* image_space = nullptr;
};

} // namespace kelvane::gui
