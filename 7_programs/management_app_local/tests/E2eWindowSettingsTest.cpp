// The settings screen of the unit's program on the main window, opened from the start page as an
// operator opens it: the Processor page shows the unit's stored settings, a name typed there and
// committed is the unit's and shows again when the screen is opened again; a password set on the
// Security page turns away a management client that comes without it (or with a wrong one) and
// admits the one that brings it, and cleared there again admits a client without one; the Calvio
// Profiles page is listed while a project is open (the screen then opened from the Tools menu).
// Each step leaves a grab of the window beside the output.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "management_app_local/tests/E2eClientSupport.h"

#include "hardware_simulation/Unit.h"
#include "management_app_local/LocalManagementApp.h"
#include "os/threads/Clock.h"
#include "processor_comms/LocalProcessorComms.h"
#include "vortan_widgets/input/IPAddressEdit.h"
#include "widgets/pages/TakeControlWidget.h"
#include "widgets/settings/PasswordEditWidget.h"
#include "widgets/settings/SettingsWidget.h"
#include "widgets/settings/SettingsWidgetStack.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <unistd.h>

namespace e2e_window_settings_test {
namespace {

using namespace e2e_window;

// The management client's request for the unit's properties, and the unit's reply.
constexpr uint16_t ProcessorPropertiesRequest = 214;
constexpr uint16_t ProcessorPropertiesReply = 138;

// What the operator types as the unit's password in these cases.
const QString OperatorPassword = QStringLiteral("wall at nine");

QByteArray digestOf(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5);
}

// The port on which the unit takes management clients now; 0 while it takes none.
uint16_t managementPort()
{
    const auto *comms = qobject_cast<LocalProcessorComms *>(ProcessorComms::instance());
    return comms ? comms->tcpPort() : 0;
}

// A management client on a thread of its own. The unit answers its clients from the window's
// event loop, so the main thread keeps pumping that loop while the client waits: a blocking client
// on the main thread would hold the loop, and each of its waits would end only at its time-out. The
// client connects with the digest (empty: no password), takes the unit's answer and, when admitted,
// runs the session (on its own thread: what the session keeps is the caller's to read once the
// client is released) and stays, answering the unit's heartbeats, until released; then it leaves as
// a client does.
class ClientBeside
{
public:
    static constexpr int Pending = -2;
    static constexpr int NoAnswer = -1;
    using Session = std::function<void(e2e_client::ManagementClient &)>;

    ClientBeside(uint16_t port, const QByteArray &digest, Session session = {})
        : m_session(std::move(session)), m_thread([this, port, digest] { run(port, digest); })
    { }
    ClientBeside(const ClientBeside &) = delete;
    ClientBeside &operator=(const ClientBeside &) = delete;
    ~ClientBeside() { release(); }

    // The result code of the unit's connect response, waited for with the window's event loop
    // running; NoAnswer when none came.
    int answer()
    {
        pumpUntil([this] { return m_answer != Pending; });
        return m_answer;
    }
    bool isAdmitted() const
    {
        return m_answer == e2e_client::Accepted || m_answer == e2e_client::AcceptedWithHardwareError;
    }
    // The client leaves (an admitted one sends its disconnect); returns once it has.
    void release()
    {
        if (!m_thread.joinable()) {
            return;
        }
        m_release = true;
        // Every wait of the client is bounded: the join follows soon in any case.
        pumpUntil([this] { return m_finished.load(); });
        m_thread.join();
    }

private:
    void run(uint16_t port, const QByteArray &digest)
    {
        {
            e2e_client::ManagementClient client(port);
            int answer = NoAnswer;
            if (client.send(e2e_client::ConnectRequest, e2e_client::connectRequest(false, digest))) {
                answer = client.nextConnectResult(30000);
            }
            m_answer = answer;
            if (isAdmitted()) {
                if (m_session) {
                    m_session(client);
                }
                e2e_client::Frame frame;
                while (!m_release && client.isConnected()) {
                    client.nextFrame(frame, 20);
                }
            }
            client.disconnect();
        }
        m_finished = true;
    }

