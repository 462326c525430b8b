#pragma once

#include <QObject>

namespace kelvane::app::widgets {

/// On a dialog, swallows the Return and Enter presses that reach the dialog itself, so that
/// typing them in a field never triggers the default button.
class NoCloseOnEnter : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kelvane::app::widgets
