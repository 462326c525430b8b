/*
 * Collects the settings of a new document, or the wish to open an existing file, when the editor
 * starts. The widgets hold the state: a preset copies its size, rate and duration into the spin
 * boxes, and create later reads them back, on top of the selected template or of a blank document.
 * Durations are shown in frames or seconds but reach the model as frames. Preset rows are matched
 * to templates by position, so the table has to follow the order of the template list. Recent and
 * browsed files leave through signals, with the dialog rejected.
 */
#include "editor/gui/dialogs/startup_dialog.hpp"

#include <QEvent>
#include <QFileInfo>

#include "editor/app/settings/settings.hpp"
#include "editor/core/model/assets/asset_lists.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/composition.hpp"
#include "editor/core/model/shapes/layer.hpp"
#include "editor/gui/dialogs/document_templates.hpp"
#include "editor/gui/dialogs/retranslate_form.hpp"
#include "ui_startup_dialog.h"

namespace kelvane::gui {

namespace {

// The values are the positions of the entries in the unit combo box, since unit() returns its
// current index.
enum TimeUnit
{
    Frames = 0,
    Seconds = 1,
};

// Without a positive rate frames cannot be turned into seconds, so such a template shows frames
// whatever the unit; this also keeps template_duration from dividing by zero.
bool shows_frames(int unit, float fps)
{
    return unit == Frames || fps <= 0;
}

double template_duration(const settings::DocumentTemplate& templ, int unit)
{
    if ( shows_frames(unit, templ.fps()) )
        return templ.duration();
    return templ.duration() / templ.fps();
}

QString duration_text(const settings::DocumentTemplate& templ, int unit)
{
    float value = template_duration(templ, unit);
    // Six significant digits without trailing zeros: at 60 fps, 180 frames read as 3' and 100
    // frames as 1.66667' when seconds are shown.
    return QString::number(value, 'g', 6) + (shows_frames(unit, templ.fps()) ? "f" : "'");
}

QTableWidgetItem* aligned_item(const QString& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    return item;
}

} // namespace

class StartupDialog::Private
{
public:
    int unit() const { return ui.combo_time_units->currentIndex(); }

    // The suffix is more than decoration: update_time_units reads it to learn which unit the value
    // was in before the combo box changed.
    void set_unit_format()
    {
        if ( unit() == Frames )
        {
            ui.spin_duration->setSuffix(QStringLiteral("f"));
            ui.spin_duration->setDecimals(0);
        }
        else
        {
            ui.spin_duration->setSuffix(QStringLiteral("'"));
            ui.spin_duration->setDecimals(2);
        }
    }

    // The model counts in frames, so seconds are multiplied by the rate in the dialog: 3 seconds
    // at 60 fps give 180.
    float duration_frames() const
    {
        double value = ui.spin_duration->value();
        if ( unit() == Seconds )
            value *= ui.spin_fps->value();
        return float(value);
    }

    // Gives every composition of the document the size, rate and end frame of the dialog. The
    // layers found in it get the same end frame, so a template's layers end together with the new
    // duration.
    void apply_to_document(model::Document* document) const
    {
        float last_frame = duration_frames();
        for ( model::Composition* comp : document->assets()->compositions()->values )
        {
            comp->width.set(int(ui.spin_size->x()));
            comp->height.set(int(ui.spin_size->y()));
            comp->fps.set(float(ui.spin_fps->value()));
            comp->animation->last_frame.set(last_frame);

            std::vector<model::Layer*> layers;
            comp->docnode_find_impl<model::Layer>(QStringLiteral("Layer"), layers);
            for ( model::Layer* layer : layers )
                layer->animation->last_frame.set(last_frame);
        }
    }

