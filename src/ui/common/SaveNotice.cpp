/*
 * Paints a rounded, orange-tinted banner and fills it from the store's state. The store's signals
 * and palette changes lead to refresh, which sets the text, the colours and which of the two
 * buttons shows. The retry button runs the store's save and, once that has hidden the button,
 * hands the focus back to the widget that had it before.
 */
#include "ui/common/SaveNotice.h"

#include "core/todos/Store.h"
#include "ui/common/Icons.h"
#include "ui/common/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

SaveNotice::SaveNotice(Store* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_icon(new QLabel(this))
    , m_message(new QLabel(this))
    , m_retry(new QPushButton(QStringLiteral("다시 저장"), this))
    , m_dismiss(new QPushButton(QStringLiteral("닫기"), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignTop);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_message->setWordWrap(true);
    // The text comes partly from the store, and as plain text any markup in it shows as typed.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_message, 1, Qt::AlignTop);
    row->addWidget(m_retry, 0, Qt::AlignTop);
    m_dismiss->setFlat(true);
    m_dismiss->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_dismiss, 0, Qt::AlignTop);

    connect(m_retry, &QPushButton::clicked, this, &SaveNotice::retry);
    // A click gives the button the focus; a retry that works hides it, and the focus goes
    // back where the person was rather than to whatever follows the banner.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == m_retry && old != m_retry)
            m_focusBefore = old;
    });
    connect(m_dismiss, &QPushButton::clicked, m_store,
            [store] { store->setFileNotice(std::nullopt); });
    connect(m_store, &Store::saveFailedChanged, this, &SaveNotice::refresh);
    connect(m_store, &Store::fileNoticeChanged, this, &SaveNotice::refresh);
    connect(m_store, &Store::todosChanged, this, &SaveNotice::refresh);
    refresh();
}

void SaveNotice::retry()
{
    // Read before the save, because refresh may hide the button during it and a hidden widget
    // loses the focus. If the button still shows afterwards, the failure persists and the focus
    // stays there for another try. The remembered widget is held by a QPointer, so one deleted
    // meanwhile reads as null.
    const bool focused = m_retry->hasFocus();
    m_store->save();
    if (focused && m_retry->isHidden() && m_focusBefore && m_focusBefore->isVisible() &&
        m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

void SaveNotice::refresh()
{
    const QPalette& colors = palette();
    // Derived from the parent's font, not from the one set here earlier: with a 10-point parent
    // the banner stays at 9, while starting from its own font would take off another point at each
    // refresh.
    setFont(Theme::font(Theme::Text::callout, parentWidget() ? parentWidget()->font() : font()));
    m_icon->setPixmap(Icons::pixmap(Icons::Symbol::exclamationmarkTriangleFill,
                                    Theme::color(Theme::Color::orange, colors),
                                    fontMetrics().height(), devicePixelRatioF()));
    QPalette link = m_dismiss->palette();
    link.setColor(QPalette::ButtonText, Theme::color(Theme::Color::tint, colors));
    m_dismiss->setPalette(link);

    const bool failed = m_store->saveFailed();
    const std::optional<QString> notice = m_store->fileNotice();
    // A failed save takes precedence over the notice. With both present only the failure and its
    // retry button show, and a notice still in the store comes back when the failure clears.
    if (failed)
        m_message->setText(
            QStringLiteral("저장에 실패했습니다. 앱을 닫기 전에 다시 시도하십시오.") +
            (m_store->saveProblem() ? u' ' + *m_store->saveProblem() : QString()));
    else if (notice)
        m_message->setText(*notice);
    // With neither, the label keeps its last text and is only hidden.
    m_message->setVisible(failed || notice);
    m_retry->setVisible(failed);
    m_dismiss->setVisible(!failed && notice && !m_store->blocked());
}

void SaveNotice::changeEvent(QEvent* event)
{
    // The icon is a pixmap drawn in a fixed colour, so it has to be made anew. refresh sets the
    // palette of the dismiss button alone, not of this widget, and so does not lead back here.
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

void SaveNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::color(Theme::Color::orange, palette());
    fill.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
