/*
 * Builds the window for connecting an AI: automatic connection, a row for each command-line tool,
 * a prompt to copy, the web choice and a bottom bar that stays in view. Clicks go to the model or
 * the store, and the window changes its display when their signals come back, so it holds no
 * second copy of the choice. The build methods also collect titles, secondary labels and rows in
 * lists; refreshStates and applyStyle walk those lists and must run after everything is built.
 * Showing the window starts a new scan.
 */
#include "ui/onboarding/OnboardingView.h"

#include "core/AppInfo.h"
#include "core/connect/OnboardingModel.h"
#include "core/todos/Store.h"
#include "ui/common/AccentButton.h"
#include "ui/common/AppHeader.h"
#include "ui/common/DefaultButton.h"
#include "ui/common/Divider.h"
#include "ui/common/Icons.h"
#include "ui/common/Theme.h"
#include "ui/onboarding/BusyIndicator.h"
#include "ui/onboarding/CLIRow.h"
#include "ui/onboarding/LinkButton.h"
#include "ui/onboarding/SegmentButton.h"
#include "ui/onboarding/TintedBox.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The box's line before automatic connection has said anything; the only text of this window
// that names the machine, so it is adapted to Linux here.
const QString autoPlaceholder = QStringLiteral("이 컴퓨터에 설치된 AI를 찾아 연결합니다.");

// The model marks a finished connection with a colour emoji, which shows as an empty box on a
// desktop without a colour-emoji font; the window draws its own mark in its place.
const QString connectedEmoji = QStringLiteral("✅ ");

QLabel* wrapping(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so that characters such as angle brackets in a message are shown as they are and
    // not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A larger button, for the window's main actions.
void makeLarge(QPushButton* button)
{
    // Measured from the button's font and text at the time of the call, so the text must be set
    // before. A font height of 20 gives a minimum height of 36.
    button->setMinimumHeight(button->fontMetrics().height() + 16);
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 36);
}

QVBoxLayout* column(QWidget* section, int spacing)
{
    auto* layout = new QVBoxLayout(section);
    // The scrolled content supplies the margin of 20 around all sections; margins here would add
    // to it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

OnboardingView::OnboardingView(OnboardingModel* model, Store* store, Desktop* desktop,
                               QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_store(store)
    , m_desktop(desktop)
{
    // The width is fixed and the height may shrink to the minimum; the scroll area makes up for
    // what no longer fits.
    setFixedWidth(fullSize.width());
    setMinimumHeight(minimumHeight);
    resize(fullSize);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so its labels wrap. That is why the horizontal
    // scroll bar can be switched off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The controls inside take the focus; the scroll area follows it to keep them in view.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(18);
    m_header = new AppHeader(
        QStringLiteral("정해 둔 시각에 남은 할 일을 알려 드립니다.\nAI를 연결하면 할 일마다 처리 "
                       "방법도 함께 보여 드립니다."),
        content);
    stack->addWidget(m_header);
    stack->addWidget(buildAutoSection());
    stack->addWidget(buildCliSection());
    stack->addWidget(buildPromptSection());
    stack->addWidget(buildWebSection());
    stack->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // Divider and bottom bar are added outside the scroll area, so the button that finishes stays
    // reachable at any scroll position.
    outer->addWidget(new Divider(this));
    outer->addWidget(buildBottomBar());

    connect(m_model, &OnboardingModel::statesChanged, this, &OnboardingView::refreshStates);
    connect(m_model, &OnboardingModel::autoMessageChanged, this, &OnboardingView::refreshAuto);
    connect(m_model, &OnboardingModel::autoRunningChanged, this, &OnboardingView::refreshAuto);
    connect(m_model, &OnboardingModel::copiedChanged, this, [this] {
        // The model decides how long the text was just copied; the button merely mirrors it.
        m_copy->setText(m_model->copied() ? QStringLiteral("복사됨 ✓")
                                          : QStringLiteral("프롬프트 복사"));
    });
    connect(m_store, &Store::providerChanged, this, &OnboardingView::refreshProvider);
    connect(m_store, &Store::webTargetChanged, this, &OnboardingView::refreshWebTarget);

    // Gives the rows their first state, since the signals above tell of later changes only.
    refreshStates();
    applyStyle(); // also shows the provider and the web target
}

QSize OnboardingView::fittedSize(int availableHeight)
{
    // A height between the two limits is taken as it is. On a screen with less room the result is
    // still minimumHeight.
    return {fullSize.width(), qBound(minimumHeight, availableHeight, fullSize.height())};
}

QWidget* OnboardingView::buildAutoSection()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = column(section, 6);
    auto* title = new QLabel(QStringLiteral("자동 연결"), section);
    m_titles << title;
    layout->addWidget(title);

    auto* box = new TintedBox(section);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    m_autoMark = new QLabel(box);
    // The mark says by its picture alone that the connection worked, so a screen reader needs the
    // words.
    m_autoMark->setAccessibleName(QStringLiteral("연결됨"));
    m_autoMark->hide();
    row->addWidget(m_autoMark, 0, Qt::AlignVCenter);
    // The message gets the free width of the box, and the mark, spinner and button keep their own
    // size.
    m_autoMessage = wrapping(autoPlaceholder, box);
    m_secondaryTexts << m_autoMessage;
    row->addWidget(m_autoMessage, 1);
    m_autoBusy = new BusyIndicator(box);
    row->addWidget(m_autoBusy);
    m_autoConnect = new AccentButton(QStringLiteral("자동 연결"), box);
    makeLarge(m_autoConnect);
    row->addWidget(m_autoConnect);
    layout->addWidget(box);
    // The click goes straight to the model. The disabled button and the spinner follow from its
    // autoRunningChanged signal through refreshAuto.
    connect(m_autoConnect, &QPushButton::clicked, m_model, &OnboardingModel::autoConnect);
    return section;
}

QWidget* OnboardingView::buildCliSection()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = column(section, 8);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("직접 고르기"), section);
    m_titles << title;
    header->addWidget(title);
    header->addStretch(1);
    auto* rescan = new LinkButton(QStringLiteral("다시 확인"), section);
    rescan->setAccessibleDescription(QStringLiteral("설치된 AI CLI를 다시 찾습니다"));
    header->addWidget(rescan);
    layout->addLayout(header);
    // The found tools are not returned here; they arrive through statesChanged.
    connect(rescan, &QPushButton::clicked, m_model, &OnboardingModel::scan);

    const QList<Provider> providers = cliCases();
    for (Provider provider : providers) {
        auto* row = new CLIRow(provider, m_model, m_desktop, section);
        m_rows << row;
        layout->addWidget(row);
        // A divider goes between two rows and not after the last, so three tools get two dividers.
        // The comparison is by value and needs each provider to occur once in the list.
        if (provider != providers.last())
            layout->addWidget(new Divider(section));
    }
    return section;
}

