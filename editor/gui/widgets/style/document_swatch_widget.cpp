#include "editor/gui/widgets/style/document_swatch_widget.hpp"
#include "ui_document_swatch_widget.h"

#include <map>

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>

#include "compat/color_widgets/color_dialog.hpp"
#include "compat/color_widgets/color_palette_model.hpp"
#include "editor/core/command/object_list_commands.hpp"
#include "editor/core/command/undo_macro_guard.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/styles/styler.hpp"
#include "editor/core/model/visitor.hpp"

namespace kelvane::gui {

namespace {

QString color_key(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

using ColorMap = std::map<QString, model::NamedColor*>;

// Named colours without keyframes under their colour key, the later of two equal keys winning.
ColorMap plain_named_colors(model::Document* document)
{
    ColorMap colors;
    for ( model::NamedColor* named : document->assets()->colors()->values )
        if ( !named->color.animated() )
            colors[color_key(named->color.get())] = named;
    return colors;
}

// The stylers colour matching may change: plain colour, no brush, not locked.
model::Styler* matchable_styler(model::DocumentNode* node)
{
    auto styler = qobject_cast<model::Styler*>(node);
    if ( !styler || styler->use.get() || styler->color.animated() ||
         styler->docnode_locked_recursive() )
        return nullptr;
    return styler;
}

} // namespace

class DocumentSwatchWidget::Private
{
public:
    class ApplyColorVisitor : public model::Visitor
    {
    public:
        explicit ApplyColorVisitor(ColorMap colors) : colors(std::move(colors)) {}

        void on_visit(model::Document* document, model::Composition*) override
        {
            macro = std::make_unique<command::UndoMacroGuard>(
                DocumentSwatchWidget::tr("Link Shapes to Swatch"), document);
        }

        void on_visit(model::DocumentNode* node) override
        {
            if ( auto styler = matchable_styler(node) )
            {
                auto found = colors.find(color_key(styler->color.get()));
                if ( found != colors.end() )
                    styler->use.set_undoable(QVariant::fromValue(found->second));
            }
        }

        std::unique_ptr<command::UndoMacroGuard> macro;
        ColorMap colors;
    };

    class FetchColorVisitor : public model::Visitor
    {
    public:
        void on_visit(model::Document* document, model::Composition*) override
        {
            macro = std::make_unique<command::UndoMacroGuard>(
                DocumentSwatchWidget::tr("Gather Document Swatch"), document);
            assets = document->assets();
            colors = plain_named_colors(document);
        }

        void on_visit(model::DocumentNode* node) override
        {
            auto styler = matchable_styler(node);
            if ( !styler )
                return;
            QString key = color_key(styler->color.get());
            auto found = colors.find(key);
            model::NamedColor* named = found != colors.end() ? found->second : nullptr;
            if ( !named )
            {
                named = assets->add_color(styler->color.get());
                colors[key] = named;
            }
            styler->use.set_undoable(QVariant::fromValue(named));
        }

        std::unique_ptr<command::UndoMacroGuard> macro;
        ColorMap colors;
        model::Assets* assets = nullptr;
    };

    Ui_DocumentSwatchWidget ui;
    QPointer<model::Document> document;
    bool updating = false;
    color_widgets::ColorPaletteModel* palette_model = nullptr;
    QPersistentModelIndex palette_index;

    color_widgets::ColorPalette& palette() { return ui.swatch->palette(); }
    model::NamedColorList* colors() const { return document->assets()->colors(); }

    model::NamedColor* color_at(int index) const
    {
        if ( !document || index < 0 || index >= colors()->values.size() )
            return nullptr;
        return colors()->values[index];
    }

    // Sets `updating` for a scope; a nested scope leaves it as it found it.
    struct Updating
    {
        bool& flag;
        bool was;
        explicit Updating(bool& flag) : flag(flag), was(flag) { flag = true; }
        ~Updating() { flag = was; }
    };

    void link_matching(ColorMap colors_to_link)
    {
        ApplyColorVisitor visitor(std::move(colors_to_link));
        visitor.visit(document, nullptr, false);
    }

