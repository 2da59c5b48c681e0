// The headless implementation of the processor side's interface hooks.
#include "main/UserInterface.h"

void HeadlessUserInterface::setProgressPageDetail(const QString &text)
{
    record(QStringLiteral("progress detail ") + text);
}

QObject *HeadlessUserInterface::progressPageObject() const
{
    // Created on first request, which is why the member is mutable in this const method. Later
    // calls return the same object, and the interface keeps ownership.
    if (!m_progressPageObject)
        m_progressPageObject = std::make_unique<QObject>();
    return m_progressPageObject.get();
}

void HeadlessUserInterface::connectProgressDisplay(ZentavoProgressHandler *)
{
    record(QStringLiteral("progress display"));
}

void HeadlessUserInterface::showInitialisationError(quint32 hardwareErrorCode)
{
    // Hexadecimal without prefix or padding: code 26 is recorded as "1a", whereas
    // setHardwareState() records "26".
    record(QStringLiteral("initialisation error %1").arg(hardwareErrorCode, 0, 16));
}

void HeadlessUserInterface::setRemoteControlled(bool remote)
{
    m_remoteControlled = remote;
    record(QStringLiteral("remote controlled %1").arg(int(remote)));
}