    const Session m_session;
    std::atomic<int> m_answer{Pending};
    std::atomic<bool> m_release{false};
    std::atomic<bool> m_finished{false};
    // Last: the thread starts once the fields it uses exist.
    std::thread m_thread;
};

// The widget of that name and type on the page; a failure when there is none.
template<class T> T *field(QWidget *page, const char *name)
{
    auto *found = page ? page->findChild<T *>(QLatin1String(name)) : nullptr;
    if (!found) {
        ADD_FAILURE() << "no " << name;
    }
    return found;
}

// Replaces the text of the line edit as the operator does: a click into it, Ctrl+A, the new text.
void retype(QLineEdit *edit, const QString &text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// A grab of the window once what the last step set going has been laid out and painted (the
// screen's layouts follow its pages' show events through posted requests).
void grabShown(const QString &step)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    grabStep(step);
}

class E2eWindowSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_NE(ProcessorProperties::instance(), nullptr);
        m_stored = ProcessorProperties::instance()->data();
        ASSERT_FALSE(m_stored.hasPassword) << "a password is left from before";
    }
    void TearDown() override
    {
        // The cases share the unit: what one set is undone, also after a failure.
        ProcessorProperties *properties = ProcessorProperties::instance();
        if (!properties) {
            return;
        }
        if (properties->data().hasPassword) {
            properties->setAuthDigest(QByteArray());
        }
        if (properties->data() != m_stored) {
            properties->setData(m_stored);
        }
        if (window().takeControlPage()) {
            EXPECT_TRUE(pumpUntil([] { return !window().takeControlPage()->isVisible(); }));
        }
    }

    ProcessorProperties::Data m_stored;
};

// The Calvio Profiles page is listed while a project is open, when the screen is opened from the
// work area's Tools menu, and not on the start page.
TEST_F(E2eWindowSettings, CalvioProfilesIsListedWhileAProjectIsOpen)
{
    onSettingsScreen([](SettingsWidget &screen) {
        EXPECT_NE(buttonOf(screen.stack()->action(SettingsWidgetStack::ProcessorPage)), nullptr);
        EXPECT_EQ(buttonOf(screen.stack()->action(SettingsWidgetStack::CalvioProfilesPage)), nullptr);
    });
    createProject(QStringLiteral("Profiles"));
    onSettingsScreen([](SettingsWidget &screen) {
        EXPECT_NE(showPage<QWidget>(screen, SettingsWidgetStack::CalvioProfilesPage), nullptr);
        grabShown(QStringLiteral("calvio-profiles"));
    });
    closeProject();
}

