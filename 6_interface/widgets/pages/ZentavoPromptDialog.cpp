#include "widgets/pages/ZentavoPromptDialog.h"

#include "vortan_core/Log.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <limits>

ZentavoPromptDialog::ZentavoPromptDialog(QWidget *parent, WaitClock &clock) : TranslatableWidget(parent), m_timer(clock)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(m_button, &QPushButton::clicked, this, &ZentavoPromptDialog::endWait);
    connect(&m_timer, &ClockTimer::timeout, this, &ZentavoPromptDialog::tick);
}

ZentavoPromptDialog::~ZentavoPromptDialog() = default;

void ZentavoPromptDialog::setText(const QString &text)
{
    m_text = text;
    m_countdown = text.contains(QLatin1String("%1"));
    m_label->setText(m_countdown ? text.arg(0) : text);
}

void ZentavoPromptDialog::setButtonText(const std::optional<QString> &text)
{
    m_buttonText = text;
    retranslate();
}

void ZentavoPromptDialog::retranslate()
{
    m_button->setText(m_buttonText ? *m_buttonText : tr("OK"));
}

int ZentavoPromptDialog::exec(int seconds)
{
    if (m_loop.isRunning()) {
        // One loop and one timer serve the page: a second wait would end the first at once and
        // leave its timer running for ever.
        logQString(LogPriorities::Warning,
                   QStringLiteral("Prompt: \"%1\" not shown, another prompt is waiting").arg(m_text));
        return 0;
    }
    if (seconds != 0) {
        if (m_countdown) {
            m_remaining = seconds;
            m_label->setText(m_text.arg(uint(seconds)));
            m_timer.setSingleShot(false);
            m_timer.setInterval(1000);
        } else {
            m_timer.setSingleShot(true);
            m_timer.setInterval(std::min(seconds, std::numeric_limits<int>::max() / 1000) * 1000);
        }
        m_timer.start();
    }
    return m_loop.exec();
}

void ZentavoPromptDialog::tick()
{
    if (m_countdown && --m_remaining > 0) {
        m_label->setText(m_text.arg(m_remaining));
        return;
    }
    // The label keeps its last text: the countdown never shows 0.
    endWait();
}

void ZentavoPromptDialog::endWait()
{
    m_timer.stop();
    if (m_loop.isRunning())
        m_loop.exit(0);
}

void ZentavoPromptDialog::hideEvent(QHideEvent *event)
{
    if (m_loop.isRunning())
        endWait();
    ZentavoPromptWidget::hideEvent(event);
}
