/*
 * Builds a page of picture, texts, bar and Cancel button and keeps it current while its caller
 * holds up the event loop. Counts arrive through setProgress, which picks the percentage or the
 * busy display and forces a repaint when unchanged counts keep coming; texts are repainted as they
 * are set. Cancelling runs the other way, from the button through cancel() to the reporter, if
 * there is one. The reporter must stay alive for as long as it is set here.
 */
#include "widgets/progress/ZentavoProgressWidget.h"

#include "os/threads/Clock.h"
#include "vortan_core/ProgressReporter.h"
#include "widgets/base/StyledFrame.h"
#include "widgets/labels/DeviceRenderLabel.h"
#include "widgets/notifications/NotificationToolBar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint64_t RefreshIntervalMs = 30;

// The font is derived from the parent's, so the family follows the page and just the size differs.
QLabel *centredLabel(const QString &name, qreal pointSize, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = parent->font();
    font.setPointSizeF(pointSize);
    label->setFont(font);
    return label;
}

} // namespace

ZentavoProgressWidget::ZentavoProgressWidget(ProgressReporter *cancelReporter, QWidget *parent)
    : TranslatableWidget(parent), m_cancelReporter(cancelReporter), m_clock(monotonicMs)
{
    m_notificationBar = new NotificationToolBar(this);
    m_notificationBar->setEnabled(false);
    m_renderLabel = new DeviceRenderLabel(this);
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("progressContent"));
    m_headingLabel = centredLabel(QStringLiteral("progressHeading"), 18.0, this);
    m_headingLabel->hide();
    m_textLabel = centredLabel(QStringLiteral("progressText"), 14.0, this);
    m_percentageLabel = centredLabel(QStringLiteral("progressPercentage"), 14.0, this);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setFixedWidth(400);
    m_progressBar->setTextVisible(false);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("progressCancel"));
    // The lambda calls the virtual cancel(), so a subclass that overrides it also changes what the
    // button does.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_notificationBar);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    layout->addWidget(m_renderLabel, 0, Qt::AlignCenter);
    layout->addWidget(content);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(new StyledFrame(QFrame::HLine));
    contentLayout->addWidget(m_headingLabel);
    contentLayout->addWidget(m_textLabel);
    contentLayout->addWidget(m_progressBar, 0, Qt::AlignHCenter);
    contentLayout->addWidget(m_percentageLabel);
    contentLayout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
    contentLayout->addStretch(1);
}

ZentavoProgressWidget::~ZentavoProgressWidget() = default;

void ZentavoProgressWidget::retranslate()
{
    // The context is named outright because this class has no Q_OBJECT macro, so tr() would look
    // the text up under a base class.
    m_cancelButton->setText(QCoreApplication::translate("ZentavoProgressWidget", "Cancel"));
}

void ZentavoProgressWidget::setProgress(quint64 done, quint64 total)
{
    if (total != 0) {
        // Integer division rounds down: 2 of 3 gives 200 / 3 = 66%.
        m_percentageLabel->setText(QString::number(done * 100 / total) + QLatin1Char('%'));
        m_percentageLabel->show();
    } else {
        m_percentageLabel->hide();
    }
    const uint64_t now = m_clock();
    if (total != 0 && (quint64(m_progressBar->maximum()) != total || quint64(m_progressBar->value()) != done)) {
        m_progressBar->setMaximum(int(total));
        m_progressBar->setValue(int(done));
        m_lastRefreshMs = now;
        return;
    }
    // A maximum of 0, with the minimum at its default 0, makes Qt draw a busy bar. A new bar has
    // the maximum 100, so the first call with total 0 lands here and the following ones fall
    // through to the throttle.
    if (total == 0 && m_progressBar->maximum() != 0) {
        m_progressBar->setMaximum(0);
        m_progressBar->setValue(int(done));
        m_lastRefreshMs = now;
        return;
    }
    // Strictly more than the interval: 30 ms after the last refresh nothing happens, after 31 ms
    // repaint() paints at once, where update() would wait for the event loop.
    if (now - m_lastRefreshMs > RefreshIntervalMs) {
        m_progressBar->repaint();
        m_textLabel->repaint();
        m_lastRefreshMs = now;
    }
}

void ZentavoProgressWidget::setText(const QString &text)
{
    m_textLabel->setText(text);
    m_textLabel->repaint();
}

void ZentavoProgressWidget::cancel()
{
    if (m_cancelReporter)
        m_cancelReporter->cancel();
}

void ZentavoProgressWidget::setHeading(const QString &text)
{
    m_headingLabel->setText(text);
    m_headingLabel->setVisible(!text.isEmpty());
    m_headingLabel->repaint();
}

void ZentavoProgressWidget::setCancelVisible(bool visible)
{
    m_cancelButton->setVisible(visible);
}

void ZentavoProgressWidget::setCancelReporter(ProgressReporter *reporter)
{
    m_cancelReporter = reporter;
}

void ZentavoProgressWidget::setPlatform(const std::shared_ptr<const PlatformDefinition> &definition, bool variant)
{
    m_renderLabel->setPlatform(definition, variant);
}

void ZentavoProgressWidget::setClock(Clock clock)
{
    // Calling an empty std::function throws, so an empty clock restores the default.
    m_clock = clock ? std::move(clock) : Clock(monotonicMs);
}