    Ui::StartupDialog ui;
};

StartupDialog::StartupDialog(QWidget* parent) : QDialog(parent), d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    connect(d->ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(d->ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(d->ui.view_recent, &QAbstractItemView::clicked, this, &StartupDialog::click_recent);
    // Slots run in the order they were connected, so the dialog is already rejected when the
    // open_browse connection further down fires.
    connect(d->ui.button_open_browse, &QPushButton::clicked, this, &QDialog::reject);
    connect(d->ui.combo_time_units, &QComboBox::activated, this, &StartupDialog::update_time_units);
    connect(d->ui.check_show_at_startup, &QCheckBox::clicked, this,
            &StartupDialog::update_startup_enabled);
    connect(d->ui.view_presets, &QAbstractItemView::clicked, this, &StartupDialog::select_preset);
    connect(d->ui.view_presets, &QAbstractItemView::activated, this, &StartupDialog::select_preset);

    reload_presets();
    // A changed template list must refill the table, because row numbers are used as indexes into
    // that list.
    connect(&settings::DocumentTemplates::instance(), &settings::DocumentTemplates::loaded, this,
            &StartupDialog::reload_presets);
    connect(d->ui.button_open_browse, &QPushButton::clicked, this, &StartupDialog::open_browse);

    d->ui.spin_size->enable_ratio_lock();
    d->ui.spin_size->set_decimals(0);
    d->ui.spin_size->set_value(app::settings::get<int>("defaults", "width"),
                               app::settings::get<int>("defaults", "height"));
    d->ui.spin_fps->setValue(app::settings::get<float>("defaults", "fps"));
    // Decimals come before the value, as the spin box rounds a value to the decimals in force when
    // it is set.
    d->set_unit_format();
    d->ui.spin_duration->setValue(app::settings::get<float>("defaults", "duration"));

    for ( const QString& path : app::settings::get<QStringList>("open_save", "recent_files") )
    {
        QFileInfo file(path);
        if ( !file.exists() || !file.isReadable() )
            continue;
        auto* item = new QListWidgetItem(QIcon::fromTheme("document-open-recent"), file.fileName());
        // The entry shows the bare file name; the tool tip carries the full path, and click_recent
        // reads it from there.
        item->setToolTip(path);
        d->ui.view_recent->addItem(item);
    }

    auto* header = d->ui.view_presets->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for ( int column = 1; column < 5; column++ )
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);

    d->ui.check_show_at_startup->setChecked(app::settings::get<bool>("ui", "startup_dialog"));
}

StartupDialog::~StartupDialog() = default;

// Rebuilds the table so that row n describes templates[n]. The table owns the items: clearContents
// deletes the old ones and setItem takes over the new ones.
void StartupDialog::reload_presets()
{
    const auto& templates = settings::DocumentTemplates::instance().templates();
    auto* table = d->ui.view_presets;
    table->clearContents();
    table->setRowCount(int(templates.size()));
    for ( int row = 0; row < int(templates.size()); row++ )
    {
        const auto& templ = templates[row];
        QSize size = templ.size();
        table->setItem(
            row, 0,
            new QTableWidgetItem(QIcon::fromTheme("document-new-from-template"), templ.name()));
        table->setItem(row, 1,
                       aligned_item(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                                    Qt::AlignCenter));
        table->setItem(row, 2,
                       aligned_item(tr("%1 fps").arg(double(templ.fps()), 0, 'g', -1),
                                    Qt::AlignRight | Qt::AlignVCenter));
        table->setItem(row, 3, aligned_item(templ.aspect_ratio(), Qt::AlignCenter));
        table->setItem(
            row, 4,
            aligned_item(duration_text(templ, d->unit()), Qt::AlignRight | Qt::AlignVCenter));
    }
}

void StartupDialog::select_preset(const QModelIndex& index)
{
    const auto& templates = settings::DocumentTemplates::instance().templates();
    // An invalid index has row -1, and a row past the end has no template; both leave the spin
    // boxes as they are.
    if ( index.row() < 0 || index.row() >= int(templates.size()) )
        return;
    const auto& templ = templates[index.row()];
    d->ui.spin_size->set_value(QSizeF(templ.size()));
    d->ui.spin_fps->setValue(templ.fps());
    d->ui.spin_duration->setValue(template_duration(templ, d->unit()));
}

void StartupDialog::update_time_units()
{
    // A pick of the unit already shown leaves the value alone, and the value converts before
    // the spin box rounds it to the new unit's decimals (2.5 seconds stay 150 frames at 60).
    bool was_frames = d->ui.spin_duration->suffix() == QLatin1String("f");
    bool now_frames = d->unit() == Frames;
    double value = d->ui.spin_duration->value();
    d->set_unit_format();
    if ( was_frames != now_frames )
    {
        double fps = float(d->ui.spin_fps->value());
        // The way back is the inverse: 150 frames at 60 fps become 2.5 seconds.
        d->ui.spin_duration->setValue(now_frames ? value * fps : value * (1 / fps));
    }

    const auto& templates = settings::DocumentTemplates::instance().templates();
    // Rewrites the duration column in place, which keeps the selected preset; the double bound
    // stays inside both the table and the template list.
    for ( int row = 0; row < d->ui.view_presets->rowCount() && row < int(templates.size()); row++ )
        d->ui.view_presets->item(row, 4)->setText(duration_text(templates[row], d->unit()));
}

void StartupDialog::update_startup_enabled(bool on)
{
    app::settings::Settings::instance().set_value("ui", "startup_dialog", on);
}

void StartupDialog::click_recent(const QModelIndex& index)
{
    // The signal goes out before the dialog closes, so directly connected receivers run while it
    // is still open.
    emit open_recent(index.data(Qt::ToolTipRole).toString());
    reject();
}

// Builds the document from the current preset if there is one. The spin boxes are applied
// afterwards, so values edited after picking the preset win over those of the template. With no
// preset, or when the template reports failure through ok, a blank document with one composition
// and one layer is made instead.
std::unique_ptr<model::Document> StartupDialog::create() const
{
    QModelIndex current = d->ui.view_presets->currentIndex();
    const auto& templates = settings::DocumentTemplates::instance().templates();
    if ( current.isValid() && current.row() < int(templates.size()) )
    {
        bool ok = false;
        auto document = templates[current.row()].create(&ok);
        if ( ok )
        {
            d->apply_to_document(document.get());
            return document;
        }
    }

    auto document = std::make_unique<model::Document>(QString());
    model::Composition* comp = document->assets()->add_comp_no_undo();
    d->apply_to_document(document.get());

    auto layer = std::make_unique<model::Layer>(document.get());
    // The layer does not exist yet when apply_to_document runs, so its end frame is set here.
    layer->animation->last_frame.set(d->duration_frames());
    layer->name.set(layer->type_name_human());
    // Anchor point and position share the middle of the canvas: (960, 540) for 1920 by 1080.
    QPointF center(d->ui.spin_size->x() / 2, d->ui.spin_size->y() / 2);
    layer->transform->anchor_point.set(center);
    layer->transform->position.set(center);
    // The composition takes ownership here and leaves the local pointer null, so the layer has to
    // be set up before this.
    comp->shapes.insert(std::move(layer), 0);
    return document;
}

void StartupDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    retranslate_form(event, d->ui, this);
}

} // namespace kelvane::gui
