#pragma once
// The view of the installed fixture library, as the settings screen's Fixture Library page holds
// it. For now a plain page under the library: it keeps the library, the progress handler for its
// long operations and whether the fixture types the open project does not use are hidden; the
// tree of the library comes with the library view itself. Main thread only.

#include <QWidget>

class FixtureLibrary;
class QLabel;
class ZentavoProgressHandler;

class FixtureLibraryWidget : public QWidget
{
    Q_OBJECT

public:
    // Neither the library nor the handler is owned; both may be null.
    FixtureLibraryWidget(FixtureLibrary *library, ZentavoProgressHandler *progressHandler, QWidget *parent);

    FixtureLibrary *library() const { return m_library; }
    ZentavoProgressHandler *progressHandler() const { return m_progressHandler; }
    bool unusedTypesHidden() const { return m_unusedTypesHidden; }

public slots:
    void setUnusedTypesHidden(bool hidden);

private:
    FixtureLibrary *m_library;
    ZentavoProgressHandler *m_progressHandler;
    bool m_unusedTypesHidden = false;
};
