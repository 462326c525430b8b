#pragma once

#include <memory>
#include <vector>

#include <QDialog>
#include <QImage>
#include <QRgb>

namespace kelvane::gui {

/// Chooses and runs the colour-reduction algorithm with which bitmaps get their palettes.
class ColorQuantizationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ColorQuantizationDialog(QWidget* parent = nullptr);
    ~ColorQuantizationDialog() override;

    /// Binds the controls to their stored settings; the owner calls it once.
    void init_settings();
    /// At most count colours of image, found by the chosen algorithm.
    std::vector<QRgb> quantize(const QImage& image, int count) const;
    void save_settings();
    void reset_settings();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::gui
