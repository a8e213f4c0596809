/*
 * Lays out a name above a word-wrapped subtitle and paints the app's picture in the room the
 * layout keeps free. applyStyle() derives picture, fonts and subtitle colour from the widget's
 * current state. The constructor calls it once and changeEvent() repeats it when the palette or
 * font changes, while paintEvent() only draws the stored picture.
 */
#include "ui/common/AppHeader.h"

#include "core/AppInfo.h"
#include "ui/common/Icons.h"
#include "ui/common/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 44;

QPixmap appIcon(const QWidget* widget)
{
    return Icons::appPixmap(iconSize, widget->devicePixelRatioF());
}

} // namespace

AppHeader::AppHeader(const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , m_name(new QLabel(AppInfo::name(), this))
    , m_subtitle(new QLabel(subtitle, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // A box layout puts no spacing beside a spacer: the gap to the texts is part of it.
    row->addSpacing(iconSize + row->spacing());
    // The layout knows nothing of the painted picture's height; without this, short texts could
    // leave it cut off.
    setMinimumHeight(iconSize);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_name);
    texts->addWidget(m_subtitle);
    m_subtitle->setWordWrap(true);
    row->addLayout(texts, 1);
    applyStyle();
}

void AppHeader::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
}

QString AppHeader::subtitle() const
{
    return m_subtitle->text();
}

void AppHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void AppHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Centred vertically: at a height of 60 the picture starts at y = 8.
    painter.drawPixmap(QPointF(0, (height() - iconSize) / 2.0), m_icon);
}

void AppHeader::applyStyle()
{
    m_icon = appIcon(this);
    update();
    // Fonts and palette are set on the labels, not on this widget, so changeEvent() is not
    // triggered again from here.
    m_name->setFont(Theme::font(Theme::Text::title2, font()));
    m_subtitle->setFont(font());
    QPalette secondary = m_subtitle->palette();
    secondary.setColor(QPalette::WindowText, Theme::color(Theme::Color::secondary, palette()));
    m_subtitle->setPalette(secondary);
}
