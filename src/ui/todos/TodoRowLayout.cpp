/*
 * Computes where a row's parts go, how tall the row is and which part a point hits. For to-do rows
 * all of this goes through geometry, so heights and clicks rest on the same numbers; the done
 * bar's parts are placed in partRect. Two caches are filled from const methods: wrapped text
 * heights by to-do id, and the fonts with their metrics. rowHeight may return a one-line guess
 * until measure or a full geometry call has stored the real text height for that width.
 */
#include "ui/todos/TodoRowLayout.h"

#include "core/time/QuickReminder.h"
#include "ui/common/Theme.h"
#include "ui/todos/ListTexts.h"
#include "ui/todos/TodoListModel.h"

#include <QAbstractItemView>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

using Kind = TodoListModel::Kind;

} // namespace

TodoRowLayout::TodoRowLayout(TodoListModel* model, QAbstractItemView* view)
    : m_model(model)
    , m_view(view)
{
}

// Members are initialised in the order the struct declares them, so there the fonts must stay
// above the metrics and the metrics above the heights.
TodoRowLayout::Fonts::Fonts(const QFont& base)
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

const TodoRowLayout::Fonts& TodoRowLayout::fonts() const
{
    // Measured once: the list asks for every row's size on each layout.
    if (!m_fonts) {
        m_fonts.emplace(m_view->font());
        // The size hint gives a width even while the bar is hidden, which layoutWidth relies on.
        m_fonts->scrollBarWidth = static_cast<const QAbstractScrollArea*>(m_view)
                                      ->verticalScrollBar()
                                      ->sizeHint()
                                      .width();
    }
    return *m_fonts;
}

int TodoRowLayout::rowGap() const
{
    return m_model->isReminderList() ? 4 : 2;
}

int TodoRowLayout::layoutWidth() const
{
    auto* list = static_cast<const QAbstractScrollArea*>(m_view);
    // A list 360 wide with a frame of 1 and a bar of 14 gives 360 - 2 - 14 = 344. A list too
    // narrow for its bar still gets 1.
    return std::max(list->width() - 2 * list->frameWidth() - fonts().scrollBarWidth, 1);
}

int TodoRowLayout::textHeight(const QUuid& id, const QString& text, int width, bool exact) const
{
    auto found = m_heights.constFind(id);
    // Width and text are part of the match, so an edited to-do or a resized list misses by itself
    // and needs no clearing. Each id holds one entry, for the width measured last.
    if (found != m_heights.cend() && found->width == width && found->text == text)
        return found->height;
    const QFontMetrics& fm = fonts().bodyMetrics;
    const int line = fonts().bodyHeight;
    // The guess is not stored, or a later exact call would take it for a measured height.
    if (!exact)
        return line;
    const int height = std::max(
        fm.boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX), Qt::TextWordWrap, text).height(),
        line);
    m_heights.insert(id, Measured{width, text, height});
    return height;
}

bool TodoRowLayout::hasBadge(const QModelIndex& index) const
{
    return index.data(TodoListModel::BadgeRole).toBool();
}

void TodoRowLayout::measure(const QModelIndex& index) const
{
    // The result is dropped; the call is made for the height it stores. It starts from the
    // viewport's width as rowHeight does, so that both arrive at the same text width and the
    // stored entry is found.
    if (index.isValid() && m_model->row(index.row()).kind == Kind::todo)
        geometry(QRect(0, 0, m_view->viewport()->width(), 0), index, true, true);
}

