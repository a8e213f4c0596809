#include "ui/todos/GuideBox.h"

#include "core/tools/GuideQueue.h"
#include "core/tools/ShortText.h"
#include "ui/common/Desktop.h"
#include "ui/common/Markdown.h"
#include "ui/common/Theme.h"
#include "ui/todos/Contrast.h"

#include <QEvent>
#include <QPainter>

GuideBox::GuideBox(Desktop* desktop, QWidget* parent)
    : QLabel(parent)
    , m_desktop(desktop)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setContentsMargins(10, 10, 10, 10);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                            Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setOpenExternalLinks(false);
    // Inside the list it would take the text colour of the list's base.
    setForegroundRole(QPalette::WindowText);
    connect(this, &QLabel::linkActivated, this, [this](const QString& link) {
        // The rendering only writes openable links; checked again where the link leaves us.
        const QUrl url(link, QUrl::StrictMode);
        if (Markdown::isOpenable(url))
            m_desktop->openUrl(url);
    });
}

QColor GuideBox::fill(const QPalette& palette)
{
    // A faint box: the failure's orange and the links must read on it.
    QColor fill = Theme::color(Theme::Color::primary, palette);
    fill.setAlphaF(0.07f);
    return Contrast::composed(fill, palette.color(QPalette::Window));
}

void GuideBox::setTodo(const Todo& todo)
{
    const QString guide = todo.guide.value_or(QString());
    const bool failed = todo.guideState == GuideState::failed;
    if (guide == m_guide && failed == m_failed && !text().isEmpty())
        return;
    m_guide = guide;
    m_failed = failed;
    applyStyle();
}

int GuideBox::heightForWidth(int width) const
{
    if (width != m_measuredWidth) {
        m_measuredHeight = QLabel::heightForWidth(width);
        m_measuredWidth = width;
    }
    return m_measuredHeight;
}

void GuideBox::applyStyle()
{
    // By then the host already has its new palette; the text role follows it.
    const QPalette& host = parentWidget() ? parentWidget()->palette() : palette();
    const QColor background = fill(host);
    QPalette colors = palette();
    const QColor ink = Theme::color(m_failed ? Theme::Color::orange : Theme::Color::primary, host);
    colors.setColor(QPalette::WindowText, Contrast::readable(ink, background));
    const QColor link = Contrast::readable(Theme::color(Theme::Color::tint, host), background);
    colors.setColor(QPalette::Link, link);
    setPalette(colors);
    setFont(Theme::font(Theme::Text::callout, parentWidget() ? parentWidget()->font() : font()));
    // A hand-edited file can hold a guide of any size; it is shown cut as a tool's answer is,
    // so laying it out stays quick. Rendered again here: the links' colour is written into it.
    const QString html =
        Markdown::toHtml(ShortText::cut(m_guide, GuideQueue::maxGuideLength), link);
    if (html != text())
        setText(html);
    m_measuredWidth = -1;
}

void GuideBox::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The host's palette or font changed, or the box moved to a host: follow it.
    if (!m_styling &&
        (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange ||
         event->type() == QEvent::FontChange)) {
        m_styling = true;
        applyStyle();
        m_styling = false;
    }
}

void GuideBox::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill(parentWidget() ? parentWidget()->palette() : palette()));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    QLabel::paintEvent(event);
}
