#pragma once

#include <QDialog>

class QTabWidget;

namespace kelvane::gui {

/// A debugging window with one tab per MIME type of the system clipboard.
class ClipboardInspector : public QDialog
{
    Q_OBJECT

public:
    explicit ClipboardInspector(QWidget* parent = nullptr);

    /// Adds one tab per MIME type of the clipboard's current contents.
    void load(QTabWidget* tabs);
};

} // namespace kelvane::gui
