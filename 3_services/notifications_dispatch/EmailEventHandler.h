#pragma once
// The second handler of the event dispatcher: mails every notification record to each recipient
// of the notification settings who is subscribed to the record's condition and whose server and
// address are valid, one message and one transfer per recipient; a test record goes to the one
// server and address it names, and its outcome is reported through testEmailResult.
//
// The subject names the processor ("Corvane Notification - <user name> (<model> <serial>) -
// <notification>", the parts that are set); the body has one line per entry, its time
// ("hh:mm:ss dd/MM/yyyy") and its details. The sender is the fixed no-reply address of the unit
// (senderAddress).
//
// Threads: handleEvent runs on the main thread during the commit and only builds the messages;
// one worker thread owns the SMTP client and sends them in record order, so a slow or silent
// server never holds up the interface. testEmailResult is emitted on the handler's (main) thread,
// from its event loop, never inside the commit that brought the test record.
// Destruction waits for the transfer under way, which the client's time-outs bound, and drops the
// messages not yet begun with a log line.

#include "notifications_dispatch/AbstractEventHandler.h"
#include "notifications_dispatch/EmailClient.h"

#include "notifications_system/NotificationsSettingsData.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class EmailEventHandler : public AbstractEventHandler
{
    Q_OBJECT

public:
    // Neither pointer is owned; both outlive the handler. The settings are the data of the
    // engine's notification settings, whose recipients each record is mailed to.
    EmailEventHandler(const quint32 *processorModelId, const NotificationsSettingsData *settings);
    ~EmailEventHandler() override;

    void handleEvent(const SessionNotificationEventData &record) override;

    // The sender of every message: "corvane-noreply@" and the unit's host name.
    static QString senderAddress();
    // The subject of a record's messages.
    QString subjectOf(const SessionNotificationEventData &record) const;
    // One line per entry, CR LF between them; line breaks inside a detail become blanks.
    static QString bodyOf(const SessionNotificationEventData &record);
    // A server and an address that may be mailed: isValidEmailAddress and no control characters.
    static bool isSendableRecipient(const QString &smtpServer, const QString &address);

    // One message to one recipient, on the calling thread; logs a failure. The worker's send.
    bool sendEmail(const QString &subject, const QString &body, const QString &smtpServer, const QString &address);
    bool sendEmail(const QString &subject, const QString &body, const EmailSettings &recipient);

    // For the tests: the client's time-outs, and waiting until the worker has nothing left.
    void setTimeouts(const EmailClient::Timeouts &timeouts) { m_client.setTimeouts(timeouts); }
    bool waitUntilIdle(std::chrono::milliseconds limit);

signals:
    void testEmailResult(QString smtpServer, QString emailAddress, bool result);

private:
    // Emits testEmailResult for every test the worker has finished, on the handler's thread.
    Q_INVOKABLE void deliverTestResults();

    struct Job
    {
        QString subject;
        QString body;
        QString smtpServer;
        QString address;
        bool isTest = false;
    };

    void sendTestEmail(const QDateTime &timestamp, const NotificationPayload &payload, const QString &subject);
    void enqueue(Job job);
    void run();

    EmailClient m_client;
    const quint32 *m_processorModelId;
    const NotificationsSettingsData *m_settings;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_jobs;
    struct TestResult
    {
        QString smtpServer;
        QString address;
        bool sent;
    };
    std::deque<TestResult> m_testResults;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_worker;
};
