/*
 * Draws one row of a font family list: the name in an enlarged font, then a sample of a script the
 * family covers. paint() asks QFontDatabase for the family's writing systems, strips Latin and
 * Vietnamese from them, and lets sample_system() pick the sample, with the locale's own system
 * from locale_writing_system() as first choice. sizeHint() and paint() both get their font from
 * enlarged(), so row height and drawn text stay in step. No state is kept between calls.
 */
#include "editor/gui/font/font_delegate.hpp"

#include <map>

#include <QApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QStyle>

namespace kelvane::gui::font {

namespace {

using WS = QFontDatabase::WritingSystem;

QFont enlarged(const QStyleOptionViewItem& option)
{
    QFont font = option.font;
    // QFontInfo gives the resolved point size; QFont::pointSize() is -1 for a font sized in
    // pixels. The integer maths rounds down: 10 becomes 15 and 9 becomes 13.
    font.setPointSize(QFontInfo(option.font).pointSize() * 3 / 2);
    return font;
}

WS writing_system_of(QLocale::Script script)
{
    static const std::map<QLocale::Script, WS> scripts = {
        {QLocale::ArabicScript, WS::Arabic},
        {QLocale::ArmenianScript, WS::Armenian},
        {QLocale::BanglaScript, WS::Bengali},
        {QLocale::CyrillicScript, WS::Cyrillic},
        {QLocale::DevanagariScript, WS::Devanagari},
        {QLocale::GeorgianScript, WS::Georgian},
        {QLocale::GreekScript, WS::Greek},
        {QLocale::GujaratiScript, WS::Gujarati},
        {QLocale::GurmukhiScript, WS::Gurmukhi},
        {QLocale::HebrewScript, WS::Hebrew},
        {QLocale::JapaneseScript, WS::Japanese},
        {QLocale::KannadaScript, WS::Kannada},
        {QLocale::KhmerScript, WS::Khmer},
        {QLocale::KoreanScript, WS::Korean},
        {QLocale::LaoScript, WS::Lao},
        {QLocale::LatinScript, WS::Latin},
        {QLocale::MalayalamScript, WS::Malayalam},
        {QLocale::MyanmarScript, WS::Myanmar},
        {QLocale::NkoScript, WS::Nko},
        {QLocale::OdiaScript, WS::Oriya},
        {QLocale::OghamScript, WS::Ogham},
        {QLocale::RunicScript, WS::Runic},
        {QLocale::SimplifiedHanScript, WS::SimplifiedChinese},
        {QLocale::SinhalaScript, WS::Sinhala},
        {QLocale::SyriacScript, WS::Syriac},
        {QLocale::TamilScript, WS::Tamil},
        {QLocale::TeluguScript, WS::Telugu},
        {QLocale::ThaanaScript, WS::Thaana},
        {QLocale::ThaiScript, WS::Thai},
        {QLocale::TibetanScript, WS::Tibetan},
        {QLocale::TraditionalHanScript, WS::TraditionalChinese},
    };
    auto it = scripts.find(script);
    // A script outside the table yields Any, so sample_system() goes on to choose by the family's
    // systems alone.
    return it == scripts.end() ? WS::Any : it->second;
}

} // namespace

FontDelegate::FontDelegate(QObject* parent) : QAbstractItemDelegate(parent) {}

QFontDatabase::WritingSystem FontDelegate::locale_writing_system()
{
    QLocale system = QLocale::system();
    QStringList languages = system.uiLanguages();
    QLocale locale = languages.isEmpty() ? system : QLocale(languages.front());
    return writing_system_of(locale.script());
}

QFontDatabase::WritingSystem FontDelegate::sample_system(const QList<WS>& systems, bool has_latin,
                                                         WS locale_system)
{
    if ( systems.isEmpty() )
        return WS::Any;
    if ( systems.contains(locale_system) )
        return locale_system;
    // Either Han system stands in for the other, so a Chinese locale still gets a Chinese sample.
    if ( locale_system == WS::TraditionalChinese && systems.contains(WS::SimplifiedChinese) )
        return WS::SimplifiedChinese;
    if ( locale_system == WS::SimplifiedChinese && systems.contains(WS::TraditionalChinese) )
        return WS::TraditionalChinese;

    // QFontDatabase lists systems in enum order, so the last one has the highest value. The range
    // tests below depend on that order.
    WS last = systems.back();
    if ( !has_latin )
        return last;
    if ( systems.size() == 1 && last > WS::Cyrillic )
        return last;
    // Few systems suggest a family made for the last one: Cyrillic and Hebrew give Hebrew, while
    // Greek and Cyrillic fall through to Any.
    if ( systems.size() <= 2 && last > WS::Armenian && last < WS::Vietnamese )
        return last;
    // East Asian fonts often carry Greek and Cyrillic too, hence the higher count: Greek, Cyrillic
    // and Japanese still give Japanese.
    if ( systems.size() <= 5 && last >= WS::SimplifiedChinese && last <= WS::Korean )
        return last;
    return WS::Any;
}

QSize FontDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QString text = index.data(Qt::DisplayRole).toString();
    QFontMetrics metrics(enlarged(option));
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void FontDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QString text = index.data(Qt::DisplayRole).toString();
    QFont font = enlarged(option);
    QFont own = font;
    own.setFamily(text);

    QList<WS> systems = QFontDatabase::writingSystems(text);
    // sample_system() counts the list and looks at its end, where a remaining Vietnamese entry
    // would hide the system that matters.
    systems.removeOne(WS::Vietnamese);
    bool has_latin = systems.removeOne(WS::Latin);
    WS sample = sample_system(systems, has_latin, locale_writing_system());
    // A family without Latin keeps the view's font for its name, which its own face might not be
    // able to show.
    if ( has_latin )
        font = own;

    bool selected = option.state & QStyle::State_Selected;
    if ( selected )
    {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(QPen(option.palette.highlightedText(), 0));
    }

    QFont old_font = painter->font();
    painter->setFont(font);
    Qt::Alignment alignment = QStyle::visualAlignment(option.direction, option.displayAlignment);

    QRect rect = option.rect;
    int h = rect.height();
    if ( QFontMetricsF(font).ascent() > h )
    {
        QRect tight = painter->fontMetrics().tightBoundingRect(text);
        // The rectangle is resized so that bottom alignment places the glyphs by their real
        // height: with h 40 and a tight height of 24 it becomes 56 high.
        rect.setHeight(h + (h - tight.height()));
        painter->drawText(rect, Qt::AlignBottom | Qt::TextSingleLine | alignment, text);
    }
    else
    {
        painter->drawText(rect, Qt::AlignVCenter | Qt::TextSingleLine | alignment, text);
    }

    if ( sample != WS::Any )
    {
        // Measured before the font changes, since the gap must match the name as drawn. The two
        // spaces separate name and sample.
        int w = painter->fontMetrics().horizontalAdvance(text + "  ");
        painter->setFont(own);
        QRect sample_rect = option.rect;
        if ( option.direction == Qt::RightToLeft )
            sample_rect.setRight(sample_rect.right() - w);
        else
            sample_rect.setLeft(sample_rect.left() + w);
        painter->drawText(sample_rect, Qt::AlignVCenter | Qt::TextSingleLine | alignment,
                          QFontDatabase::writingSystemSample(sample));
    }

    // Put back by hand because the painter's state is saved only for selected rows, and the next
    // row uses the same painter.
    painter->setFont(old_font);
    if ( selected )
        painter->restore();
}

} // namespace kelvane::gui::font