TEST_F(E2eWindowSettings, TheProcessorPageShowsTheUnitsSettingsAndKeepsANameCommittedThere)
{
    const QString name = QStringLiteral("Stage left %1").arg(getpid());
    onSettingsScreen([&](SettingsWidget &screen) {
        QWidget *page = showPage<QWidget>(screen, SettingsWidgetStack::ProcessorPage);
        ASSERT_TRUE(page);
        auto *nameEdit = field<QLineEdit>(page, "userNameEdit");
        auto *address = field<IPAddressEdit>(page, "ipAddressEdit");
        auto *staticChoice = field<QRadioButton>(page, "staticEdit");
        auto *state = field<QLabel>(page, "networkStateDisplay");
        auto *commit = field<QPushButton>(page, "commitButton");
        ASSERT_TRUE(nameEdit && address && staticChoice && state && commit);
        // What is stored shows: the name, the static address, and the management interface serving
        // the clients (it takes them on its port).
        EXPECT_EQ(nameEdit->text(), m_stored.userName);
        EXPECT_EQ(staticChoice->isChecked(), !m_stored.dhcpEnabled);
        EXPECT_EQ(address->address(), m_stored.ipAddress) << address->text().toStdString();
        EXPECT_TRUE(pumpUntil([] { return managementPort() != 0; }));
        EXPECT_TRUE(pumpUntil([&] { return state->text() == QStringLiteral("Configured"); }))
            << state->text().toStdString();
        EXPECT_FALSE(commit->isEnabled());
        grabShown(QStringLiteral("processor-page"));

        retype(nameEdit, name);
        EXPECT_EQ(nameEdit->text(), name);
        // Typed, not yet the unit's.
        EXPECT_EQ(ProcessorProperties::instance()->data().userName, m_stored.userName);
        ASSERT_TRUE(commit->isEnabled());
        grabShown(QStringLiteral("name-typed"));
        QTest::mouseClick(commit, Qt::LeftButton);
        EXPECT_EQ(ProcessorProperties::instance()->data().userName, name);
        EXPECT_FALSE(commit->isEnabled());
        // The rest of the settings stays as it was.
        ProcessorProperties::Data expected = m_stored;
        expected.userName = name;
        EXPECT_TRUE(ProcessorProperties::instance()->data() == expected);
        grabShown(QStringLiteral("name-committed"));
    });
    if (HasFatalFailure()) {
        return;
    }
    // The unit keeps it in its settings file.
    QFile stored(ProcessorProperties::xmlFilePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << ProcessorProperties::xmlFilePath().toStdString();
    EXPECT_TRUE(stored.readAll().contains(name.toUtf8()));
    // The start page names the unit by it.
    auto *startName = window().startPage()->findChild<QLabel *>(QStringLiteral("processorNameLabel"));
    ASSERT_TRUE(startName);
    EXPECT_TRUE(startName->text().startsWith(name)) << startName->text().toStdString();
    grabShown(QStringLiteral("start-page"));

    // A management client asking for the unit's properties is given the name.
    ASSERT_TRUE(pumpUntil([] { return managementPort() != 0; })) << "the unit takes no management clients";
    QString clientSees;
    {
        ClientBeside client(managementPort(), QByteArray(), [&](e2e_client::ManagementClient &session) {
            e2e_client::Frame properties;
            if (session.send(ProcessorPropertiesRequest) && session.waitFor(ProcessorPropertiesReply, properties)) {
                // The payload's first field is the name.
                clientSees = e2e_client::PayloadReader(properties.payload).read<QString>();
            }
        });
        EXPECT_EQ(client.answer(), e2e_client::Accepted);
        client.release();
    }
    EXPECT_EQ(clientSees, name);
    EXPECT_TRUE(pumpUntil([] { return !window().takeControlPage()->isVisible(); }));

    onSettingsScreen([&](SettingsWidget &screen) {
        QWidget *page = showPage<QWidget>(screen, SettingsWidgetStack::ProcessorPage);
        auto *nameEdit = field<QLineEdit>(page, "userNameEdit");
        ASSERT_TRUE(nameEdit);
        EXPECT_EQ(nameEdit->text(), name);
        grabShown(QStringLiteral("reopened"));
    });
}

TEST_F(E2eWindowSettings, APasswordSetOnTheSecurityPageTurnsAwayClientsWithoutIt)
{
    // The operator's steps through the page: the message or caption it shows is painted, the
    // buttons' texts name the step.
    onSettingsScreen([&](SettingsWidget &screen) {
        auto *page = showPage<PasswordEditWidget>(screen, SettingsWidgetStack::SecurityPage);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->step(), PasswordEditWidget::Overview);
        EXPECT_FALSE(page->backButton()->isVisible()) << "Clear shows with no password set";
        EXPECT_EQ(page->nextButton()->text(), QStringLiteral("Set"));
        grabShown(QStringLiteral("no-password"));

        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        ASSERT_EQ(page->step(), PasswordEditWidget::EnterNewPassword);
        ASSERT_TRUE(page->passwordEdit()->isVisible());
        EXPECT_EQ(page->passwordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(page->nextButton()->isEnabled());
        QTest::keyClicks(page->passwordEdit(), OperatorPassword);
        grabShown(QStringLiteral("new-password-typed"));
        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        ASSERT_EQ(page->step(), PasswordEditWidget::ConfirmNewPassword);
        // A confirmation that differs cannot be saved.
        QTest::keyClicks(page->passwordEdit(), OperatorPassword.left(4));
        EXPECT_FALSE(page->nextButton()->isEnabled());
        QTest::keyClicks(page->passwordEdit(), OperatorPassword.mid(4));
        ASSERT_TRUE(page->nextButton()->isEnabled());
        EXPECT_EQ(page->nextButton()->text(), QStringLiteral("Save"));
        grabShown(QStringLiteral("password-confirmed"));
        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        EXPECT_EQ(page->step(), PasswordEditWidget::NewPasswordSet);
        EXPECT_TRUE(ProcessorProperties::instance()->data().hasPassword);
        EXPECT_TRUE(ProcessorProperties::instance()->checkAuthDigest(digestOf(OperatorPassword)));
        grabShown(QStringLiteral("password-set"));
    });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ProcessorProperties::instance()->data().hasPassword);
    // The unit's files hold neither the password nor its digest.
    for (const QString &path : {ProcessorProperties::xmlFilePath(), ProcessorProperties::legacyFilePath()}) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QByteArray digest = digestOf(OperatorPassword);
        for (const QByteArray &clear : {OperatorPassword.toUtf8(), digest, digest.toHex(), digest.toBase64()}) {
            EXPECT_FALSE(bytes.contains(clear)) << "the file holds the password in a clear form";
        }
    }

    ASSERT_TRUE(pumpUntil([] { return managementPort() != 0; })) << "the unit takes no management clients";
    const uint16_t port = managementPort();
    struct Client
    {
        const char *what;
        QByteArray digest;
        int answer;
    };
    const Client clients[] = {
        {"without the password", QByteArray(), LocalManagementApp::PasswordRequired},
        {"with a wrong one", digestOf(OperatorPassword + QLatin1Char('!')), LocalManagementApp::PasswordWrong},
        {"with the password", digestOf(OperatorPassword), e2e_client::Accepted},
    };
    for (const Client &each : clients) {
        SCOPED_TRACE(each.what);
        ClientBeside client(port, each.digest);
        EXPECT_EQ(client.answer(), each.answer);
        // Only the admitted client takes the unit: its screen says so until the client leaves.
        if (client.isAdmitted()) {
            EXPECT_TRUE(pumpUntil([] { return window().takeControlPage()->isVisible(); }));
            grabShown(QStringLiteral("client-admitted"));
        } else {
            EXPECT_FALSE(window().takeControlPage()->isVisible());
        }
        client.release();
        EXPECT_TRUE(pumpUntil([] { return !window().takeControlPage()->isVisible(); }));
        EXPECT_TRUE(pumpUntil([] { return window().pageStack().empty(); }));
    }
    grabShown(QStringLiteral("clients-answered"));

    // Cleared on the page with the current password, the unit admits clients without one again.
    onSettingsScreen([&](SettingsWidget &screen) {
        auto *page = showPage<PasswordEditWidget>(screen, SettingsWidgetStack::SecurityPage);
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->backButton()->isVisible());
        EXPECT_EQ(page->backButton()->text(), QStringLiteral("Clear"));
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        ASSERT_EQ(page->step(), PasswordEditWidget::EnterCurrentPassword);
        // A wrong current password clears nothing: the field empties and the next try waits.
        QTest::keyClicks(page->passwordEdit(), OperatorPassword.left(5));
        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        EXPECT_EQ(page->step(), PasswordEditWidget::EnterCurrentPassword);
        EXPECT_TRUE(ProcessorProperties::instance()->data().hasPassword);
        EXPECT_TRUE(page->passwordEdit()->text().isEmpty());
        grabShown(QStringLiteral("wrong-current-password"));
        QTest::keyClicks(page->passwordEdit(), OperatorPassword);
        EXPECT_EQ(page->nextButton()->text(), QStringLiteral("Clear"));
        // The wait after a first wrong try is short.
        ASSERT_TRUE(pumpUntil([&] { return page->nextButton()->isEnabled(); }));
        grabShown(QStringLiteral("current-password-typed"));
        QTest::mouseClick(page->nextButton(), Qt::LeftButton);
        EXPECT_EQ(page->step(), PasswordEditWidget::PasswordCleared);
        EXPECT_FALSE(ProcessorProperties::instance()->data().hasPassword);
        grabShown(QStringLiteral("password-cleared"));
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(ProcessorProperties::instance()->data().hasPassword);
    ClientBeside client(port, QByteArray());
    EXPECT_EQ(client.answer(), e2e_client::Accepted);
    EXPECT_TRUE(pumpUntil([] { return window().takeControlPage()->isVisible(); }));
    client.release();
    EXPECT_TRUE(pumpUntil([] { return !window().takeControlPage()->isVisible(); }));
}

