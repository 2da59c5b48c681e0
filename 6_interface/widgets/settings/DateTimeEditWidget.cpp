#include "widgets/settings/DateTimeEditWidget.h"

#include "hardware/BoardServices.h"
#include "vortan_core/SoftwareWatchdog.h"
#include "widgets/style/ZentavoStyle.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int ClockIntervalMs = 1000;

bool setUnitClock(const QDateTime &time)
{
    // Each of the two programs may take its whole wait.
    const ScopedWatchdogOverride watchdog;
    return Hardware::setDateTime(time);
}

} // namespace

QDateTime DateTimeEditWidget::earliestTime()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0));
}

QDateTime DateTimeEditWidget::latestTime()
{
    return QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59));
}

DateTimeEditWidget::DateTimeEditWidget(QWidget *parent, Clock clock, ClockSetter setClock)
    : TranslatableWidget(parent),
      m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime)),
      m_setClock(setClock ? std::move(setClock) : ClockSetter(&setUnitClock))
{
    setObjectName(QStringLiteral("DateTimeEditWidget"));
    m_editor = new QDateTimeEdit(this);
    m_editor->setObjectName(QStringLiteral("editor"));
    m_editor->setDisplayFormat(QStringLiteral("d MMM yyyy hh:mm:ss"));
    m_editor->setDateTimeRange(earliestTime(), latestTime());
    m_commitButton = new QPushButton(this);
    m_commitButton->setObjectName(QStringLiteral("commitButton"));
    m_commitButton->setEnabled(false);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setProperty("label_style", int(ZentavoStyle::WarningText));

    auto *row = new QHBoxLayout;
    row->addWidget(m_editor);
    row->addWidget(m_commitButton);
    row->addWidget(m_errorLabel);
    row->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addStretch();

    m_shownTime = m_clock();
    m_editor->setDateTime(m_shownTime);
    m_editor->installEventFilter(this);
    connect(m_editor, &QDateTimeEdit::dateTimeChanged, this, [this] { setModified(true); });
    connect(m_commitButton, &QPushButton::clicked, this, [this] { commitChanges(); });
    retranslate();
}

void DateTimeEditWidget::retranslate()
{
    m_commitButton->setText(tr("Commit"));
    m_errorLabel->setText(m_failed ? tr("The date and time could not be set") : QString());
}

void DateTimeEditWidget::commitChanges()
{
    m_failed = !m_setClock(m_editor->dateTime());
    retranslate();
    setModified(false);
}

void DateTimeEditWidget::discardChanges()
{
    setModified(false);
}

void DateTimeEditWidget::setModified(bool modified)
{
    m_modified = modified;
    m_commitButton->setEnabled(modified);
    if (modified) {
        stopClock();
        return;
    }
    if (!isVisible())
        return;
    refreshTime();
    startClock();
}

void DateTimeEditWidget::refreshTime()
{
    m_shownTime = m_clock();
    const bool wasBlocked = m_editor->blockSignals(true);
    m_editor->setDateTime(m_shownTime);
    m_editor->blockSignals(wasBlocked);
}

void DateTimeEditWidget::startClock()
{
    if (m_clockTimer == -1)
        m_clockTimer = startTimer(ClockIntervalMs, Qt::CoarseTimer);
}

void DateTimeEditWidget::stopClock()
{
    if (m_clockTimer != -1) {
        killTimer(m_clockTimer);
        m_clockTimer = -1;
    }
}

void DateTimeEditWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_clockTimer && m_clockTimer != -1) {
        refreshTime();
        update();
        return;
    }
    TranslatableWidget::timerEvent(event);
}

void DateTimeEditWidget::showEvent(QShowEvent *event)
{
    if (!m_modified && m_clockTimer == -1) {
        refreshTime();
        startClock();
    }
    TranslatableWidget::showEvent(event);
}

void DateTimeEditWidget::hideEvent(QHideEvent *event)
{
    stopClock();
    TranslatableWidget::hideEvent(event);
}

bool DateTimeEditWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::FocusIn)
        stopClock();
    return TranslatableWidget::eventFilter(watched, event);
}
