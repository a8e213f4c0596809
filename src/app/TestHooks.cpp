/*
 * Lets a test watch and steer the process from outside: it appends JSON lines to files named in
 * environment variables and clicks an alert shut. Both hooks read their variables once, when
 * called, and then only leave a connection or single-shot timers behind. These have the passed
 * object as context, so the work happens later and is dropped if that object is destroyed first.
 */
#include "app/TestHooks.h"

#include "platform/linux/SingleInstance.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace TestHooks {
namespace {

// A file that cannot be opened only leaves the test without its line.
void appendJsonLine(const QString& path, const QJsonDocument& line)
{
    QFile file(path);
    // Append mode keeps earlier lines, and the file closes on return, so a line is flushed before
    // the next event.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toJson(QJsonDocument::Compact) + '\n');
}

} // namespace

void logHandOffs(SingleInstance& instance)
{
    const QString log = qEnvironmentVariable("RUK_TEST_FORWARD_LOG");
    if (log.isEmpty())
        return;
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &instance,
                     [log](const QStringList& arguments) {
                         appendJsonLine(log, QJsonDocument(QJsonArray::fromStringList(arguments)));
                     });
}

void watchAlert(QMessageBox& box)
{
    const QString log = qEnvironmentVariable("RUK_TEST_ALERT_LOG");
    if (!log.isEmpty()) {
        // Fires once the event loop runs: with the hook called before the box's exec(), this reads
        // the box as shown.
        QTimer::singleShot(0, &box, [&box, log] {
            QJsonArray buttons;
            for (QAbstractButton* button : box.buttons())
                buttons.append(button->text());
            const QJsonObject shown{
                {QStringLiteral("visible"), box.isVisible()},
                {QStringLiteral("title"), box.windowTitle()},
                {QStringLiteral("text"), box.text()},
                {QStringLiteral("informativeText"), box.informativeText()},
                {QStringLiteral("buttons"), buttons},
                {QStringLiteral("defaultButton"), box.defaultButton()->text()},
                {QStringLiteral("width"), box.width()},
            };
            appendJsonLine(log, QJsonDocument(shown));
        });
    }
    bool ok = false;
    const int closeAfter = qEnvironmentVariableIntValue("RUK_TEST_ALERT_AUTOCLOSE_MS", &ok);
    // Unset or non-numeric text leaves ok false and starts no timer; 0 is valid.
    if (ok && closeAfter >= 0)
        QTimer::singleShot(closeAfter, &box, [&box] {
            QAbstractButton* answer = box.escapeButton();
            (answer ? answer : box.defaultButton())->click();
        });
}

} // namespace TestHooks
