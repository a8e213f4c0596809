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

constexpr int side = 16;    // row margin left and right
constexpr int vertical = 7; // row margin above and below
constexpr int checkSize = 18;
constexpr int spacing = 10; // between the line's parts
constexpr int buttonSize = 22;
constexpr int guideIndent = 25;

using Kind = TodoListModel::Kind;

} // namespace

TodoDelegate::TodoDelegate(TodoListModel* model, QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_model(model)
    , m_view(view)
{
}

TodoDelegate::Fonts::Fonts(const QFont& base)
    : body(Theme::font(Theme::Text::body, base))
    , callout(Theme::font(Theme::Text::callout, base))
    , headline(Theme::font(Theme::Text::headline, base))
    , largeTitle(Theme::font(Theme::Text::largeTitle, base))
    , bodyMetrics(body)
    , calloutMetrics(callout)
    , headlineMetrics(headline)
    , largeTitleMetrics(largeTitle)
    , bodyHeight(bodyMetrics.height())
    , calloutHeight(calloutMetrics.height())
{
}

const TodoDelegate::Fonts& TodoDelegate::fonts() const
{
    // Measured once: the list asks for every row's size on each layout.
    if (!m_fonts) {
        m_fonts.emplace(m_view->font());
        m_fonts->scrollBarWidth = static_cast<const QAbstractScrollArea*>(m_view)
                                      ->verticalScrollBar()
                                      ->sizeHint()
                                      .width();
    }
    return *m_fonts;
}

void TodoDelegate::clearCache()
{
    m_heights.clear();
    m_fonts.reset();
}

int TodoDelegate::rowGap() const
{
    return m_model->isReminderList() ? 4 : 2;
}

void TodoDelegate::setHover(const QModelIndex& index, Part part)
{
    m_hoverIndex = index;
    m_hoverPart = part;
}

QPixmap TodoDelegate::symbol(Icons::Symbol s, const QColor& color, int size) const
{
    const qreal ratio = m_view->devicePixelRatioF();
    const QString key =
        QStringLiteral("%1/%2/%3/%4").arg(int(s)).arg(color.rgba(), 0, 16).arg(size).arg(ratio);
    auto found = m_symbols.constFind(key);
    if (found != m_symbols.cend())
        return *found;
    const QPixmap pixmap = Icons::pixmap(s, color, size, ratio);
    m_symbols.insert(key, pixmap);
    return pixmap;
}

int TodoDelegate::layoutWidth() const
{
    auto* list = static_cast<const QAbstractScrollArea*>(m_view);
    return std::max(list->width() - 2 * list->frameWidth() - fonts().scrollBarWidth, 1);
}

int TodoDelegate::textHeight(const QUuid& id, const QString& text, int width, bool exact) const
{
    auto found = m_heights.constFind(id);
    if (found != m_heights.cend() && found->width == width && found->text == text)
        return found->height;
    const QFontMetrics& fm = fonts().bodyMetrics;
    const int line = fonts().bodyHeight;
    if (!exact)
        return line;
    const int height = std::max(
        fm.boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX), Qt::TextWordWrap, text).height(),
        line);
    m_heights.insert(id, Measured{width, text, height});
    return height;
}

bool TodoDelegate::hasBadge(const QModelIndex& index) const
{
    return index.data(TodoListModel::BadgeRole).toBool();
}

void TodoDelegate::measure(const QModelIndex& index) const
{
    if (index.isValid() && m_model->row(index.row()).kind == Kind::todo)
        geometry(QRect(0, 0, m_view->viewport()->width(), 0), index, true, true);
}

