#pragma once

#include <memory>

#include <QDialog>
#include <QDir>

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::gui {

/// Renders a frame range of a composition to numbered image files in one folder.
class ExportImageSequenceDialog : public QDialog
{
    Q_OBJECT

public:
    ExportImageSequenceDialog(model::Composition* comp, QDir export_path,
                              QWidget* parent = nullptr);
    ~ExportImageSequenceDialog() override;

    QDir export_path() const;

    /// Digits of the frame numbers for a range ending at first or last: ceil(log10(max)).
    static int frame_number_width(int first, int last);

public Q_SLOTS:
    void pick_path();
    void render();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
