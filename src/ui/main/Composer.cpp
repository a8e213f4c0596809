/*
 * Takes a typed to-do from the field to the store and shows beforehand how its time phrase is
 * read. A change of the text runs draftChanged, which refreshes the add button and the preview;
 * Return and the add button both go through the field's submit, whose submitted signal runs add.
 * The flags m_ignoreTime and m_withAI hold what the two check boxes say until add reads them.
 * Signals of the store and the clock refresh the parts that depend on them, and applyStyle follows
 * palette and font changes.
 */
#include "ui/main/Composer.h"

#include "core/time/QuickReminder.h"
#include "core/time/Recurrence.h"
#include "core/todos/Store.h"
#include "ui/common/CheckBox.h"
#include "ui/common/EditMenu.h"
#include "ui/common/Icons.h"
#include "ui/common/MinuteClock.h"
#include "ui/common/Theme.h"
#include "ui/main/BorderlessButton.h"
#include "ui/main/ComposerField.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The field's type is a little larger than the body text, as 14 is to 13 on the original.
QFont fieldFont(const QFont& base)
{
    QFont font = Theme::font(Theme::Text::body, base);
    // A 10-point base gives about 10.8 points.
    font.setPointSizeF(font.pointSizeF() * 14.0 / 13.0);
    return font;
}

} // namespace