TodoRowLayout::Geometry TodoRowLayout::geometry(const QRect& fullRect, const QModelIndex& index,
                                                bool heightOnly, bool exact) const
{
    Geometry g;
    // Without a visible scroll bar the given rectangle is wider than the layout width; cutting it
    // here keeps the text wrapped as it was measured.
    const QRect rowRect(fullRect.topLeft(),
                        QSize(std::min(fullRect.width(), layoutWidth()), fullRect.height()));
    const TodoListModel::Row& row = m_model->row(index.row());
    const int left = rowRect.left() + side;
    const int right = rowRect.right() + 1 - side;
    const int top = rowRect.top() + vertical;
    const int firstLine = fonts().bodyHeight;

    // An edited row has just a box; its other parts stay empty rectangles. Until the view has an
    // editor for it, the box is one line tall.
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

    // Centres on the first line, so the buttons stay up there when the text wraps. With a line of
    // 20, the check of 18 starts 1 below the top and a button of 22 starts 1 above it.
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
    // The text gets what the parts on both sides leave. In a row 344 wide the check covers 16 to
    // 34 and the menu 306 to 328, so the text runs from 44 to 296, 252 wide; a badge takes 32 of
    // that and leaves 220.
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
        // With heightOnly the label is empty and this width means nothing; the height is right
        // either way.
        const int width = height + 4 + callout.horizontalAdvance(label) + 4;
        g.reminder = QRect(textLeft, bottom + 4, std::min(width, textWidth), height);
        bottom = g.reminder.bottom() + 1;
    }
    // A button can reach below a single line of text: with a top of 7 and a line of 20 the text
    // ends at 27 and the menu at 28. The badge has the menu's size and height, so it needs no term
    // here.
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

int TodoRowLayout::rowHeight(const QModelIndex& index) const
{
    const int width = m_view->viewport()->width();
    const TodoListModel::Row& row = m_model->row(index.row());
    switch (row.kind) {
    case Kind::activeHeading:
    case Kind::scheduledHeading:
        return 12 + fonts().headlineMetrics.height() + 3;
    case Kind::doneBar:
        // partRect takes the 10 above and below off again to place the bar's parts, so the two
        // must change together.
        return 10 + std::max(fonts().calloutMetrics.height(), 16) + 10;
    case Kind::emptyState: {
        const QFontMetrics& large = fonts().largeTitleMetrics;
        const QFontMetrics& headline = fonts().headlineMetrics;
        const QFontMetrics& callout = fonts().calloutMetrics;
        const int calloutHeight =
            callout
                .boundingRect(QRect(0, 0, std::max(width - 2 * side, 1), INT_MAX),
                              Qt::TextWordWrap | Qt::AlignHCenter, ListTexts::emptyHint())
                .height();
        return 32 + large.height() + 8 + headline.height() + 8 + calloutHeight + 32;
    }
    case Kind::todo: {
        const QRect rect(0, 0, width, 0);
        const Geometry g = geometry(rect, index, true);
        // The rectangle starts at 0, so the bottom already includes the upper margin. A line
        // ending at 28 with no box and a gap of 2 gives 28 + 7 + 2 = 37.
        const int bottom = g.box.isValid() ? g.box.bottom() + 1 : g.lineBottom;
        return bottom + vertical + rowGap();
    }
    }
    return 0;
}

QRect TodoRowLayout::partRect(const QRect& rowRect, const QModelIndex& index, Part part) const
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
        // An empty rectangle contains no point, so partAt cannot hit the clear button while it is
        // not on offer.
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

TodoRowLayout::Part TodoRowLayout::partAt(const QRect& rowRect, const QModelIndex& index,
                                          const QPoint& pos) const
{
    if (!index.isValid())
        return Part::none;
    const TodoListModel::Row& row = m_model->row(index.row());
    if (row.kind == Kind::doneBar) {
        // The clear button goes first: a long label can stretch the toggle's rectangle across the
        // bar and under it.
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
    // Must come before the text area below, which reaches down to the end of the line and covers
    // the reminder too.
    if (g.reminder.isValid() && g.reminder.contains(pos))
        return Part::reminder;
    // The whole width between the check and the badge reacts as the text does.
    const QRect textArea(g.text.left(), rowRect.top(), g.text.width(),
                         g.lineBottom - rowRect.top());
    if (textArea.contains(pos))
        return Part::text;
    return Part::none;
}

QString TodoRowLayout::partText(const QModelIndex& index, Part part) const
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

void TodoRowLayout::clearCache()
{
    // A new font changes neither the width nor the text, so old heights would still match in
    // textHeight; they have to go along with the fonts. References taken from fonts() earlier end
    // here.
    m_heights.clear();
    m_fonts.reset();
}
