#include "widgets/settings/DeveloperWidget.h"

#include "widgets/settings/TrunkDistributionWidget.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "platform_definitions/PlatformDefinition.h"
#include "vortan_core/Log.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

constexpr int DeveloperAutodetectMode = 2;

QString developerText(const char *text)
{
    return QCoreApplication::translate("DeveloperWidget", text);
}

[[noreturn]] void developerCrashInterfaceThread()
{
    debugPrintf("Crash test\n");
    // raise delivers the signal to this thread, so the crash-dump client records the interface
    // thread; should a handler return, the default action ends the process all the same.
    std::raise(SIGSEGV);
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    std::abort();
}

[[noreturn]] void developerHangInterfaceThread()
{
    // Never back to the event loop: the thread's periodic work, which kicks the watchdog, stops.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

QLabel *developerNameLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel *developerDisplay(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton *developerButtonRow(QWidget *parent, QHBoxLayout *&layout, const char *name)
{
    layout = new QHBoxLayout;
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return button;
}

QFrame *developerLine(QWidget *parent, const char *name)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

void Ui::DeveloperWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("DeveloperWidget"));
    form->resize(382, 552);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    crashTestButton = developerButtonRow(form, crashTestLayout, "crashTestButton");
    gridLayout->addLayout(crashTestLayout, 0, 0);
    watchdogTestButton = developerButtonRow(form, watchdogTestLayout, "watchdogTestButton");
    gridLayout->addLayout(watchdogTestLayout, 1, 0);

    screenMetricsContainer = new QWidget(form);
    screenMetricsContainer->setObjectName(QStringLiteral("screenMetricsContainer"));
    screenMetricsLayout = new QGridLayout(screenMetricsContainer);
    screenMetricsLayout->setContentsMargins(0, 0, 0, 0);
    QWidget *metrics = screenMetricsContainer;
    line = developerLine(metrics, "line");
    screenMetricsLayout->addWidget(line, 0, 0, 1, 2);
    label = new QLabel(metrics);
    label->setObjectName(QStringLiteral("label"));
    screenMetricsLayout->addWidget(label, 1, 0);
    refreshScreenMetricsButton = developerButtonRow(metrics, refreshLayout, "refreshScreenMetricsButton");
    screenMetricsLayout->addLayout(refreshLayout, 1, 1);

    struct Row
    {
        QLabel *&name;
        const char *nameObject;
        QLabel *&display;
        const char *displayObject;
    };
    const Row rows[] = {
        {widthLabel, "widthLabel", widthDisplay, "widthDisplay"},
        {heightLabel, "heightLabel", heightDisplay, "heightDisplay"},
        {physicalDpiLabel, "physicalDpiLabel", physicalDpiDisplay, "physicalDpiDisplay"},
        {physicalDpiXLabel, "physicalDpiXLabel", physicalDpiXDisplay, "physicalDpiXDisplay"},
        {physicalDpiYLabel, "physicalDpiYLabel", physicalDpiYDisplay, "physicalDpiYDisplay"},
        {logicalDpiLabel, "logicalDpiLabel", logicalDpiDisplay, "logicalDpiDisplay"},
        {logicalDpiXLabel, "logicalDpiXLabel", logicalDpiXDisplay, "logicalDpiXDisplay"},
        {physicalDpiYLabel_2, "physicalDpiYLabel_2", logicalDpiYDisplay, "logicalDpiYDisplay"},
        {devicePixelRatioLabel, "devicePixelRatioLabel", devicePixelRatioDisplay, "devicePixelRatioDisplay"},
    };
    int row = 2;
    for (const Row &each : rows) {
        each.name = developerNameLabel(metrics, each.nameObject);
        screenMetricsLayout->addWidget(each.name, row, 0);
        each.display = developerDisplay(metrics, each.displayObject);
        screenMetricsLayout->addWidget(each.display, row, 1);
        ++row;
    }
    gridLayout->addWidget(screenMetricsContainer, 2, 0);

    line_2 = developerLine(form, "line_2");
    gridLayout->addWidget(line_2, 3, 0);
    trunkStateWidget = new QWidget(form);
    trunkStateWidget->setObjectName(QStringLiteral("trunkStateWidget"));
    gridLayout->addWidget(trunkStateWidget, 4, 0);
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);

    retranslateUi(form);
}

void Ui::DeveloperWidget::retranslateUi(QWidget *form)
{
    form->setWindowTitle(developerText("Form"));
    crashTestButton->setText(developerText("Test crash reporter"));
    watchdogTestButton->setText(developerText("Watchdog Test"));
    label->setText(developerText("Screen metrics"));
    refreshScreenMetricsButton->setText(developerText("Refresh"));
    widthLabel->setText(developerText("Width (px)"));
    heightLabel->setText(developerText("Height (px)"));
    physicalDpiLabel->setText(developerText("Physical DPI"));
    physicalDpiXLabel->setText(developerText("Physical DPI X"));
    physicalDpiYLabel->setText(developerText("Physical DPI Y"));
    logicalDpiLabel->setText(developerText("Logical DPI"));
    logicalDpiXLabel->setText(developerText("Logical DPI X"));
    physicalDpiYLabel_2->setText(developerText("Logical DPI Y"));
    devicePixelRatioLabel->setText(developerText("Device Pixel Ratio"));
}