Composer::Composer(Store* store, MinuteClock* clock, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_clock(clock)
    , m_inputRow(new QWidget(this))
    , m_field(new ComposerField(m_inputRow))
    , m_add(new BorderlessButton(m_inputRow))
    , m_preview(new CheckBox(QString(), this))
    , m_aiSwitch(new CheckBox(QStringLiteral("AI 처리 방법 붙이기"), this))
    , m_connectAI(new BorderlessButton(QStringLiteral("AI 연결하기"), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* row = new QHBoxLayout(m_inputRow);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(8);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("할 일 입력  ·  예) 내일 오후 3시 미팅"));
    m_field->setAccessibleName(QStringLiteral("할 일 입력"));
    // The rounded row is the field's frame; it shows the focus ring instead.
    m_field->installEventFilter(this);
    EditMenu::install(m_field);
    row->addWidget(m_field, 1);
    m_add->setToolTip(QStringLiteral("추가 (Return)"));
    m_add->setAccessibleName(QStringLiteral("할 일 추가"));
    row->addWidget(m_add);
    column->addWidget(m_inputRow);

    m_preview->setToolTip(QStringLiteral("끄면 시간 표현도 원문 그대로 저장합니다."));
    // A click switches them and leaves the cursor in the field, so Return still adds what is
    // typed; Tab reaches them for the keyboard.
    m_preview->setFocusPolicy(Qt::TabFocus);
    m_aiSwitch->setFocusPolicy(Qt::TabFocus);
    column->addWidget(m_preview, 0, Qt::AlignLeading);
    column->addWidget(m_aiSwitch, 0, Qt::AlignLeading);
    m_connectAI->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    column->addWidget(m_connectAI, 0, Qt::AlignLeading);

    connect(m_field, &ComposerField::submitted, this, &Composer::add);
    connect(m_field, &ComposerField::downPressed, this, &Composer::leaveDownwards);
    connect(m_field, &QLineEdit::textChanged, this, &Composer::draftChanged);
    // A syllable still being composed is not part of the field's text, so textChanged does not
    // report it.
    connect(m_field, &ComposerField::compositionChanged, this, &Composer::refreshAddButton);
    // Goes through submit rather than straight to add, so a syllable still being composed is
    // committed before the text is read.
    connect(m_add, &BorderlessButton::clicked, m_field, &ComposerField::submit);
    connect(m_preview, &QCheckBox::toggled, this, [this](bool on) { m_ignoreTime = !on; });
    connect(m_aiSwitch, &QCheckBox::toggled, this, [this](bool on) { m_withAI = on; });
    connect(m_connectAI, &BorderlessButton::clicked, this, &Composer::openOnboardingRequested);
    connect(clock, &MinuteClock::minuteChanged, this, &Composer::refreshPreview);
    connect(m_store, &Store::providerChanged, this, &Composer::refreshAILine);
    connect(m_store, &Store::providerPathChanged, this, &Composer::refreshAILine);
    connect(m_store, &Store::fileNoticeChanged, this, &Composer::refreshEnabled);
    // Only a preview names a time ("10분 뒤" moves on every minute); an entry without one needs
    // no tick.
    clock->watch(this, [this]() -> std::optional<qint64> {
        // The clock asks this only while the composer is visible, so the preview's own hidden flag
        // is enough.
        if (m_preview->isHidden())
            return std::nullopt;
        return MinuteClock::toNextMinute();
    });

    m_aiSwitch->setChecked(m_withAI);
    applyStyle();
    // An untouched field emits no textChanged, so the first state of the button and the preview is
    // set by hand.
    draftChanged(QString());
    refreshAILine();
    refreshEnabled();
}

QList<QWidget*> Composer::tabChain() const
{
    // Some of these may be hidden at times; Tab passes over hidden widgets.
    return {m_field, m_add, m_preview, m_aiSwitch, m_connectAI};
}

void Composer::focusInput()
{
    m_field->setFocus(Qt::OtherFocusReason);
    // add leaves m_withAI alone, so a switch turned off stays off for entries typed in a row. It
    // is turned on again here, and its toggled signal updates the flag.
    if (emptyDraft())
        m_aiSwitch->setChecked(true);
}

QString Composer::draft() const
{
    return m_field->text();
}

void Composer::setDraft(const QString& draft)
{
    // Changed text emits textChanged, so the button and the preview follow just as for typing.
    m_field->setText(draft);
}

bool Composer::emptyDraft() const
{
    // Looks at committed text only, unlike ComposerField::hasDraft: while a first syllable is
    // being composed the add button is enabled although this still returns true.
    return m_field->text().trimmed().isEmpty();
}

QList<TimeList::Time> Composer::dailyTimes() const
{
    // A setting that cannot be parsed counts as no daily times.
    return TimeList::parse(m_store->timesText()).value_or(QList<TimeList::Time>());
}

void Composer::add()
{
    // Return submits even while the add button is disabled, so blank text has to be stopped here.
    if (emptyDraft())
        return;
    // Without a recognised phrase, or with the preview switched off, the text is stored as typed
    // with no reminder. A match replaces it with the parser's own text and date.
    QString text = m_field->text();
    std::optional<QDateTime> remindAt;
    std::optional<QString> repeat;
    // Parsed at the moment of submission, so "10분 뒤" counts from now, not from the preview's
    // minute.
    if (!m_ignoreTime) {
        if (const auto quick = QuickReminder::parse(text, m_store->now(), dailyTimes())) {
            text = quick->text;
            remindAt = quick->date;
            // An empty rule is passed on as no value, not as an empty string.
            if (!quick->repeat.isEmpty())
                repeat = quick->repeat;
        }
    }
    m_store->add(text, m_withAI, remindAt, repeat);
    // Only after the flags have been used: clearing runs draftChanged, which resets m_ignoreTime
    // for the next entry.
    m_field->clear();
    m_ignoreTime = false;
    // When the add button was pressed from the keyboard the focus is no longer in the field, where
    // the next entry is typed.
    m_field->setFocus(Qt::OtherFocusReason);
    refreshPreview();
}

void Composer::draftChanged(const QString& draft)
{
    // A new entry starts with its time phrase recognised again.
    if (draft.isEmpty())
        m_ignoreTime = false;
    refreshAddButton();
    refreshPreview();
}

void Composer::refreshAddButton()
{
    // The first syllable is still in the input method's hands, yet the entry has begun.
    m_add->setEnabled(m_field->hasDraft());
}

void Composer::refreshPreview()
{
    // Read once, so the phrase is parsed and its preview worded against the same moment.
    const QDateTime now = m_store->now();
    const auto quick = QuickReminder::parse(m_field->text(), now, dailyTimes());
    // Equal values mean the box is in the wrong state: hidden with a match, or not hidden without
    // one.
    if (m_preview->isHidden() == quick.has_value()) {
        m_preview->setVisible(quick.has_value());
        m_clock->rearm();
    }
    if (!quick)
        return;
    const auto repeat = Recurrence::fromRule(quick->repeat);
    // A rule that can be read is worded as a repeat; otherwise the phrase's single date is shown.
    m_preview->setText((repeat ? repeatText(*repeat, quick->date) : quick->preview(now)) +
                       QStringLiteral("에 알림"));
    // The box follows the flag here, for instance checked again after add has reset it. Blocking
    // the signals keeps this from being handled like a click.
    const QSignalBlocker quiet(m_preview);
    m_preview->setChecked(!m_ignoreTime);
}

void Composer::refreshAILine()
{
    // One of three cases: a command-line provider shows the switch, Provider::web shows neither
    // control, and anything else shows the connect button. Hiding the switch does not change
    // m_withAI, which add passes on either way.
    const bool cli = m_store->usesCLI();
    m_aiSwitch->setVisible(cli);
    m_connectAI->setVisible(!cli && m_store->provider() != Provider::web);
}

void Composer::refreshEnabled()
{
    // Nothing can be added to a file that is not written for this run.
    setEnabled(!m_store->blocked());
}

void Composer::applyStyle()
{
    const QFont base = parentWidget() ? parentWidget()->font() : font();
    const QPalette& colors = palette();
    m_field->setFont(fieldFont(base));
    // The field lies on the row's own tinted fill.
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    const QFont callout = Theme::font(Theme::Text::callout, base);
    m_preview->setFont(callout);
    m_aiSwitch->setFont(callout);
    m_connectAI->setFont(callout);

    // A font sized in points reports -1 as its own pixelSize; QFontInfo gives the size in pixels
    // that the icon needs.
    const int addSize = QFontInfo(Theme::font(Theme::Text::title2, base)).pixelSize();
    m_add->setIcon(
        Icons::icon(Icons::Symbol::plusCircleFill, Theme::color(Theme::Color::tint, colors)));
    m_add->setIconSize(QSize(addSize, addSize));

    // The label and the icons get fixed colours here, so they follow a new palette only when this
    // runs again.
    const QColor link = Theme::color(Theme::Color::tint, colors);
    m_connectAI->setLabelColor(link);
    const int sparkle = QFontInfo(callout).pixelSize();
    m_connectAI->setIcon(Icons::icon(Icons::Symbol::sparkles, link));
    m_connectAI->setIconSize(QSize(sparkle, sparkle));
}

void Composer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    QColor fill = Theme::color(Theme::Color::secondary, colors);
    // Replaces the alpha of 0.62 that the secondary colour carries, so the fill is the text colour
    // at 9 per cent.
    fill.setAlphaF(0.09f);
    // Half the width of the 1.5-pixel ring, which therefore stays within the row. The fill uses
    // the same inset, so its shape does not move when the focus comes or goes.
    const QRectF row = QRectF(m_inputRow->geometry()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setBrush(fill);
    if (m_field->hasFocus()) {
        QColor ring = Theme::color(Theme::Color::tint, colors);
        ring.setAlphaF(0.8f);
        painter.setPen(QPen(ring, 1.5));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(row, 10, 10);
}

void Composer::changeEvent(QEvent* event)
{
    // applyStyle sets fonts and palettes on the children only, so it does not bring this event
    // back.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        applyStyle();
    QWidget::changeEvent(event);
}

bool Composer::eventFilter(QObject* watched, QEvent* event)
{
    // The ring is painted by this widget, so a focus change in the field has to ask for the
    // repaint. The filter sees the event before the field does, but update only schedules the
    // painting, and hasFocus is current by then.
    if (watched == m_field &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update(m_inputRow->geometry().adjusted(-2, -2, 2, 2));
    return QWidget::eventFilter(watched, event);
}
