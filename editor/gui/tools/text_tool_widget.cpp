/*
 * Builds the font controls of the text tool and keeps one QFont in step with them. The user's
 * edits go from a control into font through a change_ method, then announce_saved stores the
 * settings and emits font_changed. Fonts coming from code or from the dialog take the opposite
 * path, through Private::set_font, which writes the controls from the font. The control signals
 * used here fire on user input alone, so that path does not loop back into the first. on_setup_ui
 * has to run before the other hooks, which use the widgets it creates.
 */
#include "editor/gui/tools/text_tool_widget.hpp"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QAbstractItemView>

#include "editor/app/settings/settings.hpp"
#include "editor/gui/font/font_delegate.hpp"
#include "editor/gui/font/font_model.hpp"
#include "editor/gui/font/font_style_dialog.hpp"
#include "editor/gui/tools/shape_tool_widget_p.hpp"

namespace kelvane::gui {

namespace {

const QString group = QStringLiteral("tools");

} // namespace

// Holds the state behind the panel. The model and delegate are members because the combo box
// refers to them without owning them.
class TextToolWidget::Private : public ShapeToolWidget::Private
{
public:
    QComboBox* combo_family = nullptr;
    QLabel* label_style = nullptr;
    QComboBox* combo_style = nullptr;
    QLabel* label_size = nullptr;
    QDoubleSpinBox* spin_size = nullptr;
    QPushButton* button_advanced = nullptr;
    font::FontStyleDialog* dialog = nullptr;
    QFont font;
    font::FontModel model;
    font::FontDelegate delegate;
    QGroupBox* group_font = nullptr;
    /// Set once the panel is built: the base class sets up and loads the controls while
    /// the panel is not yet a TextToolWidget.
    TextToolWidget* panel = nullptr;

    void on_setup_ui(ShapeToolWidget* parent, QVBoxLayout* layout) override
    {
        model.set_font_filters(font::FontModel::ScalableFonts);

        group_font = new QGroupBox(parent);
        // Position 0 puts the font group above whatever the layout already holds.
        layout->insertWidget(0, group_font);
        auto outer = new QVBoxLayout(group_font);
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);
        auto grid = new QGridLayout();
        outer->addLayout(grid);

        combo_family = new QComboBox(parent);
        combo_family->setObjectName("combo_family");
        combo_family->setItemDelegate(&delegate);
        combo_family->setModel(&model);
        // Text typed into the box is not added to the model as a new row.
        combo_family->setInsertPolicy(QComboBox::NoInsert);
        combo_family->setEditable(true);
        // The popup gets the width its entries ask for, since the box itself may shrink to about
        // five characters.
        combo_family->view()->setMinimumWidth(combo_family->view()->sizeHintForColumn(0));
        combo_family->setMinimumContentsLength(5);
        grid->addWidget(combo_family, 0, 0, 1, 2);
        QObject::connect(combo_family, &QComboBox::textActivated, parent,
                         [this](const QString& family) { change_family(family); });

        label_style = new QLabel(parent);
        combo_style = new QComboBox(parent);
        combo_style->setObjectName("combo_style");
        grid->addWidget(label_style, 1, 0);
        grid->addWidget(combo_style, 1, 1);
        QObject::connect(combo_style, &QComboBox::activated, parent, [this] { change_style(); });

        label_size = new QLabel(parent);
        spin_size = new QDoubleSpinBox(parent);
        spin_size->setObjectName("spin_size");
        spin_size->setMinimum(1);
        spin_size->setMaximum(2147483647);
        spin_size->setSingleStep(0.1);
        grid->addWidget(label_size, 2, 0);
        grid->addWidget(spin_size, 2, 1);
        QObject::connect(spin_size, &QDoubleSpinBox::editingFinished, parent,
                         [this] { change_size(); });

        button_advanced = new QPushButton(parent);
        button_advanced->setObjectName("button_advanced");
        button_advanced->setIcon(QIcon::fromTheme("dialog-text-and-font"));
        grid->addWidget(button_advanced, 3, 0, 1, 2);
        QObject::connect(button_advanced, &QPushButton::clicked, parent, [this] { advanced(); });

        dialog = new font::FontStyleDialog(parent);
        // Needs both combo boxes and the spin box to exist, as set_font fills them. It also gives
        // on_load_settings a font to take its defaults from.
        set_font(QFont(QStringLiteral("sans"), 36));
        on_retranslate();
    }

    void on_retranslate() override
    {
        label_style->setText(QStringLiteral("Style"));
        label_size->setText(QStringLiteral("Size"));
        button_advanced->setText(QStringLiteral("Advanced..."));
        group_font->setTitle(QStringLiteral("Font"));
    }

