#pragma once
// What Mirel mode control needs of the canvas's Mirel tool, and the two clipboard functions of the
// Mirel settings data.
//
// The Mirel tool (its tool bar and the Spectrel task widget beside it) belongs to the canvas; the
// application object reaches it only through MirelToolInterface. Until the canvas installs its
// own, the headless tool stands in: it asks the exit question through the UserInterface and
// records its filter and mode-data calls, so the mode runs offscreen. Main thread only.

#include <QByteArray>
#include <QString>

#include <memory>

class MirelModeData;

// Puts the data, unchanged, into a new MIME-data object under the Mirel settings' type
// ("application/x-mavreltech-corvane-mirel") on the system clipboard, through ClipboardHelper.
void copyMirelToClipboard(const QByteArray &data);
// The clipboard's bytes of that type; empty when it holds none.
QByteArray mirelDataFromClipboard();

class MirelToolInterface
{
public:
    virtual ~MirelToolInterface() = default;

    // The installed tool; the headless one until another is installed.
    static MirelToolInterface &instance();
    // Replaces the tool (null installs a fresh headless one) and returns the old one.
    static std::unique_ptr<MirelToolInterface> install(std::unique_ptr<MirelToolInterface> tool);

    // Asks "Exit MIREL Mode" with the question (Ok, Cancel; Ok the default); on Ok leaves the
    // adjustment mode (its event filter and notice go) and returns true.
    virtual bool confirmExit(const QString &question) = 0;
    // The tool's application event filter, removed while a file dialog is open.
    virtual void removeEventFilter() = 0;
    virtual void installEventFilter() = 0;
    // The project's mode data changed; old is null when there was none.
    virtual void modeDataChanged(const MirelModeData *oldData, const MirelModeData *newData) = 0;
};

// Answers the exit question through UserInterface::question; counts the other calls.
class HeadlessMirelTool : public MirelToolInterface
{
public:
    bool confirmExit(const QString &question) override;
    void removeEventFilter() override { ++filterRemovals; }
    void installEventFilter() override { ++filterInstalls; }
    void modeDataChanged(const MirelModeData *, const MirelModeData *) override { ++dataChanges; }

    int filterRemovals = 0;
    int filterInstalls = 0;
    int dataChanges = 0;
    int adjustmentModesLeft = 0;
};
