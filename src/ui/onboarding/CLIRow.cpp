/*
 * Shows the connection state of one tool as a symbol or spinner, a line of detail and a set of
 * buttons. The state comes in through setState, and refresh derives the whole look from it, so no
 * other method has to keep widgets in step. The buttons do not change the state themselves: they
 * ask the model to test the connection or the desktop to open something. The detail text is cut to
 * two rows for the label's current width, so it is fitted again when the label is resized as well
 * as when the state changes.
 */
#include "ui/onboarding/CLIRow.h"

#include "ui/common/Desktop.h"
#include "ui/common/Icons.h"
#include "ui/common/Theme.h"
#include "ui/onboarding/BusyIndicator.h"
#include "ui/onboarding/InstallationPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

using Kind = ConnState::Kind;

// Wide enough for the 16 pixel symbol, and the same for symbol and spinner, so the texts stay in
// place when one replaces the other.
constexpr int iconWidth = 18;

// The text as the label would wrap it at `width`, cut after its second row with an ellipsis,
// so a long failure message cannot push the other rows out of the window.
QString fitTwoRows(const QString& text, const QFont& font, int width)
{
    // Without a usable width there is nothing to wrap against. The label's resize event leads to
    // another fit once the layout has given it one.
    if (width <= 0)
        return text;
    QString flowing = text;
    // QTextLayout breaks a row at a line separator, not at a newline. One character replaces one
    // character.
    flowing.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(flowing, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    QTextLine second;
    bool more = false;
    if (first.isValid()) {
        // The width has to be set before the next line is created, because it decides where that
        // line begins.
        first.setLineWidth(width);
        second = layout.createLine();
        if (second.isValid()) {
            second.setLineWidth(width);
            // A third row is created just to learn whether text is left over; its content does not
            // matter.
            more = layout.createLine().isValid();
        }
    }
    layout.endLayout();
    // The original text is returned, not the copy with separators, so fitDetail can tell by
    // comparing that nothing was cut.
    if (!more)
        return text;
    // If the text wraps into rows A, B and C, the head is A and the tail is B and C together,
    // which elidedText then cuts to one row. Line breaks in the tail become spaces, as that row
    // has to hold it all.
    const QString head = flowing.left(second.textStart()).trimmed();
    QString tail = flowing.mid(second.textStart());
    tail.replace(QChar::LineSeparator, u' ');
    return head + u'\n' + QFontMetrics(font).elidedText(tail.trimmed(), Qt::ElideRight, width);
}

// What a screen reader says for the symbol, which shows the state without words.
QString stateName(Kind kind)
{
    switch (kind) {
    case Kind::found:
        return QStringLiteral("찾음");
    case Kind::needsLogin:
        return QStringLiteral("로그인 필요");
    case Kind::ok:
        return QStringLiteral("연결됨");
    case Kind::failed:
        return QStringLiteral("연결 실패");
    case Kind::notFound:
        return QStringLiteral("설치되지 않음");
    // The busy kinds are listed instead of a default label, so a compiler that checks enum
    // switches can point out a kind added later.
    case Kind::testing:
    case Kind::checking:
        break;
    }
    return QStringLiteral("진행 중");
}

} // namespace

