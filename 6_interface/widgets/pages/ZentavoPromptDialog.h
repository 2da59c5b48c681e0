#pragma once
// The prompt page as a blocking question: exec(seconds) waits in a nested event loop until the
// button is pressed, the page is hidden or the time-out runs out, and always returns 0, so a
// caller cannot tell a button from a time-out. A text with "%1" counts the seconds left down in
// its place (3, 2, 1; it shows 0 there before the wait); without "%1" the text stays and one
// time-out ends the wait. 0 seconds waits for the button or hiding only. The time runs on a
// WaitClock (the system clock unless one is given). A second exec while one waits (a prompt from
// a nested loop) returns 0 at once and logs it; the first wait goes on unchanged. Main thread only.

#include "os/threads/ClockTimer.h"
#include "widgets/base/TranslatableWidget.h"
#include "widgets/pages/ZentavoPromptWidget.h"

#include <QEventLoop>
#include <QString>

#include <optional>

class ZentavoPromptDialog : public TranslatableWidget<ZentavoPromptWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit ZentavoPromptDialog(QWidget *parent = nullptr, WaitClock &clock = systemWaitClock());
    ~ZentavoPromptDialog() override;

    void setText(const QString &text);
    QString text() const { return m_text; }
    // Absent: "OK", translated.
    void setButtonText(const std::optional<QString> &text);

    int exec(int seconds);
    bool isWaiting() const { return m_loop.isRunning(); }
    bool isTimerActive() const { return m_timer.isActive(); }

    void retranslate() override;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void tick();
    void endWait();

    QString m_text;
    std::optional<QString> m_buttonText;
    bool m_countdown = false;
    int m_remaining = 0;
    QEventLoop m_loop;
    ClockTimer m_timer;
};
