#include "app/ConnectLinkDialogs.h"

#include "app/FrontAlert.h"
#include "core/AppInfo.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

// The widest text a message box shows unclipped: Qt grows it no wider than about 1000 pixels,
// or its screen less a margin, and the icon and frame take their share of that.
int widestUnclippedLine(const QMessageBox& box)
{
    const int screen = box.screen() ? box.screen()->availableGeometry().width() : 800;
    const int boxLimit = screen > 1024 ? qMin(screen - 480, 1000) : screen;
    return boxLimit - 160;
}

// A line as wide as `limit` allows per row: broken between characters, since a path has no
// better place to break, and never inside a surrogate pair.
QStringList rowsOf(const QString& line, const QFontMetrics& metrics, int limit)
{
    QStringList rows{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        QString piece(line[i]);
        if (line[i].isHighSurrogate() && i + 1 < line.size())
            piece += line[++i];
        if (!rows.last().isEmpty() && metrics.horizontalAdvance(rows.last() + piece) > limit)
            rows.append(QString());
        rows.last() += piece;
    }
    return rows;
}

// The path in these alerts comes from outside: it must show as written, never as markup or
// a link, and Qt reads both texts as rich text when they look like it. The path stands on one
// line as the user would type it, not broken at its blanks; only a path too wide for any box
// is cut into rows, so that none of it is clipped.
void setPlainTexts(QMessageBox& box, const QString& informativeText)
{
    box.setTextFormat(Qt::PlainText);
    // The box makes the label when it is first given a text.
    box.setInformativeText(informativeText);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return;
    QStringList rows;
    for (const QString& line : informativeText.split(u'\n'))
        rows += rowsOf(line, label->fontMetrics(), widestUnclippedLine(box));
    box.setInformativeText(rows.join(u'\n'));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
}

} // namespace

ConnectLinkDialogs::ConnectLinkDialogs(std::function<void()> showOnboarding)
    : m_showOnboarding(std::move(showOnboarding))
{
}

void ConnectLinkDialogs::showOnboarding()
{
    m_showOnboarding();
}

bool ConnectLinkDialogs::confirm(const QString& message, const QString& informativeText)
{
    QMessageBox box(QMessageBox::Question, AppInfo::name(), message);
    setPlainTexts(box, informativeText);
    QPushButton* connect = box.addButton(QStringLiteral("연결"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("취소"), QMessageBox::RejectRole);
    box.setDefaultButton(connect);
    // The link comes from outside, maybe while the person types elsewhere: "연결" runs a tool.
    FrontAlert::prepare(box, FrontAlert::Keys::guarded);
    box.exec();
    return box.clickedButton() == connect;
}

void ConnectLinkDialogs::notFound(const QString& message, const QString& informativeText)
{
    QMessageBox box(QMessageBox::Information, AppInfo::name(), message, QMessageBox::Ok);
    setPlainTexts(box, informativeText);
    FrontAlert::prepare(box, FrontAlert::Keys::guarded);
    box.exec();
}
