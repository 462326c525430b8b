#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <memory>

namespace color_widgets {

// An editable list of colours: a swatch per colour that opens the colour dialog, a button to
// remove each, and one to append a colour.
class ColorListWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY colorsChanged)

public:
    explicit ColorListWidget(QWidget* parent = nullptr);
    ~ColorListWidget() override;

    QList<QColor> colors() const;

public Q_SLOTS:
    void setColors(const QList<QColor>& colors);
    // Appends a colour: a copy of the last one, black when the list is empty.
    void append();

Q_SIGNALS:
    // The list changed, by code or by the user.
    void colorsChanged(const QList<QColor>& colors);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
