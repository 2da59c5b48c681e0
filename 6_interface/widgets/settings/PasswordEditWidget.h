#pragma once
// The settings page through which the operator sets, changes or clears the unit's password: a
// small wizard of one masked line edit, two buttons and a painted header that shows a message or
// the row of step captions. The unit keeps only the MD5 digest of the password's UTF-8 bytes
// (ProcessorProperties::setAuthDigest; an empty digest clears it); the page never stores or shows
// the text.
//
// The current password is checked only when the operator asks (Next, Clear, Return or Tab), never
// while typing. After a wrong try the field is emptied and the next check waits: 1 s after the
// first wrong try, doubling with each further one up to 32 s, counted on the page's clock. A
// right try resets the wait.
//
// Any change of the unit's settings (ProcessorProperties::changed), showing the page and Escape
// return the wizard to the overview and drop the typed input. Main thread only.

#include "os/threads/ClockTimer.h"
#include "widgets/base/TranslatableWidget.h"

#include <QFont>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <cstdint>

class QLineEdit;
class QPushButton;

class PasswordEditWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum Step {
        Overview = 0,
        EnterCurrentPassword = 1,
        EnterNewPassword = 2,
        ConfirmNewPassword = 3,
        NewPasswordSet = 4,
        PasswordCleared = 5,
    };

    static constexpr int FirstRetryDelayMs = 1000;
    static constexpr int LongestRetryDelayMs = 32000;

    explicit PasswordEditWidget(QWidget *parent = nullptr, WaitClock &clock = systemWaitClock());
    ~PasswordEditWidget() override;

    void setStep(Step step);
    Step step() const { return m_step; }
    void retranslate() override;

    // The wait before the next check of a current password; 0 when a check may run now.
    int retryDelayLeftMs() const;

    QLineEdit *passwordEdit() const { return m_passwordEdit; }
    QPushButton *backButton() const { return m_backButton; }
    QPushButton *nextButton() const { return m_nextButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void inputChanged(const QString &text);
    void backAction();
    void forwardAction();
    void checkCurrentPassword();
    void updateNextButton();
    // The wait after a wrong try has passed (its timer fired): Next is enabled again.
    void retryDue();

    WaitClock &m_clock;
    Step m_step = Overview;
    QStaticText m_passwordSetText;
    QStaticText m_noPasswordText;
    QStaticText m_newPasswordSetText;
    QStaticText m_passwordClearedText;
    QStaticText m_currentCaption;
    QStaticText m_newCaption;
    QStaticText m_confirmCaption;
    QFont m_captionFont;
    int m_captionHeight = 0;
    bool m_passwordSet = false;
    bool m_clearMode = false;
    bool m_inputValid = true;
    QString m_newPassword;
    QLineEdit *m_passwordEdit;
    QPushButton *m_backButton;
    QPushButton *m_nextButton;
    // Wrong tries of the current password since the last right one, and when the next check may run.
    int m_wrongTries = 0;
    uint64_t m_retryAtMs = 0;
    ClockTimer m_retryTimer;
};
