#include "AppDelegate.h"

#include "ToolSearch.h"
#include "TrustedPath.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

AppDelegate::AppDelegate(ProcessLauncher& launcher, const FileMover& mover)
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ruk"),
                 QStringLiteral("Ruk"))
    , m_store(&m_settings, StoreParts{&mover, systemClock()})
    , m_queue(&m_store, launcher)
    , m_onboarding(
          &m_store, [&launcher](Provider provider) { return detectPath(launcher, provider); },
          [&launcher](Provider provider, const QString& path) {
              return AIRunner::test(launcher, provider, path);
          })
    , m_dialogs([this] { showOnboarding(); })
    , m_connectLink(&m_onboarding, &m_dialogs, &TrustedPath::isTrustedFile)
{
    // The queue may go before the store at exit, so the store holds it weakly.
    m_onboarding.setClipboard([](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    });
    m_store.setEnqueue([queue = QPointer(&m_queue)](const QUuid& id) {
        if (queue)
            queue->enqueue(id);
    });
}

void AppDelegate::start(const QStringList& arguments)
{
    // Guides cut short by the last quit are written now.
    m_store.enqueuePending();
    openLinks(arguments);
}

void AppDelegate::handOff(const QStringList& arguments)
{
    openLinks(arguments);
}

void AppDelegate::openLinks(const QStringList& arguments)
{
    // The link handler vets every other argument itself and ignores what is no connect link.
    QStringList links;
    for (const QString& argument : arguments)
        if (!argument.startsWith(u"--"))
            links.append(argument);
    if (!links.isEmpty())
        m_connectLink.open(links);
}

void AppDelegate::showOnboarding()
{
    // The onboarding window comes with the views; the alert then stands on its own.
}
