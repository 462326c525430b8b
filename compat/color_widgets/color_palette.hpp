#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <memory>
#include <utility>

namespace color_widgets {

// A named list of colours, each with a name of its own, read from and written to GIMP palette
// files (".gpl"). Copying a palette copies its contents, not its connections.
class ColorPalette : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(int count READ count NOTIFY colorsChanged)
    Q_PROPERTY(QString comment READ comment WRITE setComment)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    using ColorList = QList<std::pair<QColor, QString>>;

    explicit ColorPalette(QObject* parent = nullptr);
    ColorPalette(const ColorList& colors, const QString& name = {}, int columns = 0);
    ColorPalette(const ColorPalette& other);
    ColorPalette& operator=(const ColorPalette& other);
    ~ColorPalette() override;

    // Reads a palette file; an unreadable or malformed file gives an empty palette and false.
    bool load(const QString& file_name);
    // Writes the palette; untouched entries keep the exact lines they were read from.
    bool save(const QString& file_name);
    // Writes to fileName().
    bool save();
    static ColorPalette fromFile(const QString& file_name);
    // Why the last load or save failed.
    QString errorString() const;

    QString name() const;
    int columns() const;
    QString comment() const;
    QString fileName() const;
    bool dirty() const;

    int count() const;
    QColor colorAt(int index) const;
    QString nameAt(int index) const;
    ColorList colors() const;
    QList<QColor> onlyColors() const;

    // A picture of the colours, one cell each, in rows of columns() (or as fits).
    QPixmap preview(const QSize& size, const QColor& background = Qt::transparent) const;

public Q_SLOTS:
    void setName(const QString& name);
    void setColumns(int columns);
    void setComment(const QString& comment);
    void setFileName(const QString& name);
    void setDirty(bool dirty);

    void setColors(const ColorList& colors);
    void appendColor(const QColor& color, const QString& name = {});
    // Inserts before index (appends when index is past the end).
    void insertColor(int index, const QColor& color, const QString& name = {});
    void eraseColor(int index);
    void setColorAt(int index, const QColor& color);
    void setColorAt(int index, const QColor& color, const QString& name);
    void setNameAt(int index, const QString& name);

Q_SIGNALS:
    void nameChanged(const QString& name);
    void columnsChanged(int columns);
    void fileNameChanged(const QString& name);
    void dirtyChanged(bool dirty);
    // The whole list was replaced.
    void colorsChanged();
    void colorAdded(int index);
    void colorRemoved(int index);
    void colorChanged(int index);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace color_widgets
