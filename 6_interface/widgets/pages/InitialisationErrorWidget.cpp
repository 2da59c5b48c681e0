#include "widgets/pages/InitialisationErrorWidget.h"

#include "hardware/HardwareTexts.h"
#include "vortan_core/Log.h"
#include "widgets/base/StyledFrame.h"
#include "widgets/labels/DeviceRenderLabel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const errorScreenContext = "InitialisationErrorWidget";

QFont errorScreenFont(const QFont &base, int pointSize, bool bold)
{
    QFont font(base);
    font.setPointSize(pointSize);
    if (bold)
        font.setWeight(75);
    return font;
}

} // namespace

InitialisationErrorWidget::InitialisationErrorWidget(QWidget *parent)
    : QWidget(parent),
      m_renderLabel(new DeviceRenderLabel(this)),
      m_headlineLabel(new QLabel(this)),
      m_listLabel(new QLabel(this)),
      m_okButton(new QPushButton(this))
{
    m_renderLabel->setObjectName(QStringLiteral("renderLabel"));
    m_renderLabel->setAlignment(Qt::AlignCenter);
    auto *titleLabel = new QLabel(QCoreApplication::translate(errorScreenContext, "Hardware Failure"), this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setFont(errorScreenFont(font(), 14, true));
    m_headlineLabel->setObjectName(QStringLiteral("headlineLabel"));
    m_headlineLabel->setFont(errorScreenFont(font(), 12, false));
    m_listLabel->setObjectName(QStringLiteral("listLabel"));
    m_listLabel->setFont(errorScreenFont(font(), 12, false));
    auto *noteLabel =
        new QLabel(QCoreApplication::translate(errorScreenContext, "Processor functionality may be limited."), this);
    noteLabel->setObjectName(QStringLiteral("noteLabel"));
    noteLabel->setFont(errorScreenFont(font(), 12, false));
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setText(QCoreApplication::translate(errorScreenContext, "OK"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_renderLabel, 0, Qt::AlignCenter);
    layout->addWidget(new StyledFrame(QFrame::HLine));
    layout->addWidget(titleLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_headlineLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_listLabel, 0, Qt::AlignHCenter);
    layout->addWidget(noteLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_okButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_okButton, &QPushButton::clicked, this, &InitialisationErrorWidget::finish);
}

InitialisationErrorWidget::~InitialisationErrorWidget()
{
    finish();
}

void InitialisationErrorWidget::setHardwareState(quint32 mask,
                                                 const std::shared_ptr<const PlatformDefinition> &definition,
                                                 bool variant)
{
    m_initResult = mask;
    m_renderLabel->setPlatform(definition, variant);
}

void InitialisationErrorWidget::setPlatformConfiguration(quint32 hardwareErrorCode,
                                                         const BlankSlateWidget::Platform &platform)
{
    setHardwareState(hardwareErrorCode, platform.definition, platform.variant);
}

int InitialisationErrorWidget::exec()
{
    // A second loop over the first would leave the first caller waiting on the inner one.
    if (m_loop.isRunning()) {
        logMessage(LogPriorities::Warning, "%s", "The hardware failure screen was run while it waits");
        return 0;
    }
    return m_loop.exec();
}

void InitialisationErrorWidget::finish()
{
    if (m_loop.isRunning())
        m_loop.exit(0);
}

void InitialisationErrorWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        finish();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void InitialisationErrorWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QStringList names = Hardware::initResultTexts(m_initResult);
    const int count = names.size();
    m_headlineLabel->setText(QCoreApplication::translate(
        errorScreenContext, "The following components had problems while booting:", "", count));
    if (count > 1) {
        m_listLabel->setWordWrap(true);
        m_listLabel->setText(names.join(QLatin1Char('\n')));
    } else if (count == 1) {
        m_listLabel->setWordWrap(false);
        m_listLabel->setText(names.first());
    }
    m_okButton->setFocus(Qt::OtherFocusReason);
}

void InitialisationErrorWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    finish();
}
