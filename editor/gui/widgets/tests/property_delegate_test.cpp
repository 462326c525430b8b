/*
 * Checks which editor the property delegate creates for a value, how the editor is filled, and
 * what is written back to the model objects. Most of it goes the way of an item view: a small
 * table model exposes properties through roles, an editor is created and filled from an index, and
 * setModelData() commits it as an undoable change. The last test binds editors straight to
 * properties, without a model, where each user change is written at once. The document's undo
 * stack is the shared measure throughout: its count shows whether an edit was written once, twice
 * or not at all.
 */
#include "editor/gui/widgets/property_delegate.hpp"
#include "editor/gui/widgets/enum_combo.hpp"
#include "editor/gui/widgets/smaller_spin_box.hpp"
#include "editor/gui/widgets/spin_2d.hpp"

#include "compat/color_widgets/color_selector.hpp"
#include "compat/color_widgets/gradient_editor.hpp"
#include "editor/core/model/animation/transform.hpp"
#include "editor/core/model/assets/assets.hpp"
#include "editor/core/model/assets/gradient.hpp"
#include "editor/core/model/assets/named_color.hpp"
#include "editor/core/model/document/document.hpp"
#include "editor/core/model/shapes/rect.hpp"
#include "editor/core/model/shapes/text/font.hpp"
#include "editor/core/model/styles/stroke.hpp"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QTimer>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

using namespace kelvane;
using kelvane::gui::style::PropertyDelegate;

namespace {

// One row per property with the roles the property views give the delegate; an edit becomes
// one committed undoable change of the property.
class PropertyRows : public QAbstractTableModel
{
public:
    // Borrows the properties: the objects that hold them must outlive this model.
    explicit PropertyRows(std::vector<model::BaseProperty*> properties)
        : properties(std::move(properties))
    {}

    int rowCount(const QModelIndex& = {}) const override { return int(properties.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 1; }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        model::BaseProperty* property = properties[index.row()];
        model::PropertyTraits traits = property->traits();
        switch ( role )
        {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return property->value();
            case Qt::UserRole:
                // The handle is made by a throwaway delegate and later read by the fixture's, so
                // it must not depend on the one that made it.
                return PropertyDelegate().refprop(property, traits);
            case Qt::UserRole + 1:
            case Qt::UserRole + 2:
                // Only animated float properties supply a range. For the rest an invalid QVariant
                // says that there is none, which is different from a limit of 0.
                if ( auto animated = dynamic_cast<model::AnimatedProperty<float>*>(property) )
                    return role == Qt::UserRole + 1 ? animated->min() : animated->max();
                return {};
            case Qt::UserRole + 3:
                return int(traits.flags);
        }
        return {};
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if ( role != Qt::EditRole )
            return false;
        // The second argument commits the change, so a following edit starts an undo step of its
        // own.
        return properties[index.row()]->set_undoable(value, true);
    }

    std::vector<model::BaseProperty*> properties;
};

// The document is declared first because the model objects are built with its address and have to
// go before it. They are not added to its assets, yet their edits land on its undo stack.
struct PropertyDelegateTest : ::testing::Test
{
    model::Document document;
    model::Stroke stroke{&document};
    model::Rect rect{&document};
    model::Transform transform{&document};
    model::Font font{&document};
    model::GradientColors gradient_colors{&document};
    PropertyDelegate delegate;
    QWidget parent;

    // Starts each test at a count of 0, so the counts checked later are the test's own edits.
    void SetUp() override { document.undo_stack().clear(); }

    // Creates, fills and reads back the editor of one row as a view would.
    struct Edit
    {
        std::unique_ptr<QWidget> editor;
        QModelIndex index;
    };

    // Keeps a view's order, creating first and filling second. The caller owns the editor although
    // it has a parent widget: it is deleted at the end of the caller's scope, before the fixture's
    // parent, and Qt then takes it off the parent's list of children.
    Edit open(PropertyRows& rows, int row)
    {
        QModelIndex index = rows.index(row, 0);
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, {}, index));
        delegate.setEditorData(editor.get(), index);
        return {std::move(editor), index};
    }
};

} // namespace

