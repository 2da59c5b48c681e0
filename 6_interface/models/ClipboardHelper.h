#pragma once
// The copying and pasting of fixtures and groups through the system clipboard, and the transport of
// the Mirel colour settings' bytes. The process-wide holder of the actions "Copy" (standard key
// Copy) and "Paste" (standard key Paste), both registered for the canvas context menus. The
// application's initialisation creates it once (a second create is the fatal "Assert: '!instance'
// is FALSE") and its destructor destroys it; instance is null outside that span, so callers check
// it.
//
// Copy writes the payload of the latest selection (groups, or the fixtures of a fixture or panel
// selection; ClipboardContent.h). Paste decodes the clipboard's payload once per clipboard
// content, keeps it until the clipboard changes, and turns it into one undoable paste command on
// the current layer. Each paste lands one step (10 canvas pixels in canvas units) beyond the one
// before; drags of the pasted items move the offset (after the first paste since start-up); a
// canvas context menu centres the paste on its point; content of another process of the program
// lands on its copied positions first. Content of another software version, or content that does
// not read (ClipboardPayload.h), is never pasted: paste is disabled until the clipboard changes.
//
// Main thread only.

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>

class QAction;
struct ClipboardFixtures;
struct ClipboardGroups;

class ClipboardHelper : public QObject
{
    Q_OBJECT

public:
    // The current layer id of the layer list; 0xFFFFFFFF when no layer is current.
    using CurrentLayerFunction = std::function<quint32()>;

    static ClipboardHelper *create();
    static ClipboardHelper *instance();
    static void destroyInstance();

    ~ClipboardHelper() override;

    QAction *copyAction() const { return m_copyAction; }
    QAction *pasteAction() const { return m_pasteAction; }

    // The texts and tool tips of the two actions in the current language.
    void retranslate();

    // Where a paste takes its layer from; without one (or an empty one) paste has no layer and
    // creates nothing.
    void setCurrentLayerFunction(CurrentLayerFunction function) { m_currentLayer = std::move(function); }

    // Whether the clipboard holds fixtures or groups.
    static bool canPaste();
    // Enables paste exactly when canPaste and the current content has not been refused.
    void updatePasteAction();
    void projectClosed();
    // A drag step of the selected fixtures or groups on the canvas.
    void movePasteOffset(const QPointF &delta);
    QPointF pasteOffset() const { return m_pasteOffset; }

    // The Mirel colour settings' bytes on the clipboard.
    static bool hasMirelData();
    // Replaces the clipboard's content.
    static void setMirelData(const QByteArray &bytes);
    // Empty when the clipboard holds none.
    static QByteArray mirelData();

public slots:
    void copyToClipboard();
    void pasteFromClipboard();
    void handleClipboardChange();

private:
    ClipboardHelper();

    // The canvas step of one paste: 10 pixels, times the pixel pitch on an interpolated canvas.
    static double pasteStep();
    quint32 currentLayer() const;
    // Decodes the content into the holder when it holds none yet; false (and the content
    // refused) when it is not to be pasted.
    template<class Content, class Reader>
    bool decode(std::unique_ptr<Content> &held, const QByteArray &bytes, Reader read);
    // The paste offset of a freshly decoded content of the header's process.
    void takeHeaderProcess(qint64 processId);
    void placePaste();
    void refuseContent();

    QAction *m_copyAction;
    QAction *m_pasteAction;
    CurrentLayerFunction m_currentLayer;
    std::unique_ptr<ClipboardFixtures> m_fixtures;
    std::unique_ptr<ClipboardGroups> m_groups;
    // The current content failed its checks: nothing pastes until the clipboard changes.
    bool m_refused = false;
    QRectF m_bounds;
    QPointF m_pasteOffset;
    bool m_dragsIgnored = true;
};
