#pragma once
// The interface of the program with the widgets built so far: the start-up page, the progress
// page of long operations and the prompt page (each shown by itself, full screen, until the main
// window takes them into its page stack) and the one-line text input; everything else is still the headless
// interface's, which it also records. Its construction makes the application's look the default
// of popovers. Main thread.

#include "main/UserInterface.h"

#include <memory>

class InitialisationProgressWidget;
class ZentavoProgressWidget;
class ZentavoPromptDialog;

class WidgetUserInterface : public HeadlessUserInterface
{
public:
    WidgetUserInterface();
    ~WidgetUserInterface() override;

    // The page is fed by the reporter until deleteProgressPage, which detaches it from the
    // reporter again; eventFilter receives the page's events.
    void showProgressPage(ProgressReporter &progress, QObject *eventFilter) override;
    void hideProgressPage() override;
    void deleteProgressPage() override;
    // The detail text, shown after the main text and " - ".
    void setProgressPageDetail(const QString &text) override;
    QObject *progressPageObject() const override;
    InitialisationProgressWidget *progressPage() const { return m_progressPage.get(); }

    void showOperationProgress(quint64 index, quint64 total) override;
    void showOperationText(const QString &text) override;
    ZentavoProgressWidget *operationPage() const { return m_operationPage.get(); }

    QString getText(const QString &title, const QString &label, int maxLength, const QString &text) override;

    // The prompt page waits until its button, the page's hiding or the seconds (0: no time-out)
    // end it; an empty button text shows "OK", so that the page can always be closed. Hidden
    // again afterwards. The page is made on the first prompt and kept.
    void showPrompt(const QString &text, const QString &picture, const QString &buttonText, unsigned seconds) override;
    ZentavoPromptDialog *promptPage() const { return m_promptPage.get(); }

private:
    std::unique_ptr<InitialisationProgressWidget> m_progressPage;
    ProgressReporter *m_progressReporter = nullptr;
    std::unique_ptr<ZentavoProgressWidget> m_operationPage;
    std::unique_ptr<ZentavoPromptDialog> m_promptPage;
};
