#pragma once
// The receiver of the engine's test e-mail results: each result goes to the application object,
// which sends it to the connected client or hands it to the unit's own settings page. Made with
// the application object (before the engine is built) and removed from the engine with it. Main
// thread.

#include "engine_record/TestEmailResultReceiver.h"

class LocalManagementApp;

class LocalTestEmailForwarder : public TestEmailResultReceiver
{
public:
    explicit LocalTestEmailForwarder(LocalManagementApp &app);
    ~LocalTestEmailForwarder() override;

    void onTestEmailResult(const QString &smtpServer, const QString &emailAddress, bool result) override;

private:
    LocalManagementApp &m_app;
};