QWidget* OnboardingView::buildPromptSection()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = column(section, 8);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("AI에 연결 맡기기"), section);
    m_titles << title;
    header->addWidget(title);
    header->addStretch(1);
    m_copy = new QPushButton(QStringLiteral("프롬프트 복사"), section);
    // Wide enough for either label, so the header does not jump when it changes.
    m_copy->setMinimumWidth(
        qMax(m_copy->fontMetrics().horizontalAdvance(QStringLiteral("프롬프트 복사")),
             m_copy->fontMetrics().horizontalAdvance(QStringLiteral("복사됨 ✓"))) +
        28);
    header->addWidget(m_copy);
    layout->addLayout(header);
    connect(m_copy, &QPushButton::clicked, m_model, &OnboardingModel::copyPrompt);

    auto* explanation = wrapping(
        QStringLiteral(
            "프롬프트를 복사해 Claude Code, Codex 또는 Gemini CLI에 붙여 넣으십시오.\nAI가 "
            "설치 및 로그인 상태를 확인하고 ") +
            AppInfo::name() + QStringLiteral("에 연결합니다."),
        section);
    // Joining this list is what gives the label its font and shade in applyStyle.
    m_secondaryTexts << explanation;
    layout->addWidget(explanation);

    m_disclosure = new QToolButton(section);
    m_disclosure->setText(QStringLiteral("프롬프트 보기"));
    m_disclosure->setAutoRaise(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_disclosure, 0, Qt::AlignLeft);

    m_promptBox = new TintedBox(section);
    auto* inside = new QVBoxLayout(m_promptBox);
    inside->setContentsMargins(10, 10, 10, 10);
    // The prompt is the text the model provides, so what is read here comes from the same place as
    // what is copied.
    m_prompt = wrapping(OnboardingModel::setupPrompt(), m_promptBox);
    m_prompt->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow the interaction flags, because QLabel sets its own focus policy with them, one
    // that a click satisfies but Tab does not. Strong focus lets the keyboard reach the text.
    m_prompt->setFocusPolicy(Qt::StrongFocus);
    m_prompt->setAccessibleName(QStringLiteral("프롬프트"));
    m_prompt->setAccessibleDescription(OnboardingModel::setupPrompt());
    m_prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    inside->addWidget(m_prompt);
    // Closed at first; applyStyle reads this same setting to choose the arrow.
    m_promptBox->setVisible(false);
    layout->addWidget(m_promptBox);
    // Not a checkable button: a pressed look would say more than the turned arrow does.
    connect(m_disclosure, &QToolButton::clicked, this, [this] {
        // isHidden reads the box's own setting, so passing it to setVisible flips the box. The
        // call to applyStyle afterwards turns the arrow and updates its spoken state.
        m_promptBox->setVisible(m_promptBox->isHidden());
        applyStyle();
    });
    return section;
}

