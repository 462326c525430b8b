/*
 * Takes a snapshot of the clipboard when the window is built and another on each click of Reload,
 * without following changes in between.
 */
#include "editor/gui/dialogs/clipboard_inspector.hpp"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace kelvane::gui {

namespace {

bool shown_as_text(const QString& mime_type)
{
    return mime_type.contains("json") || mime_type.contains("text") || mime_type.contains("xml");
}

} // namespace

ClipboardInspector::ClipboardInspector(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    auto* reload = new QPushButton(QStringLiteral("Reload"), this);
    layout->addWidget(reload);
    resize(1024, 1024);

    load(tabs);
    connect(reload, &QPushButton::clicked, this, [this, tabs] {
        // Deleting a page also removes its tab, so index 0 is the next page until the count
        // reaches zero. Without this the old tabs would stay, because load only appends.
        while ( tabs->count() )
            delete tabs->widget(0);
        load(tabs);
    });
}

void ClipboardInspector::load(QTabWidget* tabs)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if ( !data )
        return;

    for ( const QString& format : data->formats() )
    {
        QByteArray bytes = data->data(format);
        auto* page = new QPlainTextEdit(this);
        page->appendPlainText(QString::fromUtf8(bytes));
        // Decoding as UTF-8 loses bytes that are not valid text, so other formats also show their
        // exact bytes in hex: the bytes FF 00 appear as ff00.
        if ( !shown_as_text(format) )
        {
            page->appendPlainText(QStringLiteral("\n\n\n"));
            page->appendPlainText(QString::fromLatin1(bytes.toHex()));
        }
        page->moveCursor(QTextCursor::Start);
        tabs->addTab(page, format);
    }
}

} // namespace kelvane::gui