TEST_F(PropertyDelegateTest, EditorChoiceByTypeAndTraits)
{
    using Traits = model::PropertyTraits;
    QVariant no_range;
    QVariant reference = delegate.refprop(&stroke.use, stroke.use.traits());
    QVariant families = delegate.refprop(&font.family, font.family.traits());
    QVariant sizes = delegate.refprop(&font.size, font.size.traits());
    // A valid QVariant that holds a null pointer, unlike the empty QVariant used for "no handle".
    QVariant null_options = QVariant::fromValue<model::OptionListPropertyBase*>(nullptr);

    struct Case
    {
        const char* what;
        QVariant value;
        int flags;
        QVariant handle;
        const QMetaObject* editor; // null: left to the base delegate
    };
    // The table also fixes the precedence. A reference handle decides before the flags do, the
    // option list flag decides before the value's type (12.f gets a combo, not a spin box), and
    // the handle then tells font families from other lists.
    const Case cases[] = {
        {"reference", QVariant(), 0, reference, &QComboBox::staticMetaObject},
        {"reference wins over flags", QVariant(3), Traits::OptionList, reference, &QComboBox::staticMetaObject},
        {"font families", QString("Sans"), Traits::OptionList, families, &QFontComboBox::staticMetaObject},
        {"option list", QVariant(12.f), Traits::OptionList, sizes, &QComboBox::staticMetaObject},
        {"option list, null handle", QVariant(12.f), Traits::OptionList, null_options, &QComboBox::staticMetaObject},
        {"enum", QVariant::fromValue(model::Stroke::BevelJoin), 0, {}, &gui::EnumCombo::staticMetaObject},
        {"int", QVariant(4), 0, {}, &gui::SmallerSpinBoxInt::staticMetaObject},
        {"double", QVariant(4.5), 0, {}, &gui::SmallerSpinBox::staticMetaObject},
        {"float", QVariant(4.5f), Traits::Percent, {}, &gui::SmallerSpinBox::staticMetaObject},
        {"size", QSizeF(1, 2), 0, {}, &gui::Spin2D::staticMetaObject},
        {"scale", QVector2D(1, 2), 0, {}, &gui::Spin2D::staticMetaObject},
        {"point", QPointF(1, 2), 0, {}, &gui::Spin2D::staticMetaObject},
        {"stops", QVariant::fromValue(QGradientStops{{0, Qt::red}}), 0, {}, &color_widgets::GradientEditor::staticMetaObject},
        {"bool", QVariant(true), 0, {}, nullptr},
        {"colour", QColor(Qt::red), 0, {}, nullptr},
        {"string", QString("x"), 0, {}, nullptr},
        {"uuid", QUuid::createUuid(), 0, {}, nullptr},
    };
    for ( const Case& c : cases )
    {
        std::unique_ptr<QWidget> editor(
            delegate.create_editor_from_variant(c.value, c.flags, &parent, c.handle, no_range, no_range));
        // Comparing meta-objects demands the exact class, where qobject_cast would also accept a
        // subclass. A null editor stands for a type left to the base delegate.
        EXPECT_EQ(editor ? editor->metaObject() : nullptr, c.editor) << c.what;
    }

    // Ratio lock: sizes and scales keep it, points do not.
    std::unique_ptr<gui::Spin2D> size(static_cast<gui::Spin2D*>(
        delegate.create_editor_from_variant(QSizeF(1, 2), 0, &parent, {}, {}, {})));
    // The unchecked cast relies on the table above, which has already shown that sizes and points
    // get a Spin2D.
    std::unique_ptr<gui::Spin2D> point(static_cast<gui::Spin2D*>(
        delegate.create_editor_from_variant(QPointF(1, 2), 0, &parent, {}, {}, {})));
    EXPECT_TRUE(size->ratio_lock_button());
    EXPECT_FALSE(point->ratio_lock_button());
}

