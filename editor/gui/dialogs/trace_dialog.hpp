#pragma once

#include <memory>

#include <QDialog>

namespace kelvane::model {
class DocumentNode;
class Group;
class Image;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * Traces the bitmap of an image node into vector shapes, from a preset or a hand-tuned
 * mode, with a split preview; OK adds the result to the document as one undoable step.
 */
class TraceDialog : public QDialog
{
    Q_OBJECT

public:
    TraceDialog(model::Image* image, QWidget* parent = nullptr);
    ~TraceDialog() override;

    /// The group that OK added to the document; null before OK or after Cancel.
    model::Group* created() const;

public Q_SLOTS:
    void update_preview();
    void apply();
    void change_mode(int mode);
    void add_color();
    void remove_color();
    void auto_colors();
    void zoom_preview(double percent);
    void show_help();
    void preview_slide(int percent);
    void reset_settings();
    void color_options();
    void toggle_advanced(bool advanced);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
