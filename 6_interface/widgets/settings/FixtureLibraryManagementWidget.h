#pragma once
// The Fixture Library page of the settings screen: the library view with two controls above it, a
// tool button for manageFixturePacksAction (which leads to the pack manager page) and the check
// box "Hide unused fixture types". The box is shown only while a project is open, and the view
// hides the unused types only then; without a project everything is listed and the box keeps its
// state for the next project. Whether a project is open is asked each time the page is shown.
//
// The library and the progress handler are not owned. The action is read when the page is built
// (null: the button has no action). Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QWidget>

#include <functional>

class FixtureLibrary;
class FixtureLibraryWidget;
class QCheckBox;
class QToolButton;
class ZentavoProgressHandler;

class FixtureLibraryManagementWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    // Whether a project is open now.
    using ProjectOpenQuery = std::function<bool()>;

    FixtureLibraryManagementWidget(FixtureLibrary *library, ZentavoProgressHandler *progressHandler,
                                   ProjectOpenQuery projectOpen, QWidget *parent);

    void retranslate() override;

    FixtureLibraryWidget *libraryWidget() const { return m_libraryWidget; }
    QCheckBox *hideUnusedCheckBox() const { return m_hideUnused; }
    QToolButton *managePacksButton() const { return m_managePacks; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ProjectOpenQuery m_projectOpen;
    FixtureLibraryWidget *m_libraryWidget;
    QToolButton *m_managePacks;
    QCheckBox *m_hideUnused;
};