TEST_F(PropertyDelegateTest, FloatRanges)
{
    using Traits = model::PropertyTraits;
    const double lowest = std::numeric_limits<double>::lowest();
    const double highest = std::numeric_limits<double>::max();
    struct Case
    {
        const char* what;
        int flags;
        QVariant minimum, maximum;
        double box_min, box_max, step;
        int decimals;
        QString suffix;
    };
    // A percent box shows a hundred times the stored value, so 0 to 1 becomes 0 to 100. The full
    // double range is passed on unscaled, as a hundred times its ends would overflow to infinity.
    // The step follows the stored maximum: 1 gives 0.1 even where the box shows 100, the others
    // give 1. The integer maximum shows that limits need not be doubles.
    const Case cases[] = {
        {"percent 0-1", Traits::Percent, 0.0, 1.0, 0, 100, 0.1, 0, "%"},
        {"full range, percent", Traits::Percent, lowest, highest, lowest, highest, 1, 0, "%"},
        {"maximum 1", 0, -2.0, 1, -2, 1, 0.1, 2, ""},
        {"no range", 0, {}, {}, -999999.99, 999999.99, 1, 2, ""},
    };
    for ( const Case& c : cases )
    {
        std::unique_ptr<QWidget> editor(delegate.create_editor_from_variant(
            QVariant(0.5f), c.flags, &parent, {}, c.minimum, c.maximum));
        auto box = qobject_cast<QDoubleSpinBox*>(editor.get());
        // Asserted, not expected, since the lines below dereference the box.
        ASSERT_TRUE(box) << c.what;
        EXPECT_EQ(box->minimum(), c.box_min) << c.what;
        EXPECT_EQ(box->maximum(), c.box_max) << c.what;
        EXPECT_DOUBLE_EQ(box->singleStep(), c.step) << c.what;
        EXPECT_EQ(box->decimals(), c.decimals) << c.what;
        EXPECT_EQ(box->suffix(), c.suffix) << c.what;
    }
}

TEST_F(PropertyDelegateTest, PercentRoundTripIsOneUndoStep)
{
    PropertyRows rows({&stroke.opacity});
    // A plain set() leaves the undo stack alone, so the count of 1 below belongs to the editor.
    stroke.opacity.set(0.25f);
    auto [editor, index] = open(rows, 0);
    auto box = qobject_cast<QDoubleSpinBox*>(editor.get());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->value(), 25);
    EXPECT_EQ(box->maximum(), 100);

    // Runs the scaling backwards: 50 in the box is stored as 0.5. The count covers both changing
    // the box and committing it, which together may leave one step only.
    box->setValue(50);
    delegate.setModelData(editor.get(), &rows, index);
    EXPECT_FLOAT_EQ(stroke.opacity.get(), 0.5f);
    EXPECT_EQ(document.undo_stack().count(), 1);
    document.undo_stack().undo();
    EXPECT_FLOAT_EQ(stroke.opacity.get(), 0.25f);
}

