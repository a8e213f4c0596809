/*
 * Paints the rows of the to-do list, places the editor and shows tooltips, taking rectangles from
 * m_layout so that all three agree on where a part is. paint() draws the keyboard's place first,
 * then hands the row to the painter for its kind, inside one save and restore that undoes whatever
 * the helper changed. The hover state is pushed in through setHover() and read at the next paint.
 * Icons go through symbol(), which draws each combination of shape, colour, size and pixel ratio
 * once.
 */
#include "ui/todos/TodoDelegate.h"

#include "core/time/QuickReminder.h"
#include "ui/common/Theme.h"
#include "ui/todos/ListTexts.h"
#include "ui/todos/TodoListModel.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <climits>

namespace {

using Kind = TodoListModel::Kind;

constexpr int side = TodoRowLayout::side;
constexpr int checkSize = TodoRowLayout::checkSize;

} // namespace

// The view is also the parent, so it deletes the delegate.
TodoDelegate::TodoDelegate(TodoListModel* model, QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_model(model)
    , m_view(view)
    , m_layout(model, view)
{
}

void TodoDelegate::clearCache()
{
    // The pixmaps in m_symbols stay: their keys carry all that they depend on, so a new palette or
    // screen simply leads to other keys.
    m_layout.clearCache();
}

QSize TodoDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The option is ignored: a row is as wide as the viewport, and its height comes from the
    // layout.
    return {m_view->viewport()->width(), m_layout.rowHeight(index)};
}

void TodoDelegate::setHover(const QModelIndex& index, Part part)
{
    // Asks for no repaint, so the caller has to update both the row left and the row entered.
    m_hoverIndex = index;
    m_hoverPart = part;
}

QPixmap TodoDelegate::symbol(Icons::Symbol s, const QColor& color, int size) const
{
    // The ratio is read on each call because a window can move to a screen with another one.
    const qreal ratio = m_view->devicePixelRatioF();
    // Symbol 3 in opaque #336699 at size 16 and ratio 2 has the key "3/ff336699/16/2".
    const QString key =
        QStringLiteral("%1/%2/%3/%4").arg(int(s)).arg(color.rgba(), 0, 16).arg(size).arg(ratio);
    auto found = m_symbols.constFind(key);
    if (found != m_symbols.cend())
        return *found;
    const QPixmap pixmap = Icons::pixmap(s, color, size, ratio);
    m_symbols.insert(key, pixmap);
    return pixmap;
}

void TodoDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    // The editor takes the layout's box rather than the whole row rectangle.
    editor->setGeometry(m_layout.geometry(option.rect, index).box);
}

void TodoDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const TodoListModel::Row& row = m_model->row(index.row());
    // The view uses one painter for all rows, so pen, font and opacity set here would otherwise
    // leak into the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Headings and the empty state never show the keyboard's place, even when the view hands them
    // the focus state.
    const bool focused = m_keyboardPlace && (option.state & QStyle::State_HasFocus) &&
                         (row.kind == Kind::todo || row.kind == Kind::doneBar);
    if (focused) {
        // The keyboard's place in the list, visible in both palettes.
        QColor fill = Theme::color(Theme::Color::tint, option.palette);
        fill.setAlphaF(0.14f);
        p->setPen(QPen(Theme::color(Theme::Color::tint, option.palette), 1));
        p->setBrush(fill);
        // Leaves out the gap below the row, so the frame surrounds the content and not the space
        // before the next row.
        const QRect area = option.rect.adjusted(4, 0, -4, -m_layout.rowGap());
        // A pen one pixel wide is centred on its path; the half-pixel inset puts it on whole
        // pixels and keeps it inside the area.
        p->drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    switch (row.kind) {
    case Kind::activeHeading:
        paintHeading(p, option.rect, ListTexts::activeHeading(), row.count);
        break;
    case Kind::scheduledHeading:
        paintHeading(p, option.rect, ListTexts::scheduledHeading(), row.count);
        break;
    case Kind::doneBar:
        paintDoneBar(p, option, index);
        break;
    case Kind::emptyState:
        paintEmptyState(p, option.rect);
        break;
    case Kind::todo:
        paintTodo(p, option, index);
        break;
    }
    p->restore();
}