DeveloperWidget::DeveloperWidget(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    connect(crashTestButton, &QPushButton::clicked, this, [] { developerCrashInterfaceThread(); });
    connect(watchdogTestButton, &QPushButton::clicked, this, [] { developerHangInterfaceThread(); });
    connect(refreshScreenMetricsButton, &QPushButton::clicked, this, [this] { refreshScreenMetrics(); });
}

DeveloperWidget::~DeveloperWidget()
{
    // Before the container goes, which would delete the trunk widget's layout under it.
    delete m_trunkWidget;
}

void DeveloperWidget::setPlatformConfiguration(std::shared_ptr<const PlatformDefinition> definition)
{
    if (definition)
        m_definition = std::move(definition);
}

void DeveloperWidget::projectOpened()
{
    if (!m_definition)
        return;
    // A second open without a close in between replaces the rows rather than failing to lay out.
    projectClosed();
    const int trunkCount = int(m_definition->trunkCount());
    m_trunkWidget = new TrunkDistributionWidget(trunkCount, trunkStateWidget);
    connect(m_trunkWidget, &TrunkDistributionWidget::trunkModeChanged, this,
            [this](int trunkIndex, int modeIndex) { onTrunkModeChanged(trunkIndex, modeIndex); });
    readTrunkStates();
}

void DeveloperWidget::projectClosed()
{
    if (!m_trunkWidget)
        return;
    m_trunkWidget->dismantle();
    m_trunkWidget = nullptr;
}

void DeveloperWidget::handleObjectChange(const Archive::ObjectChangeSignal &change)
{
    if (!m_trunkWidget)
        return;
    if (const auto *state = change.newObject.as<PanelNetworkState>())
        m_trunkWidget->updateFromState(*state);
}

void DeveloperWidget::onTrunkModeChanged(int trunkIndex, int modeIndex)
{
    if (trunkIndex < 0 || modeIndex < 0 || modeIndex > DeveloperAutodetectMode) {
        readTrunkStates();
        return;
    }
    const quint32 trunk = quint32(trunkIndex);
    bool refused = false;
    QByteArray failure;
    Archive::runEditTransaction(
        [&] {
            if (auto *state = Archive::editObject(panelNetworkStateRef).as<PanelNetworkState>()) {
                state->setTrunkAutodetect(trunk, modeIndex == DeveloperAutodetectMode);
                if (modeIndex != DeveloperAutodetectMode)
                    state->setTrunkDistributionMode(trunk, quint32(modeIndex));
            }
            return true;
        },
        [&](const Archive::archive_exception &error) {
            refused = true;
            failure = error.what();
        });
    if (!refused)
        return;
    logMessage(LogPriorities::Warning, "Trunk %d distribution mode %d not stored: %s\n", trunkIndex, modeIndex,
               failure.constData());
    MessageBoxes::current().warning(this, developerText("Trunk Distribution Modes"),
                                    developerText("The trunk distribution mode could not be changed."));
    readTrunkStates();
}

void DeveloperWidget::refreshScreenMetrics()
{
    QLabel *const displays[] = {widthDisplay,        heightDisplay,       physicalDpiDisplay,
                                physicalDpiXDisplay, physicalDpiYDisplay, logicalDpiDisplay,
                                logicalDpiXDisplay,  logicalDpiYDisplay,  devicePixelRatioDisplay};
    const QWidget *top = window();
    const QWindow *handle = top ? top->windowHandle() : nullptr;
    const QScreen *screen = handle ? handle->screen() : nullptr;
    if (!screen) {
        for (QLabel *display : displays)
            display->clear();
        return;
    }
    const QString texts[] = {QString::number(screen->size().width()),
                             QString::number(screen->size().height()),
                             QString::number(screen->physicalDotsPerInch(), 'g', 6),
                             QString::number(screen->physicalDotsPerInchX(), 'g', 6),
                             QString::number(screen->physicalDotsPerInchY(), 'g', 6),
                             QString::number(screen->logicalDotsPerInch(), 'g', 6),
                             QString::number(screen->logicalDotsPerInchX(), 'g', 6),
                             QString::number(screen->logicalDotsPerInchY(), 'g', 6),
                             QString::number(screen->devicePixelRatio(), 'g', 6)};
    for (size_t i = 0; i < std::size(displays); ++i)
        displays[i]->setText(texts[i]);
}

void DeveloperWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshScreenMetrics();
}

void DeveloperWidget::readTrunkStates()
{
    if (!m_trunkWidget)
        return;
    // No project database, or none current, reads as no state.
    try {
        if (const auto *state = Archive::getObject(panelNetworkStateRef).as<PanelNetworkState>())
            m_trunkWidget->updateFromState(*state);
    } catch (const Archive::archive_exception &error) {
        logMessage(LogPriorities::Warning, "Trunk distribution modes not read: %s\n", error.what());
    }
}