TEST_F(PropertyDelegateTest, UnchangedEditorsWriteNothingAndNeverRound)
{
    // Values a plain two-decimal box, a whole-percent box or the box limits would change.
    stroke.width.set(0.125f);
    // This is 12.5%, which a box without decimals would turn into 12 or 13.
    stroke.opacity.set(0.125f);
    // Lies above 999999.99, the limit of a box that is given no range.
    stroke.miter_limit.set(2e6f);
    rect.position.set(QPointF(1.125, 3));
    transform.scale.set(QVector2D(0.125f, 1));
    PropertyRows rows({&stroke.width, &stroke.opacity, &stroke.miter_limit, &rect.position,
                       &transform.scale, &stroke.cap, &stroke.use, &font.size});
    // Opens and commits all eight rows untouched. If the delegate compared a rounded or clamped
    // box value with the stored one, the difference would be written and show up as an undo step.
    for ( int row = 0; row < rows.rowCount(); row++ )
    {
        auto [editor, index] = open(rows, row);
        delegate.setModelData(editor.get(), &rows, index);
    }
    EXPECT_EQ(document.undo_stack().count(), 0);
    EXPECT_FLOAT_EQ(stroke.miter_limit.get(), 2e6f);

    auto [width, width_index] = open(rows, 0);
    // The usual two decimals cannot show 0.125, so the box has to take more for this value.
    EXPECT_EQ(qobject_cast<QDoubleSpinBox*>(width.get())->value(), 0.125);
    auto [opacity, opacity_index] = open(rows, 1);
    EXPECT_EQ(qobject_cast<QDoubleSpinBox*>(opacity.get())->value(), 12.5);
    auto [scale, scale_index] = open(rows, 4);
    // Scales are shown in percent as well, so 0.125 has to keep its half percent.
    EXPECT_EQ(qobject_cast<gui::Spin2D*>(scale.get())->x(), 12.5);
}

TEST_F(PropertyDelegateTest, ValueEditorsWriteBack)
{
    PropertyRows rows({&rect.position, &rect.size, &transform.scale, &stroke.cap,
                       &gradient_colors.colors});
    // The starting values go in through set(), so the five undo steps counted at the end come from
    // the editors alone.
    rect.position.set(QPointF(3, 4.5));
    rect.size.set(QSizeF(512, 256));
    transform.scale.set(QVector2D(0.5f, 2));
    gradient_colors.colors.set(QGradientStops{{0, Qt::red}, {1, Qt::blue}});

    {
        auto [editor, index] = open(rows, 0);
        auto spin = qobject_cast<gui::Spin2D*>(editor.get());
        EXPECT_EQ(spin->value_point(), QPointF(3, 4.5));
        spin->set_value(7, 8);
        delegate.setModelData(editor.get(), &rows, index);
        EXPECT_EQ(rect.position.get(), QPointF(7, 8));
    }
    {
        auto [editor, index] = open(rows, 1);
        auto spin = qobject_cast<gui::Spin2D*>(editor.get());
        // A size may not go below 0, so its boxes start there.
        EXPECT_EQ(spin->spin_box_x()->minimum(), 0);
        spin->set_value(100, 50);
        delegate.setModelData(editor.get(), &rows, index);
        EXPECT_EQ(rect.size.get(), QSizeF(100, 50));
    }
    {
        auto [editor, index] = open(rows, 2);
        auto spin = qobject_cast<gui::Spin2D*>(editor.get());
        EXPECT_EQ(spin->x(), 50);
        EXPECT_EQ(spin->spin_box_x()->suffix(), "%");
        // Given in the units shown: 300 and 25 percent are stored as 3 and 0.25.
        spin->set_value(300, 25);
        delegate.setModelData(editor.get(), &rows, index);
        EXPECT_EQ(transform.scale.get(), QVector2D(3, 0.25f));
    }
    {
        auto [editor, index] = open(rows, 3);
        auto combo = qobject_cast<gui::EnumCombo*>(editor.get());
        ASSERT_TRUE(combo);
        // The test sets no cap beforehand, so this is the default of a new stroke.
        EXPECT_EQ(combo->current_value(), int(model::Stroke::RoundCap));
        // The entry is looked up by its enum value, so neither its label nor its place in the list
        // matters.
        combo->setCurrentIndex(combo->findData(int(model::Stroke::SquareCap)));
        delegate.setModelData(editor.get(), &rows, index);
        EXPECT_EQ(stroke.cap.get(), model::Stroke::SquareCap);
    }
    {
        auto [editor, index] = open(rows, 4);
        auto gradient = qobject_cast<color_widgets::GradientEditor*>(editor.get());
        ASSERT_TRUE(gradient);
        EXPECT_EQ(gradient->stops().size(), 2);
        gradient->setStops({{0, Qt::green}, {0.5, Qt::white}, {1, Qt::black}});
        delegate.setModelData(editor.get(), &rows, index);
        // The editor went from two stops to three, so the number alone shows that the new list was
        // stored.
        EXPECT_EQ(gradient_colors.colors.get().size(), 3);
    }
    // One step for each of the five blocks, none for filling the editors.
    EXPECT_EQ(document.undo_stack().count(), 5);
}

