#pragma once
// The settings page "Date and Time": the unit's clock, advanced once a second while the page is
// shown, and an editor to type a new date and time that Commit sets as the system and hardware
// clock. Putting the focus into the editor freezes the shown time; only a real change of the value
// is an uncommitted edit, which the paged settings widget asks about before leaving the page.
// Commit and Discard both hand the editor back to the clock. When the clock cannot be set, the
// page says so beside the editor and the old clock keeps running. The editor holds only the years
// the hardware clock stores. Main thread only.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/pages/ZentavoToolPageWidget.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QDateTimeEdit;
class QLabel;
class QPushButton;

class DateTimeEditWidget : public TranslatableWidget<QWidget, Ui::NoForm>, public ZentavoToolPageWidget
{
    Q_OBJECT

public:
    // The time the page shows, and how a new one is set (true when it took).
    using Clock = std::function<QDateTime()>;
    using ClockSetter = std::function<bool(const QDateTime &)>;

    // The earliest and latest times the hardware clock holds.
    static QDateTime earliestTime();
    static QDateTime latestTime();

    // Without a clock the system's current time is shown; without a setter the unit's clock is set
    // through the hardware access, inside a watchdog override.
    explicit DateTimeEditWidget(QWidget *parent = nullptr, Clock clock = {}, ClockSetter setClock = {});

    void retranslate() override;

    bool hasUncommittedChanges() const override { return m_modified; }
    void commitChanges() override;
    void discardChanges() override;

    QDateTimeEdit *editor() const { return m_editor; }
    QPushButton *commitButton() const { return m_commitButton; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QDateTime shownTime() const { return m_shownTime; }
    // The id of the running once-a-second timer, -1 when none runs.
    int clockTimer() const { return m_clockTimer; }

protected:
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setModified(bool modified);
    void refreshTime();
    void startClock();
    void stopClock();

    Clock m_clock;
    ClockSetter m_setClock;
    QDateTimeEdit *m_editor = nullptr;
    QPushButton *m_commitButton = nullptr;
    QLabel *m_errorLabel = nullptr;
    QDateTime m_shownTime;
    bool m_modified = false;
    bool m_failed = false;
    int m_clockTimer = -1;
};
