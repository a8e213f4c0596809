#include "ui/todos/GuideBox.h"

#include "core/tools/GuideQueue.h"
#include "core/tools/ShortText.h"
#include "ui/common/Desktop.h"
#include "ui/common/Markdown.h"
#include "ui/common/Theme.h"

#include <QEvent>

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

void GuideBox::setTodo(const Todo& todo)
{
    const QString guide = todo.guide.value_or(QString());
    const bool failed = todo.guideState == GuideState::failed;
    if (guide == m_guide && failed == m_failed && !text().isEmpty())
        return;
    m_guide = guide;
    m_failed = failed;
    // A hand-edited file can hold a guide of any size; it is shown cut as a tool's answer is,
    // so laying it out stays quick.
    setText(Markdown::toHtml(ShortText::cut(guide, GuideQueue::maxGuideLength)));
    m_measuredWidth = -1;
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
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText,
                    Theme::color(m_failed ? Theme::Color::orange : Theme::Color::primary, host));
    colors.setColor(QPalette::Link, Theme::color(Theme::Color::tint, host));
    setPalette(colors);
    setFont(Theme::font(Theme::Text::callout, parentWidget() ? parentWidget()->font() : font()));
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
        m_measuredWidth = -1;
    }
}
