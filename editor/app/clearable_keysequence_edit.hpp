#pragma once

#include <memory>

#include <QKeySequence>
#include <QWidget>

namespace kelvane::app::settings {

/// A key sequence editor with buttons to go back to the default and to clear the sequence.
class ClearableKeysequenceEdit : public QWidget
{
    Q_OBJECT

public:
    explicit ClearableKeysequenceEdit(QWidget* parent = nullptr);
    ~ClearableKeysequenceEdit() override;

    void set_key_sequence(const QKeySequence& sequence);
    /// What "Use Default" shows; the shown sequence stays as it is.
    void set_default_key_sequence(const QKeySequence& sequence);
    QKeySequence key_sequence() const;

public Q_SLOTS:
    void use_default();
    void use_nothing();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace kelvane::app::settings
