#pragma once
// The copying and pasting of fixtures and groups through the system clipboard: the process-wide
// holder of the actions "Copy" (standard key Copy) and "Paste" (standard key Paste). So far the
// holder and its two actions, which nothing triggers yet: Paste stays disabled until the clipboard
// formats are read. The application's initialisation creates it once (a second create is the
// fatal "Assert: '!instance' is FALSE") and its destructor destroys it; instance is null outside
// that span, so callers check it.
//
// Main thread only.

#include <QObject>

class QAction;

class ClipboardHelper : public QObject
{
    Q_OBJECT

public:
    static ClipboardHelper *create();
    static ClipboardHelper *instance();
    static void destroyInstance();

    ~ClipboardHelper() override;

    QAction *copyAction() const { return m_copyAction; }
    QAction *pasteAction() const { return m_pasteAction; }

    // The texts and tool tips of the two actions in the current language.
    void retranslate();

private:
    ClipboardHelper();

    QAction *m_copyAction;
    QAction *m_pasteAction;
};