TEST_F(PropertyDelegateTest, ReferenceComboListsCandidatesAndOpensItself)
{
    model::NamedColor* red = document.assets()->add_color(Qt::red, "Red");
    model::NamedColor* blue = document.assets()->add_color(Qt::blue, "Blue");
    stroke.use.set(blue);
    // Drops whatever the setup may have recorded, so that the final count is the combo's single
    // edit.
    document.undo_stack().clear();

    PropertyRows rows({&stroke.use});
    QTableView view;
    view.setModel(&rows);
    // The view does not take ownership, so the fixture's delegate can be lent to it.
    view.setItemDelegate(&delegate);
    view.show();
    view.edit(rows.index(0, 0));
    // The view creates the editor itself, somewhere among its children, so it has to be searched
    // for.
    auto combo = view.findChild<QComboBox*>();
    ASSERT_TRUE(combo);

    // An empty entry that stands for no reference comes before the two colours, which puts Blue at
    // index 2.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "");
    EXPECT_TRUE(combo->itemIcon(0).isNull());
    EXPECT_EQ(combo->itemData(0).value<model::DocumentNode*>(), nullptr);
    EXPECT_EQ(combo->itemText(1), "Red");
    EXPECT_EQ(combo->itemData(1).value<model::DocumentNode*>(), red);
    EXPECT_EQ(combo->currentIndex(), 2);

    // The list opens by itself, half a double-click interval later.
    auto timer = combo->findChild<QTimer*>();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), QApplication::doubleClickInterval() / 2);
    // A repeating timer would open the list again after it was closed.
    EXPECT_TRUE(timer->isSingleShot());
    // The 10 seconds are only an upper limit; the wait ends as soon as the list is visible.
    EXPECT_TRUE(QTest::qWaitFor([combo] { return combo->view()->isVisible(); }, 10000));
    combo->hidePopup();

    // Choosing the empty entry clears the reference, and this counts as an ordinary edit with one
    // undo step.
    combo->setCurrentIndex(0);
    delegate.setModelData(combo, &rows, rows.index(0, 0));
    EXPECT_EQ(stroke.use.get(), nullptr);
    EXPECT_EQ(document.undo_stack().count(), 1);
}