CLIRow::CLIRow(Provider provider, OnboardingModel* model, Desktop* desktop, QWidget* parent)
    : QWidget(parent)
    , m_provider(provider)
    , m_model(model)
    , m_desktop(desktop)
    , m_icon(new QLabel(this))
    , m_busy(new BusyIndicator(this))
    , m_name(new QLabel(displayName(provider), this))
    , m_detail(new QLabel(this))
    , m_actionBox(new QWidget(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(10);

    auto* iconFrame = new QWidget(this);
    iconFrame->setFixedWidth(iconWidth);
    auto* iconLayout = new QHBoxLayout(iconFrame);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    // Symbol and spinner share this frame, and refresh shows one of the two at a time.
    iconLayout->addWidget(m_icon, 0, Qt::AlignCenter);
    iconLayout->addWidget(m_busy, 0, Qt::AlignCenter);
    row->addWidget(iconFrame);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    // The row watches the label because its width can change without any change of state.
    m_detail->installEventFilter(this);
    texts->addWidget(m_detail);
    // The texts take the free width, so a long path wraps instead of pushing the buttons out.
    row->addLayout(texts, 1);

    auto* actions = new QHBoxLayout(m_actionBox);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    // All five buttons are created once, in the order they appear; refresh then decides which of
    // them show. The layout of the action box must exist by now, since addAction adds to it.
    m_connect = addAction(QStringLiteral("연결"));
    m_login = addAction(QStringLiteral("로그인"));
    m_recheck = addAction(QStringLiteral("다시 확인"));
    m_retest = addAction(QStringLiteral("다시 테스트"));
    m_install = addAction(QStringLiteral("설치 방법"));
    row->addWidget(m_actionBox, 0, Qt::AlignVCenter);

    // Three buttons run the same test under different labels. The path is read at the time of the
    // click, so it belongs to the current state, and a state without a path starts nothing.
    const auto test = [this] {
        if (const std::optional<QString> path = m_state.pathIfAny())
            m_model->connect(m_provider, *path);
    };
    connect(m_connect, &QPushButton::clicked, this, test);
    connect(m_recheck, &QPushButton::clicked, this, test);
    connect(m_retest, &QPushButton::clicked, this, test);
    connect(m_login, &QPushButton::clicked, this,
            [this] { m_desktop->openLoginTerminal(m_provider, m_state.path); });
    connect(m_install, &QPushButton::clicked, this, [this] {
        if (const std::optional<QUrl> url = InstallationPage::url(m_provider))
            m_desktop->openUrl(*url);
    });
    // setState skips a state equal to the current one, so a row whose first state is the default
    // would stay undrawn without this call.
    refresh();
}

QPushButton* CLIRow::addAction(const QString& text)
{
    auto* button = new QPushButton(text, m_actionBox);
    m_actionBox->layout()->addWidget(button);
    return button;
}

void CLIRow::setState(const ConnState& state)
{
    // The window hands a state to all rows whenever the model reports a change; rows that did not
    // change stop here.
    if (state == m_state)
        return;
    m_state = state;
    refresh();
}

QString CLIRow::detail() const
{
    switch (m_state.kind) {
    case Kind::found:
        // The bare path tells the user which installation was found.
        return m_state.path;
    case Kind::testing:
        return QStringLiteral("연결 확인 중… (최대 1~2분)");
    case Kind::needsLogin:
        return QStringLiteral("로그인이 필요해요");
    case Kind::ok:
        return QStringLiteral("연결됨 · ") + m_state.path;
    case Kind::failed:
        return m_state.message;
    case Kind::checking:
        return QStringLiteral("찾는 중…");
    case Kind::notFound:
        return QStringLiteral("설치되지 않음 · ") + InstallationPage::planText(m_provider);
    }
    return {};
}

QList<QPushButton*> CLIRow::actions() const
{
    QList<QPushButton*> shown;
    for (QPushButton* button : {m_connect, m_login, m_recheck, m_retest, m_install}) {
        // isHidden reads the button's own setting. isVisible would be false for all of them until
        // the window is shown. While a test or search runs, the result is empty.
        if (!button->isHidden())
            shown << button;
    }
    return shown;
}

void CLIRow::refresh()
{
    const QPalette& colors = palette();
    const Kind kind = m_state.kind;
    const bool busy = kind == Kind::testing || kind == Kind::checking;
    m_busy->setVisible(busy);
    m_icon->setVisible(!busy);

    // These defaults serve a tool that was found but not tested. The busy kinds share them too,
    // though their symbol is hidden.
    Icons::Symbol symbol = Icons::Symbol::circle;
    Theme::Color tone = Theme::Color::secondary;
    Theme::Color detailTone = Theme::Color::secondary;
    switch (kind) {
    case Kind::needsLogin:
        symbol = Icons::Symbol::personCropCircleBadgeExclamationmark;
        tone = detailTone = Theme::Color::orange;
        break;
    case Kind::ok:
        symbol = Icons::Symbol::checkmarkCircleFill;
        tone = detailTone = Theme::Color::green;
        break;
    case Kind::failed:
        symbol = Icons::Symbol::xmarkCircle;
        tone = detailTone = Theme::Color::red;
        break;
    case Kind::notFound:
        symbol = Icons::Symbol::circleDashed;
        // Only the symbol is dimmed here; the text keeps the secondary shade so the plan stays
        // readable.
        tone = Theme::Color::tertiary;
        break;
    case Kind::found:
    case Kind::testing:
    case Kind::checking:
        break;
    }
    // The pixel ratio goes into the pixmap so the symbol stays sharp on a scaled screen.
    m_icon->setPixmap(Icons::pixmap(symbol, Theme::color(tone, colors), 16, devicePixelRatioF()));
    m_icon->setAccessibleName(stateName(kind));

    QFont nameFont = Theme::font(Theme::Text::body, font());
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);
    m_detail->setFont(Theme::font(Theme::Text::caption, font()));
    QPalette detailColors = m_detail->palette();
    detailColors.setColor(QPalette::WindowText, Theme::color(detailTone, colors));
    m_detail->setPalette(detailColors);
    // Has to follow setFont, because the cut is measured with the label's font.
    fitDetail();

    // A failed test offers the same button as a tool not yet tested, so the user can try again.
    m_connect->setVisible(kind == Kind::found || kind == Kind::failed);
    m_login->setVisible(kind == Kind::needsLogin);
    m_recheck->setVisible(kind == Kind::needsLogin);
    m_retest->setVisible(kind == Kind::ok);
    m_install->setVisible(kind == Kind::notFound);
    // With the whole box hidden, the texts get its width while the spinner turns.
    m_actionBox->setVisible(!busy);

    // A screen reader reads the row, and each of its buttons, with the tool and its state.
    const QString spoken = displayName(m_provider) + QStringLiteral(": ") + detail();
    setAccessibleName(spoken);
    m_detail->setAccessibleName(detail());
    for (QPushButton* button : {m_connect, m_login, m_recheck, m_retest, m_install})
        button->setAccessibleDescription(spoken);
}

void CLIRow::fitDetail()
{
    const QString full = detail();
    const QString shown = fitTwoRows(full, m_detail->font(), m_detail->width());
    m_detail->setText(shown);
    // The tooltip carries the whole text when the label had to cut it, and is cleared when it did
    // not.
    m_detail->setToolTip(shown == full ? QString() : full);
}

bool CLIRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_detail && event->type() == QEvent::Resize)
        fitDetail();
    // The event is passed on, so the label still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void CLIRow::changeEvent(QEvent* event)
{
    // The symbol's pixmap and the cut of the text depend on palette and font, so both are made
    // again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        refresh();
    QWidget::changeEvent(event);
}
