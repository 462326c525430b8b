#pragma once

#include <QPointer>

#include "editor/gui/widgets/clickable_tab_bar.hpp"

namespace kelvane::model {
class Composition;
class Document;
} // namespace kelvane::model

namespace kelvane::gui {

/**
 * One tab per composition of a document, in the order of its composition list: choosing a
 * tab reports the composition, and tabs rename, duplicate and delete their compositions.
 * Hides itself while there are fewer than two tabs.
 */
class CompositionTabBar : public ClickableTabBar
{
    Q_OBJECT

public:
    explicit CompositionTabBar(QWidget* parent = nullptr);
    ~CompositionTabBar() override;

    void set_document(model::Document* document);
    void set_current_composition(model::Composition* composition);

signals:
    void switch_composition(kelvane::model::Composition* composition, int index);

public slots:
    void setup_composition(kelvane::model::Composition* composition, int index);
    void on_precomp_removed(int index);

private slots:
    void fw_switch(int index);
    void on_close(int index);
    void on_menu(int index);

private:
    model::Composition* composition_at(int index) const;
    void apply_color(model::Composition* composition);
    void duplicate(model::Composition* composition);
    void rename(model::Composition* composition);

    QPointer<model::Document> document;
};

} // namespace kelvane::gui
