#include "main/WidgetUserInterface.h"

#include "vortan_core/ProgressReporter.h"
#include "vortan_widgets/Popover.h"
#include "widgets/canvas/GridManipulation.h"
#include "widgets/delegates/ZentavoPopoverWidgetDelegate.h"
#include "widgets/dialogs/ZentavoInputDialog.h"
#include "widgets/pages/ZentavoPromptDialog.h"
#include "widgets/progress/InitialisationProgressWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace {

// Frameless and full screen at the primary screen's size, as the unit's display shows pages.
void showFullScreen(QWidget &page)
{
    page.setWindowFlags(page.windowFlags() | Qt::FramelessWindowHint);
    page.setWindowState(Qt::WindowFullScreen);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        page.setFixedSize(screen->size());
    page.show();
}

} // namespace

WidgetUserInterface::WidgetUserInterface()
{
    // Until the main window does it at its construction, popovers get the application's look here.
    Popover::setDefaultDelegate(ZentavoPopoverWidgetDelegate::instance());
    // A change of fixture type re-lays the grids of the changed fixtures for the new size.
    GridManipulation::installGridFixtureLayout();
}

WidgetUserInterface::~WidgetUserInterface()
{
    GridManipulation::uninstallGridFixtureLayout();
    deleteProgressPage();
}

void WidgetUserInterface::showProgressPage(ProgressReporter &progress, QObject *eventFilter)
{
    HeadlessUserInterface::showProgressPage(progress, eventFilter);
    deleteProgressPage();
    m_progressReporter = &progress;
    m_progressPage = std::make_unique<InitialisationProgressWidget>(&progress);
    m_progressPage->setObjectName(QStringLiteral("initialisationProgressPage"));
    if (eventFilter)
        m_progressPage->installEventFilter(eventFilter);
    showFullScreen(*m_progressPage);
}

void WidgetUserInterface::hideProgressPage()
{
    HeadlessUserInterface::hideProgressPage();
    if (m_progressPage)
        m_progressPage->hide();
}

void WidgetUserInterface::deleteProgressPage()
{
    if (!m_progressPage)
        return;
    HeadlessUserInterface::deleteProgressPage();
    // The reporter outlives the page: a report after this (its destructor closes open stages)
    // must not reach a deleted page.
    if (m_progressReporter) {
        m_progressReporter->setProgressCallback(nullptr);
        m_progressReporter->setTextCallback(nullptr);
        m_progressReporter->setUserData(nullptr);
    }
    m_progressReporter = nullptr;
    m_progressPage.reset();
}

void WidgetUserInterface::setProgressPageDetail(const QString &text)
{
    HeadlessUserInterface::setProgressPageDetail(text);
    if (m_progressReporter)
        m_progressReporter->setDetailText(text);
}

QObject *WidgetUserInterface::progressPageObject() const
{
    return m_progressPage ? m_progressPage.get() : HeadlessUserInterface::progressPageObject();
}

void WidgetUserInterface::showOperationProgress(quint64 index, quint64 total)
{
    HeadlessUserInterface::showOperationProgress(index, total);
    if (index == 0) {
        if (!m_operationPage) {
            m_operationPage = std::make_unique<ZentavoProgressWidget>(nullptr);
            m_operationPage->setObjectName(QStringLiteral("operationProgressPage"));
            m_operationPage->setCancelVisible(false);
        }
        showFullScreen(*m_operationPage);
    }
    if (!m_operationPage)
        return;
    m_operationPage->setProgress(index, total);
    if (index != 0 && index >= total)
        m_operationPage->hide();
}

void WidgetUserInterface::showOperationText(const QString &text)
{
    HeadlessUserInterface::showOperationText(text);
    if (m_operationPage)
        m_operationPage->setText(text);
}

QString WidgetUserInterface::getText(const QString &title, const QString &label, int maxLength, const QString &text)
{
    return ZentavoInputDialog::getText(mainWindow(), title, label, maxLength, QLineEdit::Normal, text);
}

void WidgetUserInterface::showPrompt(const QString &text, const QString &picture, const QString &buttonText,
                                     unsigned seconds)
{
    HeadlessUserInterface::showPrompt(text, picture, buttonText, seconds);
    if (!m_promptPage) {
        m_promptPage = std::make_unique<ZentavoPromptDialog>(nullptr);
        m_promptPage->setObjectName(QStringLiteral("promptPage"));
    }
    // A second prompt while one waits is refused by the page itself; its texts stay the first's.
    if (m_promptPage->isWaiting()) {
        m_promptPage->exec(int(std::min(seconds, unsigned(INT_MAX))));
        return;
    }
    m_promptPage->setText(text);
    m_promptPage->setPixmap(picture.isEmpty() ? QPixmap() : QPixmap(hiDpiFilePath(picture)));
    m_promptPage->setButtonText(buttonText.isEmpty() ? std::nullopt : std::optional<QString>(buttonText));
    showFullScreen(*m_promptPage);
    m_promptPage->exec(int(std::min(seconds, unsigned(INT_MAX))));
    m_promptPage->hide();
}