    void on_load_settings() override
    {
        QFontInfo info(font);
        model.set_favourites(
            app::settings::define(group, "favourite_font_families", QStringList()));

        combo_family->setCurrentText(app::settings::define(group, "text_family", info.family()));
        combo_family->setEditText(combo_family->currentText());
        font.setFamily(combo_family->currentText());

        combo_style->setCurrentText(app::settings::define(group, "text_style", info.styleName()));
        font.setStyleName(combo_style->currentText());

        spin_size->setValue(app::settings::define(group, "text_size", double(info.pointSizeF())));
        // Read back from the spin box, which limits the value to its range: a stored 0.5 becomes 1
        // in both.
        font.setPointSizeF(spin_size->value());
    }

    void on_save_settings() override
    {
        app::settings::set(group, "text_family", combo_family->currentText());
        app::settings::set(group, "text_style", combo_style->currentText());
        app::settings::set(group, "text_size", spin_size->value());
    }

    /// Shows a font in the controls; saves and announces nothing.
    void set_font(const QFont& f)
    {
        // QFontInfo describes the font the system really uses, so a request for the generic sans
        // is stored under the family it resolves to. The size is taken from the request instead.
        QFontInfo info(f);
        font.setFamily(info.family());
        font.setStyleName(info.styleName());
        // Runs after the style name is set, because fill_styles resolves the current style from
        // font.
        fill_styles(info.family());

        QModelIndex row = model.index_for_font(info.family());
        combo_family->setCurrentIndex(row.isValid() ? row.row() : -1);
        // An index of -1 leaves the edit field blank, so the family name is written afterwards and
        // shows even when the model has no row for it.
        combo_family->setEditText(info.family());

        font.setPointSizeF(f.pointSizeF());
        spin_size->setValue(f.pointSizeF());
    }

    /// Refills the styles of a family and selects the one the system resolves for the font.
    void fill_styles(const QString& family)
    {
        combo_style->clear();
        combo_style->addItems(QFontDatabase::styles(family));
        font.setFamily(family);
        combo_style->setCurrentText(QFontInfo(font).styleName());
    }

    void change_family(const QString& family)
    {
        fill_styles(family);
        announce_saved();
    }

    void change_style()
    {
        font.setStyleName(combo_style->currentText());
        announce_saved();
    }

    void change_size()
    {
        font.setPointSizeF(spin_size->value());
        announce_saved();
    }

    // Common end of the three change_ methods. Settings are written before the signal, so a
    // listener that reads them finds the new values.
    void announce_saved()
    {
        // Loading the settings while the panel is built announces nothing: nobody listens yet.
        if ( !panel )
            return;
        panel->save_settings();
        emit panel->font_changed(font);
    }

    // Runs the font dialog modally, seeded with the current font and the stored favourites.
    // Accepting reports a valid custom font first, then shows the selected font and emits
    // font_changed; cancelling leaves the font as it was.
    void advanced()
    {
        dialog->set_favourites(app::settings::get<QStringList>(group, "favourite_font_families"));
        dialog->set_font(font);
        const bool accepted = dialog->exec() == QDialog::Accepted;

        // Favourites edited in the dialog count even when it was cancelled.
        const QStringList favourites = dialog->favourites();
        app::settings::set(group, "favourite_font_families", favourites);
        model.set_favourites(favourites);

        if ( !accepted )
            return;
        model::CustomFont custom = dialog->custom_font();
        if ( custom.is_valid() )
            emit panel->custom_font_selected(custom.database_index());
        set_font(dialog->selected_font());
        emit panel->font_changed(font);
    }
};

TextToolWidget::TextToolWidget(QWidget* parent)
    : ShapeToolWidget(std::make_unique<Private>(), parent)
{
    dd()->panel = this;
}

TextToolWidget::Private* TextToolWidget::dd() const
{
    // The cast holds because the constructor hands the base a Private of this class.
    return static_cast<Private*>(d.get());
}

QFont TextToolWidget::font() const
{
    return dd()->font;
}

void TextToolWidget::set_font(const QFont& font)
{
    dd()->set_font(font);
    // Listeners get the stored font, with family and style resolved, which can differ from the
    // argument.
    emit font_changed(dd()->font);
}

void TextToolWidget::set_preview_text(const QString& text)
{
    dd()->dialog->set_preview_text(text);
}

void TextToolWidget::set_document(model::Document* document)
{
    dd()->model.set_document(document);
}

} // namespace kelvane::gui