void TodoDelegate::paintHeading(QPainter* p, const QRect& rect, const QString& title,
                                int count) const
{
    const QPalette& palette = m_view->palette();
    const QFont& headline = m_layout.fonts().headline;
    const QFontMetrics& fm = m_layout.fonts().headlineMetrics;
    // This form of drawText takes the baseline, not the top: a row at 100 with an ascent of 14
    // draws at 126. Title and count share it, so they line up despite different fonts.
    const int baseline = rect.top() + 12 + fm.ascent();
    p->setFont(headline);
    p->setPen(Theme::color(Theme::Color::primary, palette));
    p->drawText(rect.left() + side, baseline, title);
    // Measured with the title's own metrics, before the font changes for the count.
    const int x = rect.left() + side + fm.horizontalAdvance(title) + 6;
    p->setFont(m_layout.fonts().body);
    p->setPen(Theme::color(Theme::Color::secondary, palette));
    p->drawText(x, baseline, QString::number(count));
}

void TodoDelegate::paintDoneBar(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const QPalette& palette = m_view->palette();
    const QColor secondary = Theme::color(Theme::Color::secondary, palette);
    const QFontMetrics& fm = m_layout.fonts().calloutMetrics;
    p->setFont(m_layout.fonts().callout);
    // The same rectangle serves the icon, the label and partRect()'s other callers, so the toggle
    // is drawn where the layout says it is.
    const QRect toggle = m_layout.partRect(option.rect, index, Part::doneToggle);
    const int iconSize = fm.height();
    // The icon is as high as a line of text and centred in the toggle: 16 in a height of 24 starts
    // 4 pixels down.
    p->drawPixmap(
        toggle.left(), toggle.top() + (toggle.height() - iconSize) / 2,
        symbol(m_model->showDone() ? Icons::Symbol::chevronDown : Icons::Symbol::chevronRight,
               secondary, iconSize));
    p->setPen(secondary);
    p->drawText(toggle.adjusted(iconSize + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
    const QRect clear = m_layout.partRect(option.rect, index, Part::clearDone);
    // The layout decides whether finished to-dos can be cleared from here; an invalid rectangle
    // leaves the label out.
    if (clear.isValid()) {
        p->setPen(Theme::color(Theme::Color::tint, palette));
        p->drawText(clear, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("모두 지우기"));
    }
}

void TodoDelegate::paintEmptyState(QPainter* p, const QRect& rect) const
{
    const QPalette& palette = m_view->palette();
    const QColor secondary = Theme::color(Theme::Color::secondary, palette);
    const QFontMetrics& large = m_layout.fonts().largeTitleMetrics;
    const QFont& headline = m_layout.fonts().headline;
    // y runs down the block as each piece is drawn. With an icon of 40 and a headline of 18, they
    // start at 32 and 80 below the top, and the hint at 106 takes the remaining height.
    int y = rect.top() + 32;
    const int icon = large.height();
    p->drawPixmap(rect.center().x() - icon / 2, y,
                  symbol(Icons::Symbol::checkmarkCircle, secondary, icon));
    y += icon + 8;
    p->setFont(headline);
    p->setPen(Theme::color(Theme::Color::primary, palette));
    const int headlineHeight = m_layout.fonts().headlineMetrics.height();
    p->drawText(QRect(rect.left(), y, rect.width(), headlineHeight), Qt::AlignCenter,
                ListTexts::empty());
    y += headlineHeight + 8;
    p->setFont(m_layout.fonts().callout);
    p->setPen(secondary);
    p->drawText(QRect(rect.left() + side, y, rect.width() - 2 * side, rect.bottom() - y),
                Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, ListTexts::emptyHint());
}

void TodoDelegate::paintSpinner(QPainter* p, const QRect& rect, const QColor& color) const
{
    // Twelve spokes, the brightest one turning: the mini activity indicator.
    const QPointF centre = QRectF(rect).center();
    // The margin of 3 keeps the round ends of the spokes inside: a square of 22 gives spokes from
    // 3.6 to 8 from the centre.
    const qreal outer = std::min(rect.width(), rect.height()) / 2.0 - 3;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 12; ++i) {
        QColor spoke = color;
        // Alpha climbs from 0.2 at spoke m_spin round to 1.0 at the one before it. With m_spin at
        // 3, spoke 3 is faintest and spoke 2 brightest. Adding 12 keeps the remainder from going
        // negative while m_spin is 0 to 11.
        spoke.setAlphaF(float(0.2 + 0.8 * ((i - m_spin + 12) % 12) / 11.0));
        p->setPen(QPen(spoke, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Saved for each spoke so that the turns do not add up; moving to the centre first makes
        // the rotation go round it.
        p->save();
        p->translate(centre);
        p->rotate(i * 30.0);
        p->drawLine(QPointF(0, -inner), QPointF(0, -outer));
        p->restore();
    }
}

void TodoDelegate::paintTodo(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const TodoListModel::Row& row = m_model->row(index.row());
    const Todo& todo = row.todo;
    // Returning early is fine for the painter's state, which paint() restores.
    if (m_model->isEditing(todo.id))
        return; // the editor covers the line
    const QPalette& palette = m_view->palette();
    if (m_model->blocked())
        p->setOpacity(0.45);
    const Geometry g = m_layout.geometry(option.rect, index);

    // Only these three parts light up, and none do while the model is blocked. The fill goes down
    // first so that the icons lie on top of it.
    if (m_hoverIndex == index && !m_model->blocked() &&
        (m_hoverPart == Part::check || m_hoverPart == Part::badge || m_hoverPart == Part::menu)) {
        const QRect button = m_hoverPart == Part::check   ? g.check.adjusted(-3, -3, 3, 3)
                             : m_hoverPart == Part::badge ? g.badge
                                                          : g.menu;
        QColor fill = Theme::color(Theme::Color::quaternary, palette);
        // Scales the colour's own alpha instead of replacing it: 0.5 would become 0.3.
        fill.setAlphaF(fill.alphaF() * 0.6f);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(QRectF(button), 5, 5);
    }

    const int checkIcon = checkSize;
    p->drawPixmap(g.check.topLeft(),
                  todo.done ? symbol(Icons::Symbol::checkmarkCircleFill,
                                     Theme::color(Theme::Color::green, palette), checkIcon)
                            : symbol(Icons::Symbol::circle,
                                     Theme::color(Theme::Color::secondary, palette), checkIcon));

    // A copy, because the layout's font is shared by all rows and must not keep the strike-out of
    // a finished one.
    QFont body = m_layout.fonts().body;
    body.setStrikeOut(todo.done);
    p->setFont(body);
    p->setPen(Theme::color(todo.done ? Theme::Color::secondary : Theme::Color::primary, palette));
    p->drawText(g.text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, todo.text);

    if (todo.remindAt) {
        const QColor tint = Theme::color(Theme::Color::tint, palette);
        const QFontMetrics& callout = m_layout.fonts().calloutMetrics;
        p->drawPixmap(g.reminder.topLeft(), symbol(Icons::Symbol::clock, tint, callout.height()));
        p->setFont(m_layout.fonts().callout);
        p->setPen(tint);
        // Worked out at each paint from the model's time, so the label is only as fresh as the
        // row's last repaint.
        const QString label =
            QuickReminder::reminderLabel(*todo.remindAt, todo.repeat, m_model->now());
        p->drawText(g.reminder.adjusted(callout.height() + 4, 0, 0, 0),
                    Qt::AlignLeft | Qt::AlignVCenter, label);
    }

    // Whether a row has a badge is the layout's choice; the state only picks what is drawn in it.
    if (g.badge.isValid()) {
        const QRect icon = g.badge.adjusted(2, 2, -2, -2);
        const QColor tint = Theme::color(Theme::Color::tint, palette);
        switch (todo.guideState) {
        case GuideState::pending:
            // Gets the whole badge rather than the inset icon rectangle, since the spinner keeps a
            // margin of its own.
            paintSpinner(p, g.badge, Theme::color(Theme::Color::primary, palette));
            break;
        case GuideState::ready:
            p->drawPixmap(icon.topLeft(), symbol(m_model->isExpanded(todo.id)
                                                     ? Icons::Symbol::sparklesRectangleStackFill
                                                     : Icons::Symbol::sparkles,
                                                 tint, icon.width()));
            break;
        case GuideState::failed:
            p->drawPixmap(icon.topLeft(),
                          symbol(Icons::Symbol::exclamationmarkTriangle,
                                 Theme::color(Theme::Color::orange, palette), icon.width()));
            break;
        // A badge can be present without a guide; it then shows an arrow.
        case GuideState::none:
            p->drawPixmap(icon.topLeft(),
                          symbol(Icons::Symbol::arrowUpForwardApp, tint, icon.width()));
            break;
        }
    }
    // The dots are inset by 3 on each side, which leaves the hover fill visible around them.
    const QRect menu = g.menu.adjusted(3, 3, -3, -3);
    p->drawPixmap(menu.topLeft(),
                  symbol(Icons::Symbol::ellipsis, Theme::color(Theme::Color::secondary, palette),
                         menu.width()));
}

bool TodoDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Other kinds of help, and points on no row, are left to the base class.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = m_layout.partText(index, m_layout.partAt(option.rect, index, event->pos()));
    // A part without text, or a row that is not a to-do, also takes down a tip still showing from
    // the part before.
    if (tip.isEmpty() || m_model->row(index.row()).kind != Kind::todo) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The tip belongs to the part's rectangle and hides once the pointer leaves it, so the next
    // part can show its own.
    QToolTip::showText(
        event->globalPos(), tip, view->viewport(),
        m_layout.partRect(option.rect, index, m_layout.partAt(option.rect, index, event->pos())));
    return true;
}