QWidget* OnboardingView::buildWebSection()
{
    auto* section = new QWidget(this);
    QVBoxLayout* layout = column(section, 8);
    auto* title = new QLabel(QStringLiteral("CLI 없이 쓰기"), section);
    m_titles << title;
    layout->addWidget(title);

    auto* row = new QHBoxLayout;
    m_web = new QPushButton(QStringLiteral("웹 AI 쓰기"), section);
    row->addWidget(m_web);
    // With the store as context, the connection ends when either the button or the store is
    // destroyed. The icon changes later, when the store reports the new provider.
    connect(m_web, &QPushButton::clicked, m_store, [this] { m_store->setProvider(Provider::web); });

    auto* picker = new QWidget(section);
    picker->setFixedWidth(170);
    picker->setAccessibleName(QStringLiteral("웹 AI 종류"));
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(picker);
    m_chatgpt = new SegmentButton(QStringLiteral("ChatGPT"), picker);
    m_claude = new SegmentButton(QStringLiteral("Claude"), picker);
    for (QPushButton* segment : {m_chatgpt, m_claude}) {
        group->addButton(segment);
        segments->addWidget(segment);
    }
    // Checking one segment unchecks the other, so the picker shows a single choice.
    group->setExclusive(true);
    // Stored whatever the provider is, so the choice is ready when the web AI is chosen later.
    connect(m_chatgpt, &QPushButton::clicked, m_store,
            [this] { m_store->setWebTarget(WebTarget::chatgpt); });
    connect(m_claude, &QPushButton::clicked, m_store,
            [this] { m_store->setWebTarget(WebTarget::claude); });
    row->addWidget(picker);
    row->addStretch(1);

    auto* noAI = new LinkButton(QStringLiteral("AI 없이 쓰기"), section);
    row->addWidget(noAI);
    // Choosing no AI is a provider like the others, so the bottom bar names it in the same way.
    connect(noAI, &QPushButton::clicked, m_store, [this] { m_store->setProvider(Provider::none); });
    layout->addLayout(row);

    m_webNote =
        wrapping(QStringLiteral("웹 AI를 선택하면 할 일 옆 ↗ 버튼으로 브라우저에서 처리 방법을 "
                                "물어볼 수 있습니다."),
                 section);
    // Kept out of the list of secondary texts because applyStyle gives it the smaller caption
    // font.
    layout->addWidget(m_webNote);
    return section;
}

QWidget* OnboardingView::buildBottomBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 14, 14, 14);
    m_current = new QLabel(bar);
    m_current->setTextFormat(Qt::PlainText);
    m_secondaryTexts << m_current;
    row->addWidget(m_current, 1);
    m_done = new QPushButton(QStringLiteral("완료"), bar);
    // Qt lets Return press a default button in a dialog, and this is a plain widget. The
    // DefaultButton helper, called from keyPressEvent, takes on that part.
    m_done->setDefault(true);
    m_defaultButton = new DefaultButton(this, m_done);
    makeLarge(m_done);
    row->addWidget(m_done);
    connect(m_done, &QPushButton::clicked, this, [this] {
        // Stored before the signal, so whoever closes the window on it already finds the
        // onboarding marked as done.
        m_store->setOnboarded(true);
        emit doneRequested();
    });
    return bar;
}

void OnboardingView::refreshStates()
{
    // The rows come first, because refreshAuto looks at their states to decide whether automatic
    // connection may start.
    for (CLIRow* row : std::as_const(m_rows))
        row->setState(m_model->state(row->provider()));
    refreshAuto();
}

