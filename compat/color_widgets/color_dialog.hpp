#pragma once

#include <QColor>
#include <QDialog>

#include <memory>

namespace color_widgets {

// A dialog to choose one colour: a wheel, component sliders, a text field and a screen picker.
class ColorDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged DESIGNABLE true)
    Q_PROPERTY(bool alphaEnabled READ alphaEnabled WRITE setAlphaEnabled DESIGNABLE true)

public:
    explicit ColorDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~ColorDialog() override;

    QColor color() const;
    bool alphaEnabled() const;

    QSize sizeHint() const override;

public Q_SLOTS:
    // Starts from this colour: it becomes the one shown and the one to compare with.
    void setColor(const QColor& color);
    void setAlphaEnabled(bool enabled);
    // Waits for the next mouse click and takes the colour of the screen under it.
    void pickScreenColor();

Q_SIGNALS:
    // The colour shown changed, by code or while the user edits it.
    void colorChanged(const QColor& color);
    // The user accepted the dialog with this colour.
    void colorSelected(const QColor& color);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
