#pragma once

#include <memory>

#include <QDialog>
#include <QDir>

#include "editor/gui/font/emoji/emoji_set.hpp"

namespace kelvane::emoji {

/**
 * A modal picker of the built-in emoji table, group by group, drawn as text in an emoji font
 * or as images of an installed set; a click picks an emoji and accepts the dialog. The grid
 * fills one subgroup per 20 ms tick so that the dialog takes input at once.
 */
class EmojiDialog : public QDialog
{
    Q_OBJECT

public:
    enum class DisplayMode
    {
        Text = 0,
        Image = 1,
    };

    explicit EmojiDialog(QWidget* parent = nullptr);
    ~EmojiDialog() override;

    void load_emoji(DisplayMode mode);
    void from_emoji_set(const EmojiSet& set, int size);

    QString current_unicode() const;
    QString current_slug() const;

    QFont emoji_font() const;
    void set_emoji_font(const QFont& font);
    QDir image_path() const;
    void set_image_path(const QDir& path);
    QString image_suffix() const;
    void set_image_suffix(const QString& suffix);
    EmojiSetSlugFormat image_slug_format() const;
    void set_image_slug_format(const EmojiSetSlugFormat& format);

Q_SIGNALS:
    /// A pick, as it happens: the text and the slug of the emoji, just before the dialog accepts.
    void selected_unicode(const QString& emoji);
    void selected_slug(const QString& emoji);

protected:
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::emoji