TEST_F(PropertyDelegateTest, OptionListsAndFontFamilies)
{
    font.size.set(13.5f); // not a standard size, and the size list accepts any value
    PropertyRows rows({&font.size, &font.family, &font.style});
    {
        auto [editor, index] = open(rows, 0);
        auto combo = qobject_cast<QComboBox*>(editor.get());
        EXPECT_TRUE(combo->isEditable());
        // The unusual size is the last entry and is selected, so the user sees the real value and
        // not the nearest standard one.
        EXPECT_EQ(combo->currentIndex(), combo->count() - 1);
        EXPECT_EQ(combo->currentText(), "13.5");
        // Only the text changes and no entry is picked, so the value has to be read from the edit
        // line.
        combo->setEditText("17");
        delegate.setModelData(editor.get(), &rows, index);
        EXPECT_FLOAT_EQ(font.size.get(), 17.f);
    }
    {
        font.family.set("DejaVu Sans");
        auto [editor, index] = open(rows, 1);
        auto fonts = qobject_cast<QFontComboBox*>(editor.get());
        ASSERT_TRUE(fonts);
        EXPECT_EQ(fonts->currentFont().family(), "DejaVu Sans");
        // Needs both DejaVu families installed: findText() gives -1 for a missing one, and the
        // combo would then have no selection.
        fonts->setCurrentIndex(fonts->findText("DejaVu Serif"));
        delegate.setModelData(editor.get(), &rows, index);
        EXPECT_EQ(font.family.get(), "DejaVu Serif");
    }
    {
        auto [editor, index] = open(rows, 2);
        auto combo = qobject_cast<QComboBox*>(editor.get());
        EXPECT_TRUE(combo->isEditable());
        // Typing a style must not add it to the list of choices.
        EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
    }
    // The size and the family were changed; the style editor was only opened.
    EXPECT_EQ(document.undo_stack().count(), 2);

    // A handle that holds no property: an empty combo that writes nothing.
    QVariant null_handle = QVariant::fromValue<model::OptionListPropertyBase*>(nullptr);
    std::unique_ptr<QWidget> editor(delegate.create_editor_from_variant(
        QVariant(3.f), model::PropertyTraits::OptionList, &parent, null_handle, {}, {}));
    // Filling still reports success, although the handle has no property to read options from.
    EXPECT_TRUE(delegate.set_editor_data(editor.get(), QVariant(3.f), model::PropertyTraits::OptionList, null_handle));
    // Starts at 0, so the -1 checked below can only have been set by get_editor_data().
    int status = 0;
    delegate.get_editor_data(editor.get(), QVariant(3.f), model::PropertyTraits::OptionList, null_handle, status);
    EXPECT_EQ(status, -1);
}

TEST_F(PropertyDelegateTest, PaintsValuesAsText)
{
    model::Document paint_document;
    model::Rect shape{&paint_document};
    model::Transform scale{&paint_document};
    shape.position.set(QPointF(3, 4.5));
    shape.size.set(QSizeF(512, 512));
    scale.scale.set(QVector2D(0.5f, 2));
    PropertyRows rows({&shape.position, &scale.scale, &shape.size});

    // The style is asked to draw each cell with the delegate's text in place of the value.
    struct TextCatcher : QProxyStyle
    {
        QStringList texts;
        void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                         const QWidget* widget) const override
        {
            // Notes the text of item cells and then passes every element on, so painting goes on
            // as usual. The method is const, hence the cast to record anything.
            if ( element == CE_ItemViewItem )
                const_cast<TextCatcher*>(this)->texts.push_back(
                    static_cast<const QStyleOptionViewItem*>(option)->text);
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    };
    // Has to live on the heap until it is taken off the cell: QWidget::setStyle() does not take
    // ownership.
    auto catcher = new TextCatcher;
    QWidget cell;
    cell.setStyle(catcher);
    QImage image(200, 30, QImage::Format_ARGB32);
    QPainter painter(&image);
    for ( int row = 0; row < rows.rowCount(); row++ )
    {
        QStyleOptionViewItem option;
        option.rect = image.rect();
        // The catcher is set on this widget alone, so the delegate can reach it only through the
        // option's widget.
        option.widget = &cell;
        delegate.paint(&painter, option, rows.index(row, 0));
    }
    // Whole numbers appear without decimals, and scales appear in percent although they are stored
    // as 0.5 and 2.
    EXPECT_EQ(catcher->texts, (QStringList{"3 x 4.5", "50% x 200%", "512 x 512"}));
    // The style is taken off before it is deleted, so that the cell is not left with a dangling
    // pointer when it is destroyed.
    cell.setStyle(nullptr);
    delete catcher;
}

TEST_F(PropertyDelegateTest, ForcedHeight)
{
    PropertyRows rows({&stroke.width, &stroke.cap});
    QStyleOptionViewItem option;
    // Measured before a height is forced, to show that the delegate gives a usable height by
    // itself.
    int natural = delegate.sizeHint(option, rows.index(0, 0)).height();
    EXPECT_GT(natural, 0);
    // Takes effect on the next sizeHint() call and for each kind of row, here a number and an
    // enum.
    delegate.forced_height = 37;
    EXPECT_EQ(delegate.sizeHint(option, rows.index(0, 0)).height(), 37);
    EXPECT_EQ(delegate.sizeHint(option, rows.index(1, 0)).height(), 37);
}

