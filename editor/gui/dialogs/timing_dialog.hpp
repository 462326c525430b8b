#pragma once

#include <memory>

#include <QDialog>

class QAbstractButton;

namespace kelvane::model {
class Composition;
} // namespace kelvane::model

namespace kelvane::gui {

/// Changes a composition's frame rate and duration, keeping, trimming or scaling its timing.
class TimingDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TimingDialog(model::Composition* comp, QWidget* parent = nullptr);
    ~TimingDialog() override;

public Q_SLOTS:
    void changed_fps(double fps);
    void changed_frames(int frames);
    void changed_seconds(double seconds);
    void btn_clicked(QAbstractButton* button);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
