#pragma once

#include <memory>

#include <QDialog>

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::gui {

/// Changes a composition's pixel size, optionally scaling its artwork along, in one undo step.
class ResizeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ResizeDialog(QWidget* parent = nullptr);
    ~ResizeDialog() override;

    /// Runs the dialog for comp and applies the new size when it is accepted.
    void resize_composition(model::Composition* comp);

public Q_SLOTS:
    void width_changed(int width);
    void height_changed(int height);
    void lock_changed(bool checked);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