    void rename(QWidget* parent, model::NamedColor* color);
    void edit_color(QWidget* parent, model::NamedColor* color);
    void duplicate(model::NamedColor* color, int index);
};

void DocumentSwatchWidget::Private::rename(QWidget* parent, model::NamedColor* color)
{
    QPointer<model::NamedColor> guard(color);
    bool ok = false;
    QString name = QInputDialog::getText(parent, DocumentSwatchWidget::tr("Rename Swatch Color"),
                                         DocumentSwatchWidget::tr("Name"), QLineEdit::Normal,
                                         color->type_name_human(), &ok);
    if ( ok && guard )
        guard->name.set_undoable(name);
}

void DocumentSwatchWidget::Private::edit_color(QWidget* parent, model::NamedColor* color)
{
    QPointer<model::NamedColor> guard(color);
    QColor before = color->color.get();
    color_widgets::ColorDialog dialog(parent);
    dialog.setColor(before);
    // Linked shapes preview the colour while the dialog is open; only the result is undoable.
    QObject::connect(&dialog, &color_widgets::ColorDialog::colorChanged, parent,
                     [guard](const QColor& c) {
                         if ( guard )
                             guard->color.set(c);
                     });
    int result = dialog.exec();
    if ( !guard )
        return;
    guard->color.set(before);
    if ( result == QDialog::Accepted )
        guard->color.set_undoable(dialog.color());
}

void DocumentSwatchWidget::Private::duplicate(model::NamedColor* color, int index)
{
    std::unique_ptr<model::NamedColor> clone = color->clone_covariant();
    color->push_command(
        new command::AddObject<model::NamedColor>(&colors()->values, std::move(clone), index + 1));
}

DocumentSwatchWidget::DocumentSwatchWidget(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    // Queued receivers and signal spies carry the brush style through a variant.
    qRegisterMetaType<model::BrushStyle*>();
    d->ui.setupUi(this);
    d->ui.swatch->setColorSize(QSize(32, 32));
    d->ui.swatch->setShowClearColor(true);

    connect(d->ui.toolButton, &QToolButton::clicked, this, &DocumentSwatchWidget::swatch_add);
    connect(d->ui.swatch, &color_widgets::Swatch::clicked, this,
            &DocumentSwatchWidget::swatch_link);
    connect(d->ui.swatch, &color_widgets::Swatch::rightClicked, this,
            [this](int index) { swatch_menu(index); });
    color_widgets::ColorPalette* palette = &d->palette();
    connect(palette, &color_widgets::ColorPalette::colorAdded, this,
            &DocumentSwatchWidget::swatch_palette_color_added);
    connect(palette, &color_widgets::ColorPalette::colorRemoved, this,
            &DocumentSwatchWidget::swatch_palette_color_removed);
    connect(palette, &color_widgets::ColorPalette::colorChanged, this,
            &DocumentSwatchWidget::swatch_palette_color_changed);
    connect(d->ui.action_generate, &QAction::triggered, this, &DocumentSwatchWidget::generate);
    connect(d->ui.action_open, &QAction::triggered, this, &DocumentSwatchWidget::open);
    connect(d->ui.action_save, &QAction::triggered, this, &DocumentSwatchWidget::save);

    auto menu = new QMenu(this);
    menu->addAction(d->ui.action_generate);
    menu->addAction(d->ui.action_open);
    menu->addAction(d->ui.action_save);
    d->ui.button_extra->setMenu(menu);
}

DocumentSwatchWidget::~DocumentSwatchWidget() = default;

void DocumentSwatchWidget::set_document(model::Document* document)
{
    if ( d->document )
        disconnect(d->colors(), nullptr, this, nullptr);

    d->document = document;
    if ( !document )
        return;

    {
        Private::Updating updating(d->updating);
        d->palette().setColors({});
        for ( model::NamedColor* named : d->colors()->values )
            d->palette().appendColor(named->color.get(), named->name.get());
        d->palette().setName(QString());
    }

    model::NamedColorList* colors = d->colors();
    connect(colors, &model::NamedColorList::color_added, this,
            &DocumentSwatchWidget::swatch_doc_color_added);
    connect(colors, &model::NamedColorList::color_removed, this,
            [this](int position) { swatch_doc_color_removed(position); });
    connect(colors, &model::NamedColorList::color_changed, this,
            &DocumentSwatchWidget::swatch_doc_color_changed);
}

void DocumentSwatchWidget::set_palette_model(color_widgets::ColorPaletteModel* model)
{
    d->palette_model = model;
}

model::NamedColor* DocumentSwatchWidget::current_color() const
{
    return d->color_at(d->ui.swatch->selected());
}

void DocumentSwatchWidget::add_new_color(const QColor& color)
{
    d->palette().appendColor(color, QString());
    if ( !d->document )
        return;
    int count = d->palette().count();
    emit current_color_def(count > 0 ? d->color_at(count - 1) : nullptr);
}

void DocumentSwatchWidget::swatch_link(int index, Qt::KeyboardModifiers modifiers)
{
    if ( !d->document )
        return;
    model::BrushStyle* style = index == -1 ? nullptr : d->color_at(index);
    if ( modifiers & Qt::ShiftModifier )
        emit secondary_color_def(style);
    else
        emit current_color_def(style);
}

void DocumentSwatchWidget::swatch_add()
{
    emit needs_new_color();
}

void DocumentSwatchWidget::swatch_palette_color_added(int index)
{
    if ( !d->document || d->updating )
        return;
    Private::Updating updating(d->updating);
    // Inserted at the cell's own index, so cell i stays named colour i.
    auto color = std::make_unique<model::NamedColor>(d->document);
    color->color.set(d->palette().colorAt(index));
    color->name.set(d->palette().nameAt(index));
    int position = std::min(std::max(index, 0), int(d->colors()->values.size()));
    d->document->push_command(new command::AddObject<model::NamedColor>(
        &d->colors()->values, std::move(color), position));
}

void DocumentSwatchWidget::swatch_palette_color_removed(int index)
{
    if ( !d->document || d->updating )
        return;
    Private::Updating updating(d->updating);
    if ( model::NamedColor* color = d->color_at(index) )
        d->document->assets()->push_command(
            new command::RemoveObject<model::NamedColor>(color, &d->colors()->values));
}

void DocumentSwatchWidget::swatch_palette_color_changed(int index)
{
    if ( !d->document || d->updating )
        return;
    Private::Updating updating(d->updating);
    model::NamedColor* color = d->color_at(index);
    if ( !color )
        return;
    command::UndoMacroGuard macro(tr("Modify Palette Color"), d->document);
    color->name.set_undoable(d->palette().nameAt(index));
    color->color.set_undoable(d->palette().colorAt(index));
}

void DocumentSwatchWidget::swatch_doc_color_added(int position, model::NamedColor* color)
{
    if ( d->updating )
        return;
    Private::Updating updating(d->updating);
    d->palette().insertColor(position, color->color.get(), color->name.get());
}

void DocumentSwatchWidget::swatch_doc_color_removed(int position)
{
    if ( d->updating )
        return;
    Private::Updating updating(d->updating);
    d->palette().eraseColor(position);
}

void DocumentSwatchWidget::swatch_doc_color_changed(int position, model::NamedColor* color)
{
    if ( d->updating )
        return;
    Private::Updating updating(d->updating);
    d->palette().setColorAt(position, color->color.get(), color->name.get());
}

void DocumentSwatchWidget::swatch_menu(int index)
{
    if ( !d->document )
        return;

    QMenu menu;
    if ( index == -1 )
    {
        menu.addSection(tr("Unlink Color"));
        menu.addAction(QIcon::fromTheme("format-fill-color"), tr("Unlink fill"), this,
                       [this] { emit current_color_def(nullptr); });
        menu.addAction(QIcon::fromTheme("format-stroke-color"), tr("Unlink stroke"), this,
                       [this] { emit secondary_color_def(nullptr); });
    }
    else
    {
        model::NamedColor* color = d->color_at(index);
        if ( !color )
            return;
        // The menu runs its own event loop: the colour may go away meanwhile.
        QPointer<model::NamedColor> guard(color);
        menu.addSection(color->object_name());
        menu.addAction(QIcon::fromTheme("edit-rename"), tr("Rename..."), this, [this, guard] {
            if ( guard )
                d->rename(this, guard);
        });
        menu.addAction(QIcon::fromTheme("color-management"), tr("Edit Color..."), this,
                       [this, guard] {
                           if ( guard )
                               d->edit_color(this, guard);
                       });
        menu.addSeparator();
        menu.addAction(QIcon::fromTheme("list-remove"), tr("Remove"), this, [this, guard] {
            int at = guard && d->document ? d->colors()->values.find_index(guard) : -1;
            if ( at != -1 )
                d->palette().eraseColor(at);
        });
        menu.addAction(QIcon::fromTheme("edit-duplicate"), tr("Duplicate"), this, [this, guard] {
            int at = guard && d->document ? d->colors()->values.find_index(guard) : -1;
            if ( at != -1 )
                d->duplicate(guard, at);
        });
        menu.addSeparator();
        menu.addAction(QIcon::fromTheme("format-fill-color"), tr("Set as fill"), this,
                       [this, guard] { emit current_color_def(guard); });
        menu.addAction(QIcon::fromTheme("format-stroke-color"), tr("Set as stroke"), this,
                       [this, guard] { emit secondary_color_def(guard); });
        if ( !color->color.animated() )
        {
            menu.addAction(QIcon::fromTheme("insert-link"), tr("Link shapes with matching colors"),
                           this, [this, guard] {
                               if ( guard && d->document && !guard->color.animated() )
                                   d->link_matching({{color_key(guard->color.get()), guard}});
                           });
        }
    }
    menu.exec(QCursor::pos());
}

void DocumentSwatchWidget::generate()
{
    if ( !d->document )
        return;
    Private::FetchColorVisitor visitor;
    visitor.visit(d->document, nullptr, false);
}

void DocumentSwatchWidget::open()
{
    if ( !d->document )
        return;
    if ( !d->palette_model || d->palette_model->count() == 0 )
    {
        QMessageBox::information(this, tr("Load from Palette"), tr("No palettes are installed"),
                                 QMessageBox::Ok);
        return;
    }

    QDialog dialog(this);
    dialog.setWindowTitle(tr("Swatch from Palette"));
    auto layout = new QVBoxLayout(&dialog);
    auto combo = new QComboBox(&dialog);
    combo->setModel(d->palette_model);
    layout->addWidget(combo);
    auto overwrite = new QCheckBox(tr("Overwrite on save"), &dialog);
    layout->addWidget(overwrite);
    auto link = new QCheckBox(tr("Link shapes with matching colors"), &dialog);
    layout->addWidget(link);
    auto remove = new QCheckBox(tr("Remove existing colors"), &dialog);
    remove->setChecked(true);
    layout->addWidget(remove);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    if ( dialog.exec() != QDialog::Accepted || !d->document )
        return;
    int row = combo->currentIndex();
    if ( row < 0 || row >= d->palette_model->count() )
        return;

    d->palette_index = overwrite->isChecked()
                           ? QPersistentModelIndex(d->palette_model->index(row, 0))
                           : QPersistentModelIndex();

    command::UndoMacroGuard macro(tr("Load Palette"), d->document);
    if ( remove->isChecked() )
    {
        auto& values = d->colors()->values;
        while ( values.size() > 0 )
            d->document->push_command(
                new command::RemoveObject<model::NamedColor>(values[values.size() - 1], &values));
    }
    for ( const auto& entry : d->palette_model->palette(row).colors() )
        d->document->assets()->add_color(entry.first, entry.second);
    if ( link->isChecked() )
        d->link_matching(plain_named_colors(d->document));
}

void DocumentSwatchWidget::save()
{
    if ( !d->palette_model )
        return;

    if ( d->palette().name().isEmpty() )
    {
        QString proposed = tr("Palette");
        if ( d->document )
        {
            for ( model::Composition* composition : d->document->assets()->compositions()->values )
            {
                if ( !composition->name.get().isEmpty() )
                {
                    proposed = composition->name.get();
                    break;
                }
            }
        }
        QString name = QInputDialog::getText(this, tr("Save Palette"), tr("Name"),
                                             QLineEdit::Normal, proposed);
        if ( name.isEmpty() )
            return;
        d->palette().setName(name);
    }

    if ( d->palette_index.isValid() )
    {
        d->palette_model->updatePalette(d->palette_index.row(), d->palette(), true);
    }
    else
    {
        d->palette_model->addPalette(d->palette(), true);
        d->palette_index =
            QPersistentModelIndex(d->palette_model->index(d->palette_model->count() - 1, 0));
    }
}

void DocumentSwatchWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if ( event->type() == QEvent::LanguageChange )
        d->ui.retranslateUi(this);
}

} // namespace kelvane::gui