void OnboardingView::refreshAuto()
{
    // Before the model has a message the box falls back to its placeholder.
    QString message = m_model->autoMessage().value_or(autoPlaceholder);
    const bool connected = message.startsWith(connectedEmoji);
    // The mark and the space after it are cut from the text, and the drawn symbol appears in their
    // place. Any other message stays whole and hides the symbol.
    if (connected)
        message.remove(0, connectedEmoji.size());
    m_autoMessage->setText(message);
    m_autoMark->setVisible(connected);
    // Drawn as tall as the message's font, so it lines up with the text; it is drawn again here
    // after a change of font or palette.
    if (connected)
        m_autoMark->setPixmap(Icons::pixmap(
            Icons::Symbol::checkmarkCircleFill, Theme::color(Theme::Color::green, palette()),
            m_autoMessage->fontMetrics().height(), devicePixelRatioF()));
    m_autoBusy->setVisible(m_model->autoRunning());
    bool checking = false;
    for (CLIRow* row : std::as_const(m_rows))
        checking = checking || row->state().kind == ConnState::Kind::checking;
    // One row still being searched is enough to block the button, as is a run in progress.
    // Automatic connection thus starts from finished search results.
    m_autoConnect->setEnabled(!m_model->autoRunning() && !checking);
}

void OnboardingView::refreshProvider()
{
    m_current->setText(QStringLiteral("지금 쓰는 AI: ") + displayName(m_store->provider()));
    // The web button is not checkable, so its icon shows the choice: a check mark in the accent
    // colour, or else the globe.
    const bool web = m_store->provider() == Provider::web;
    m_web->setIcon(
        Icons::icon(web ? Icons::Symbol::checkmarkCircleFill : Icons::Symbol::globe,
                    Theme::color(web ? Theme::Color::tint : Theme::Color::primary, palette())));
    // The icon means nothing to a screen reader, so the choice is also put in words, and cleared
    // when another provider is used.
    m_web->setAccessibleDescription(web ? QStringLiteral("선택됨") : QString());
}

void OnboardingView::refreshWebTarget()
{
    const bool claude = m_store->webTarget() == WebTarget::claude;
    // setChecked does not emit clicked, so showing the stored target does not write it back. When
    // the choice moves from Claude to ChatGPT, the exclusive group ignores the first call, as its
    // checked button cannot be unchecked directly; the second call checks ChatGPT and thereby
    // unchecks Claude.
    m_claude->setChecked(claude);
    m_chatgpt->setChecked(!claude);
}

void OnboardingView::applyStyle()
{
    const QPalette& colors = palette();
    for (QLabel* title : std::as_const(m_titles))
        title->setFont(Theme::font(Theme::Text::headline, font()));
    // Works on a copy of the label's palette and replaces the text colour alone.
    const auto secondary = [&](QLabel* label, Theme::Text style) {
        label->setFont(Theme::font(style, font()));
        QPalette shade = label->palette();
        shade.setColor(QPalette::WindowText, Theme::color(Theme::Color::secondary, colors));
        label->setPalette(shade);
    };
    for (QLabel* label : std::as_const(m_secondaryTexts))
        secondary(label, Theme::Text::callout);
    secondary(m_webNote, Theme::Text::caption);
    m_prompt->setFont(Theme::font(Theme::Text::monospaced, font()));

    // Follows the fonts above, because the mark takes its height from the message's font.
    refreshAuto();

    const QColor arrow = Theme::color(Theme::Color::secondary, colors);
    // Asks for the box's own setting, which is right even before the window is shown.
    const bool open = !m_promptBox->isHidden();
    m_disclosure->setIcon(
        Icons::icon(open ? Icons::Symbol::chevronDown : Icons::Symbol::chevronRight, arrow));
    m_disclosure->setAccessibleDescription(open ? QStringLiteral("펼쳐짐")
                                                : QStringLiteral("접힘"));
    // The icon of the web button is coloured from the palette, so it has to be made again too.
    refreshProvider();
    refreshWebTarget();
}

void OnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimized window is restored.
    // That is no new opening, so neither the scan nor the move of the focus is repeated.
    if (event->spontaneous())
        return;
    // Tools may have been installed or logged in since the window was last open.
    m_model->scan();
    // Starts at the button that finishes, so a user who needs no change can close the window from
    // the keyboard.
    m_done->setFocus(Qt::OtherFocusReason);
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    // Return arrives here when the focused widget did not use it, and then counts as pressing the
    // default button.
    if (DefaultButton::isReturn(event)) {
        m_defaultButton->press();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::changeEvent(QEvent* event)
{
    // Fonts and shades were set on the children one by one and do not follow the window by
    // themselves. applyStyle leaves the view's own font and palette alone, so it does not trigger
    // this again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        applyStyle();
    QWidget::changeEvent(event);
}
