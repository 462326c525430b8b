#pragma once

#include <memory>

#include <QDialog>

namespace kelvane::emoji {

/**
 * Lists the emoji sets of "emoji/sets.json" with licence, previews and install status;
 * downloads and installs a set, opens its web site and picks an emoji of an installed set,
 * whose SVG file it hands out.
 */
class EmojiSetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EmojiSetDialog(QWidget* parent = nullptr);
    ~EmojiSetDialog() override;

    QString selected_svg() const;

public Q_SLOTS:
    void reload_sets();
    void download_selected();
    void set_selected(int row);
    void view_website();
    void add_emoji();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::emoji