TodoDelegate::Geometry TodoDelegate::geometry(const QRect& fullRect, const QModelIndex& index,
                                              bool heightOnly, bool exact) const
{
    Geometry g;
    const QRect rowRect(fullRect.topLeft(),
                        QSize(std::min(fullRect.width(), layoutWidth()), fullRect.height()));
    const TodoListModel::Row& row = m_model->row(index.row());
    const int left = rowRect.left() + side;
    const int right = rowRect.right() + 1 - side;
    const int top = rowRect.top() + vertical;
    const int firstLine = fonts().bodyHeight;

    if (m_model->isEditing(row.todo.id)) {
        QWidget* editor = m_view->indexWidget(index);
        const int width = right - left;
        const int height = !editor                       ? firstLine
                           : editor->hasHeightForWidth() ? editor->heightForWidth(width)
                                                         : editor->sizeHint().height();
        g.box = QRect(left, top, width, height);
        g.lineBottom = g.box.bottom() + 1;
        return g;
    }

    auto centredOnFirstLine = [&](int x, int size) {
        return QRect(x, top + (firstLine - size) / 2, size, size);
    };
    g.check = centredOnFirstLine(left, checkSize);
    g.menu = centredOnFirstLine(right - buttonSize, buttonSize);
    int textRight = g.menu.left() - spacing;
    if (hasBadge(index)) {
        g.badge = centredOnFirstLine(textRight - buttonSize, buttonSize);
        textRight = g.badge.left() - spacing;
    }
    const int textLeft = g.check.right() + 1 + spacing;
    const int textWidth = std::max(textRight - textLeft, 1);
    g.text = QRect(textLeft, top, textWidth,
                   textHeight(row.todo.id, row.todo.text, textWidth, exact || !heightOnly));
    int bottom = g.text.bottom() + 1;
    if (row.todo.remindAt) {
        const QFontMetrics& callout = fonts().calloutMetrics;
        // The label's width only matters for painting and clicks, not for the row's height.
        const QString label =
            heightOnly
                ? QString()
                : QuickReminder::reminderLabel(*row.todo.remindAt, row.todo.repeat, m_model->now());
        // A little slack: the painter's shaping of mixed Hangul and digits can run a pixel over.
        const int height = fonts().calloutHeight;
        const int width = height + 4 + callout.horizontalAdvance(label) + 4;
        g.reminder = QRect(textLeft, bottom + 4, std::min(width, textWidth), height);
        bottom = g.reminder.bottom() + 1;
    }
    g.lineBottom = std::max({bottom, g.check.bottom() + 1, g.menu.bottom() + 1});
    // Asked of the model first: the view's lookup makes a persistent index, for every row of
    // every layout.
    const bool guideShown = row.todo.guide && m_model->isExpanded(row.todo.id);
    if (QWidget* box = guideShown ? m_view->indexWidget(index) : nullptr) {
        const int x = left + guideIndent;
        const int width = right - x;
        g.box =
            QRect(x, g.lineBottom + 6, width,
                  box->hasHeightForWidth() ? box->heightForWidth(width) : box->sizeHint().height());
    }
    return g;
}

QSize TodoDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int width = m_view->viewport()->width();
    const TodoListModel::Row& row = m_model->row(index.row());
    switch (row.kind) {
    case Kind::activeHeading:
    case Kind::scheduledHeading:
        return {width, 12 + fonts().headlineMetrics.height() + 3};
    case Kind::doneBar:
        return {width, 10 + std::max(fonts().calloutMetrics.height(), 16) + 10};
    case Kind::emptyState: {
        const QFontMetrics& large = fonts().largeTitleMetrics;
        const QFontMetrics& headline = fonts().headlineMetrics;
        const QFontMetrics& callout = fonts().calloutMetrics;
        const int calloutHeight =
            callout
                .boundingRect(QRect(0, 0, std::max(width - 2 * side, 1), INT_MAX),
                              Qt::TextWordWrap | Qt::AlignHCenter, ListTexts::emptyHint())
                .height();
        return {width, 32 + large.height() + 8 + headline.height() + 8 + calloutHeight + 32};
    }
    case Kind::todo: {
        const QRect rect(0, 0, width, 0);
        const Geometry g = geometry(rect, index, true);
        const int bottom = g.box.isValid() ? g.box.bottom() + 1 : g.lineBottom;
        return {width, bottom + vertical + rowGap()};
    }
    }
    return {width, 0};
}

void TodoDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    editor->setGeometry(geometry(option.rect, index).box);
}

void TodoDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    const TodoListModel::Row& row = m_model->row(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool focused = m_keyboardPlace && (option.state & QStyle::State_HasFocus) &&
                         (row.kind == Kind::todo || row.kind == Kind::doneBar);
    if (focused) {
        // The keyboard's place in the list, visible in both palettes.
        QColor fill = Theme::color(Theme::Color::tint, option.palette);
        fill.setAlphaF(0.14f);
        p->setPen(QPen(Theme::color(Theme::Color::tint, option.palette), 1));
        p->setBrush(fill);
        const QRect area = option.rect.adjusted(4, 0, -4, -rowGap());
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
    const QFont& headline = fonts().headline;
    const QFontMetrics& fm = fonts().headlineMetrics;
    const int baseline = rect.top() + 12 + fm.ascent();
    p->setFont(headline);
    p->setPen(Theme::color(Theme::Color::primary, palette));
    p->drawText(rect.left() + side, baseline, title);
    const int x = rect.left() + side + fm.horizontalAdvance(title) + 6;
    p->setFont(fonts().body);
    p->setPen(Theme::color(Theme::Color::secondary, palette));
    p->drawText(x, baseline, QString::number(count));
}

void TodoDelegate::paintDoneBar(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const QPalette& palette = m_view->palette();
    const QColor secondary = Theme::color(Theme::Color::secondary, palette);
    const QFontMetrics& fm = fonts().calloutMetrics;
    p->setFont(fonts().callout);
    const QRect toggle = partRect(option.rect, index, Part::doneToggle);
    const int iconSize = fm.height();
    p->drawPixmap(
        toggle.left(), toggle.top() + (toggle.height() - iconSize) / 2,
        symbol(m_model->showDone() ? Icons::Symbol::chevronDown : Icons::Symbol::chevronRight,
               secondary, iconSize));
    p->setPen(secondary);
    p->drawText(toggle.adjusted(iconSize + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(Qt::DisplayRole).toString());
    const QRect clear = partRect(option.rect, index, Part::clearDone);
    if (clear.isValid()) {
        p->setPen(Theme::color(Theme::Color::tint, palette));
        p->drawText(clear, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("모두 지우기"));
    }
}

void TodoDelegate::paintEmptyState(QPainter* p, const QRect& rect) const
{
    const QPalette& palette = m_view->palette();
    const QColor secondary = Theme::color(Theme::Color::secondary, palette);
    const QFontMetrics& large = fonts().largeTitleMetrics;
    const QFont& headline = fonts().headline;
    int y = rect.top() + 32;
    const int icon = large.height();
    p->drawPixmap(rect.center().x() - icon / 2, y,
                  symbol(Icons::Symbol::checkmarkCircle, secondary, icon));
    y += icon + 8;
    p->setFont(headline);
    p->setPen(Theme::color(Theme::Color::primary, palette));
    const int headlineHeight = fonts().headlineMetrics.height();
    p->drawText(QRect(rect.left(), y, rect.width(), headlineHeight), Qt::AlignCenter,
                ListTexts::empty());
    y += headlineHeight + 8;
    p->setFont(fonts().callout);
    p->setPen(secondary);
    p->drawText(QRect(rect.left() + side, y, rect.width() - 2 * side, rect.bottom() - y),
                Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, ListTexts::emptyHint());
}

void TodoDelegate::paintSpinner(QPainter* p, const QRect& rect, const QColor& color) const
{
    // Twelve spokes, the brightest one turning: the mini activity indicator.
    const QPointF centre = QRectF(rect).center();
    const qreal outer = std::min(rect.width(), rect.height()) / 2.0 - 3;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 12; ++i) {
        QColor spoke = color;
        spoke.setAlphaF(float(0.2 + 0.8 * ((i - m_spin + 12) % 12) / 11.0));
        p->setPen(QPen(spoke, 1.6, Qt::SolidLine, Qt::RoundCap));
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
    if (m_model->isEditing(todo.id))
        return; // the editor covers the line
    const QPalette& palette = m_view->palette();
    if (m_model->blocked())
        p->setOpacity(0.45);
    const Geometry g = geometry(option.rect, index);

    if (m_hoverIndex == index && !m_model->blocked() &&
        (m_hoverPart == Part::check || m_hoverPart == Part::badge || m_hoverPart == Part::menu)) {
        const QRect button = m_hoverPart == Part::check   ? g.check.adjusted(-3, -3, 3, 3)
                             : m_hoverPart == Part::badge ? g.badge
                                                          : g.menu;
        QColor fill = Theme::color(Theme::Color::quaternary, palette);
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

    QFont body = fonts().body;
    body.setStrikeOut(todo.done);
    p->setFont(body);
    p->setPen(Theme::color(todo.done ? Theme::Color::secondary : Theme::Color::primary, palette));
    p->drawText(g.text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, todo.text);

    if (todo.remindAt) {
        const QColor tint = Theme::color(Theme::Color::tint, palette);
        const QFontMetrics& callout = fonts().calloutMetrics;
        p->drawPixmap(g.reminder.topLeft(), symbol(Icons::Symbol::clock, tint, callout.height()));
        p->setFont(fonts().callout);
        p->setPen(tint);
        const QString label =
            QuickReminder::reminderLabel(*todo.remindAt, todo.repeat, m_model->now());
        p->drawText(g.reminder.adjusted(callout.height() + 4, 0, 0, 0),
                    Qt::AlignLeft | Qt::AlignVCenter, label);
    }

    if (g.badge.isValid()) {
        const QRect icon = g.badge.adjusted(2, 2, -2, -2);
        const QColor tint = Theme::color(Theme::Color::tint, palette);
        switch (todo.guideState) {
        case GuideState::pending:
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
        case GuideState::none:
            p->drawPixmap(icon.topLeft(),
                          symbol(Icons::Symbol::arrowUpForwardApp, tint, icon.width()));
            break;
        }
    }
    const QRect menu = g.menu.adjusted(3, 3, -3, -3);
    p->drawPixmap(menu.topLeft(),
                  symbol(Icons::Symbol::ellipsis, Theme::color(Theme::Color::secondary, palette),
                         menu.width()));
}

QRect TodoDelegate::partRect(const QRect& rowRect, const QModelIndex& index, Part part) const
{
    if (part == Part::doneToggle || part == Part::clearDone) {
        const QFontMetrics& fm = fonts().calloutMetrics;
        const QRect inner(rowRect.left() + side, rowRect.top() + 10,
                          std::min(rowRect.width(), layoutWidth()) - 2 * side,
                          rowRect.height() - 20);
        if (part == Part::doneToggle) {
            const int width =
                fm.height() + 4 + fm.horizontalAdvance(index.data(Qt::DisplayRole).toString());
            return QRect(inner.left(), inner.top(), std::min(width, inner.width()), inner.height());
        }
        if (!m_model->showDone() || m_model->blocked())
            return {};
        const int width = fm.horizontalAdvance(QStringLiteral("모두 지우기"));
        return QRect(inner.right() + 1 - width, inner.top(), width, inner.height());
    }
    const Geometry g = geometry(rowRect, index);
    switch (part) {
    case Part::check:
        return g.check;
    case Part::text:
        return g.text;
    case Part::reminder:
        return g.reminder;
    case Part::badge:
        return g.badge;
    case Part::menu:
        return g.menu;
    default:
        return {};
    }
}

TodoDelegate::Part TodoDelegate::partAt(const QRect& rowRect, const QModelIndex& index,
                                        const QPoint& pos) const
{
    if (!index.isValid())
        return Part::none;
    const TodoListModel::Row& row = m_model->row(index.row());
    if (row.kind == Kind::doneBar) {
        for (Part part : {Part::clearDone, Part::doneToggle})
            if (partRect(rowRect, index, part).contains(pos))
                return part;
        return Part::none;
    }
    if (row.kind != Kind::todo || m_model->isEditing(row.todo.id))
        return Part::none;
    const Geometry g = geometry(rowRect, index);
    // The check and the buttons take a little more than their drawing, as a button would.
    if (g.check.adjusted(-4, -4, 4, 4).contains(pos))
        return Part::check;
    if (g.menu.contains(pos))
        return Part::menu;
    if (g.badge.isValid() && g.badge.contains(pos))
        return Part::badge;
    if (g.reminder.isValid() && g.reminder.contains(pos))
        return Part::reminder;
    // The whole width between the check and the badge reacts as the text does.
    const QRect textArea(g.text.left(), rowRect.top(), g.text.width(),
                         g.lineBottom - rowRect.top());
    if (textArea.contains(pos))
        return Part::text;
    return Part::none;
}

QString TodoDelegate::partText(const QModelIndex& index, Part part) const
{
    const TodoListModel::Row& row = m_model->row(index.row());
    switch (part) {
    case Part::check:
        return row.todo.done ? QStringLiteral("완료 취소") : QStringLiteral("완료");
    case Part::reminder:
        return QStringLiteral("예약 변경");
    case Part::menu:
        return QStringLiteral("할 일 메뉴");
    case Part::badge:
        return index.data(TodoListModel::BadgeTipRole).toString();
    default:
        return {};
    }
}

bool TodoDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = partText(index, partAt(option.rect, index, event->pos()));
    if (tip.isEmpty() || m_model->row(index.row()).kind != Kind::todo) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view->viewport(),
                       partRect(option.rect, index, partAt(option.rect, index, event->pos())));
    return true;
}