// The seconds of an uptime text ("1d 01h 02m 03s" or "01h 02m 03s"); -1 for another text.
qint64 uptimeSeconds(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("\\A(?:(\\d+)d )?(\\d\\d)h (\\d\\d)m (\\d\\d)s\\z"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return -1;
    }
    return match.captured(1).toLongLong() * 86400 + match.captured(2).toLongLong() * 3600 +
        match.captured(3).toLongLong() * 60 + match.captured(4).toLongLong();
}

// The Processor Status page of the settings screen shows the simulated unit's board: the two
// microcontrollers' firmware the start-up check read from them, the boot reason the coprocessor
// gave (the test's unit was switched on), and the time since the unit booted, not the host's.
TEST_F(E2eWindowSettings, TheProcessorStatusPageShowsTheUnitsMicrocontrollersBootAndUptime)
{
    onSettingsScreen([&](SettingsWidget &screen) {
        QWidget *page = showPage<QWidget>(screen, SettingsWidgetStack::ProcessorStatusPage);
        ASSERT_TRUE(page);
        auto *mainMcu = field<QLabel>(page, "mainMCUVersionDisplay");
        auto *hdmiMcu = field<QLabel>(page, "hdmiMCUVersionDisplay");
        auto *bootReason = field<QLabel>(page, "bootReasonDisplay");
        auto *uptime = field<QLabel>(page, "uptimeDisplay");
        ASSERT_TRUE(mainMcu && hdmiMcu && bootReason && uptime);
        const Simulation::CoprocessorProfile &coprocessor = unit().profile().coprocessor;
        EXPECT_EQ(mainMcu->text(),
                  QStringLiteral("%1.%2.%3")
                      .arg(coprocessor.firmwareMajor)
                      .arg(coprocessor.firmwareMinor)
                      .arg(coprocessor.firmwareBuild & 0x7F));
        EXPECT_EQ(mainMcu->text(), QStringLiteral("2.7.12"));
        EXPECT_EQ(hdmiMcu->text(), QStringLiteral("1.4.7"));
        EXPECT_EQ(bootReason->text(), QStringLiteral("Power Up"));
        ASSERT_LT(uptimeMs(), monotonicMs()) << "the unit's boot is the program's start, after the host's";
        const qint64 shown = uptimeSeconds(uptime->text());
        EXPECT_GE(shown, 0) << uptime->text().toStdString();
        EXPECT_LE(shown, qint64(uptimeMs() / 1000) + 1) << uptime->text().toStdString();
        grabShown(QStringLiteral("processor-status"));
    });
}

} // namespace
} // namespace e2e_window_settings_test