TEST_F(PropertyDelegateTest, StringsAndColoursGoToTheBase)
{
    model::NamedColor* named = document.assets()->add_color(Qt::red, "Red");
    document.undo_stack().clear();
    PropertyRows rows({&named->name, &named->color});
    auto [line, line_index] = open(rows, 0);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(line.get()));
    qobject_cast<QLineEdit*>(line.get())->setText("Scarlet");
    delegate.setModelData(line.get(), &rows, line_index);
    EXPECT_EQ(named->name.get(), "Scarlet");

    std::unique_ptr<QWidget> colour(delegate.createEditor(&parent, {}, rows.index(1, 0)));
    // Which editor the base picks for a colour is left open; it just has to exist and not be a
    // text line.
    EXPECT_TRUE(colour);
    EXPECT_FALSE(qobject_cast<QLineEdit*>(colour.get()));
}

TEST_F(PropertyDelegateTest, DirectPathWritesEachEditAsOneStep)
{
    struct Case
    {
        model::BaseProperty* property;
        const QMetaObject* editor;
    };
    // Colours and booleans get editors here, whereas create_editor_from_variant() leaves both to
    // the base delegate.
    const Case cases[] = {
        {&stroke.color, &color_widgets::ColorSelector::staticMetaObject},
        {&rect.visible, &QCheckBox::staticMetaObject},
        {&stroke.width, &gui::SmallerSpinBox::staticMetaObject},
        {&rect.name, &QLineEdit::staticMetaObject},
        {&stroke.join, &gui::EnumCombo::staticMetaObject},
    };
    for ( const Case& c : cases )
    {
        std::unique_ptr<QWidget> editor(delegate.editor_from_property(c.property, &parent));
        EXPECT_EQ(editor->metaObject(), c.editor) << c.property->name().toStdString();
    }

    // The width box takes the animated range and writes every user change at once.
    std::unique_ptr<QWidget> editor(delegate.editor_from_property(&stroke.width, &parent));
    auto box = qobject_cast<QDoubleSpinBox*>(editor.get());
    // No model hands over range roles here, so the limit has to come from the property itself.
    EXPECT_EQ(box->minimum(), 0);
    stroke.width.set(2);
    delegate.set_editor_data(editor.get(), &stroke.width);
    EXPECT_EQ(box->value(), 2);
    // Filling the box must not come back as an edit, or showing a value would already add an undo
    // step.
    EXPECT_EQ(document.undo_stack().count(), 0);
    // Changing the box writes straight away, with no commit call. Going from 2 to 3 and back
    // leaves two steps: they are neither merged nor cancelled out.
    box->setValue(3);
    EXPECT_FLOAT_EQ(stroke.width.get(), 3);
    box->setValue(2);
    EXPECT_FLOAT_EQ(stroke.width.get(), 2);
    EXPECT_EQ(document.undo_stack().count(), 2);

    std::unique_ptr<QWidget> line(delegate.editor_from_property(&rect.name, &parent));
    delegate.set_editor_data(line.get(), &rect.name);
    // The name follows the typing, without Enter or a loss of focus.
    QTest::keyClicks(line.get(), "ab");
    EXPECT_EQ(rect.name.get(), "ab");

    std::unique_ptr<QWidget> check(delegate.editor_from_property(&rect.visible, &parent));
    delegate.set_editor_data(check.get(), &rect.visible);
    // A new shape is visible by default, so the click below turns it off.
    EXPECT_TRUE(qobject_cast<QCheckBox*>(check.get())->isChecked());
    qobject_cast<QCheckBox*>(check.get())->click();
    EXPECT_FALSE(rect.visible.get());
}
