#pragma once
// What receives the outcome of a test e-mail: the application object of the unit, which answers
// the remote client that asked or tells the local interface. The engine record connects the
// e-mail handler's result signal to it. Main thread.

#include <QObject>
#include <QString>

class TestEmailResultReceiver : public QObject
{
public:
    using QObject::QObject;
    ~TestEmailResultReceiver() override = default;

    virtual void onTestEmailResult(const QString &smtpServer, const QString &emailAddress, bool result) = 0;
};
