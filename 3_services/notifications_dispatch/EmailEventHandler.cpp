#include "notifications_dispatch/EmailEventHandler.h"

#include "hardware/BoardServices.h"
#include "zentavo_objects/ModelNames.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include "vortan_core/Log.h"

#include <QCoreApplication>
#include <QUuid>

#include <unistd.h>

namespace {

const QString TimestampFormat = QStringLiteral("hh:mm:ss dd/MM/yyyy");

QString singleLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

EmailEventHandler::EmailEventHandler(const quint32 *processorModelId, const NotificationsSettingsData *settings)
    : m_processorModelId(processorModelId), m_settings(settings)
{
    m_worker = std::thread([this] { run(); });
}

EmailEventHandler::~EmailEventHandler()
{
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        dropped = m_jobs.size();
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_worker.join();
    if (dropped)
        logMessage(LogPriorities::Warning, "%zu notification emails not sent at shutdown", dropped);
}

QString EmailEventHandler::senderAddress()
{
    static const QString sender = [] {
        char host[256] = {};
        QString name = gethostname(host, sizeof(host) - 1) == 0 ? QString::fromLatin1(host) : QString();
        if (name.isEmpty() || !EmailClient::isSafeForDialogue(name))
            name = QStringLiteral("localhost");
        return QStringLiteral("corvane-noreply@") + name;
    }();
    return sender;
}

QString EmailEventHandler::subjectOf(const SessionNotificationEventData &record) const
{
    const QString name = record.name();
    const ProcessorProperties *properties = ProcessorProperties::instance();
    const QString userName = properties ? properties->data().userName : QString();
    const QString serial = Hardware::serialNumber();
    const QString model = processorModelShortName(m_processorModelId ? *m_processorModelId : 0);
    if (userName.isEmpty() && serial.isEmpty())
        return QCoreApplication::translate("EmailEventHandler", "Corvane Notification - %1 - %2").arg(model, name);
    if (userName.isEmpty()) {
        return QCoreApplication::translate("EmailEventHandler", "Corvane Notification - %1 (%2) - %3")
            .arg(model, serial, name);
    }
    if (serial.isEmpty()) {
        return QCoreApplication::translate("EmailEventHandler", "Corvane Notification - %1 (%2) - %3")
            .arg(userName, model, name);
    }
    return QCoreApplication::translate("EmailEventHandler", "Corvane Notification - %1 (%2 %3) - %4")
        .arg(userName, model, serial, name);
}

QString EmailEventHandler::bodyOf(const SessionNotificationEventData &record)
{
    QStringList lines;
    for (const auto &[timestamp, payload] : record.events) {
        QStringList details;
        for (const QString &detail : payloadBase(payload).details())
            details << singleLine(detail);
        lines << QStringLiteral("%1 %2").arg(timestamp.toString(TimestampFormat), details.join(QStringLiteral(", ")));
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool EmailEventHandler::isSendableRecipient(const QString &smtpServer, const QString &address)
{
    return isValidEmailAddress(EmailSettings{smtpServer, address, {}}) && EmailClient::isSafeForDialogue(smtpServer) &&
        EmailClient::isSafeForDialogue(address);
}

void EmailEventHandler::handleEvent(const SessionNotificationEventData &record)
{
    const QString subject = subjectOf(record);
    if (record.condition == Condition::TestNotification) {
        if (!record.events.empty())
            sendTestEmail(record.events.front().first, record.events.front().second, subject);
        return;
    }
    if (!m_settings)
        return;
    const QString body = bodyOf(record);
    for (const EmailSettings &recipient : m_settings->emailSettings) {
        if (isValidEmailAddress(recipient) && recipient.isEnabledForCondition(record.condition))
            enqueue({subject, body, recipient.smtpServer, recipient.address, false});
    }
}

void EmailEventHandler::sendTestEmail(const QDateTime &timestamp, const NotificationPayload &payload,
                                      const QString &subject)
{
    const auto *test = std::get_if<TestNotificationEventPayload>(&payload);
    if (!test) {
        logMessage(LogPriorities::Warning, "payload is not TestNotificationEventPayload");
        return;
    }
    // The test may be asked for by a remote client: a server or address that is not sendable
    // gets nothing on the wire, only the answer.
    if (!isSendableRecipient(test->smtpServer, test->emailAddress)) {
        logMessage(LogPriorities::Warning, "Test email not sent: invalid SMTP server or email address");
        // Answered after the commit that brought the record, like a sent test.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_testResults.push_back({test->smtpServer, test->emailAddress, false});
        }
        QMetaObject::invokeMethod(this, "deliverTestResults", Qt::QueuedConnection);
        return;
    }
    const QString body = QStringLiteral("%1 %2").arg(timestamp.toString(TimestampFormat),
                                                     QStringLiteral("This is a test notification event."));
    enqueue({subject, body, test->smtpServer, test->emailAddress, true});
}

bool EmailEventHandler::sendEmail(const QString &subject, const QString &body, const QString &smtpServer,
                                  const QString &address)
{
    EmailMessage message;
    message.url = QStringLiteral("smtp://") + smtpServer;
    message.from = senderAddress();
    message.to = QStringList{address};
    message.subject = subject;
    message.body = body;
    message.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool sent = m_client.send(message);
    if (!sent) {
        logMessage(LogPriorities::Warning, "Failed to send subscribed email for `%s` to %s\n",
                   subject.toLocal8Bit().constData(), address.toLocal8Bit().constData());
    }
    return sent;
}

bool EmailEventHandler::sendEmail(const QString &subject, const QString &body, const EmailSettings &recipient)
{
    return sendEmail(subject, body, recipient.smtpServer, recipient.address);
}

bool EmailEventHandler::waitUntilIdle(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, limit, [this] { return m_jobs.empty() && !m_busy; });
}

void EmailEventHandler::deliverTestResults()
{
    std::deque<TestResult> results;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        results.swap(m_testResults);
    }
    for (const TestResult &result : results)
        emit testEmailResult(result.smtpServer, result.address, result.sent);
}

void EmailEventHandler::enqueue(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void EmailEventHandler::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        const Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        const bool sent = sendEmail(job.subject, job.body, job.smtpServer, job.address);
        if (job.isTest) {
            {
                std::lock_guard<std::mutex> results(m_mutex);
                m_testResults.push_back({job.smtpServer, job.address, sent});
            }
            // Queued to the handler's thread; dropped when the handler is gone first.
            QMetaObject::invokeMethod(this, "deliverTestResults", Qt::QueuedConnection);
        }
        lock.lock();
        m_busy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}
