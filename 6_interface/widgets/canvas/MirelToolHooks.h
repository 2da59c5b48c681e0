#pragma once
// What the Mirel mode tool asks of the application: the adjustment image, the seam and module
// adjustments, resets, the question boxes and the panel parameter writes. The application
// installs its own hooks (the canvas library cannot reach the application object); until then
// the quiet default does nothing and answers every question with No. Main thread only.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <set>

struct MirelRedrawRequest;

class MirelToolHooks
{
public:
    virtual ~MirelToolHooks() = default;

    // The installed hooks; the quiet default until others are installed.
    static MirelToolHooks &instance();
    // Replaces the hooks (null installs the quiet default) and returns the old ones.
    static std::unique_ptr<MirelToolHooks> install(std::unique_ptr<MirelToolHooks> hooks);

    virtual void requestMirelRedraw(const MirelRedrawRequest &request) { Q_UNUSED(request); }
    virtual void requestSeamAdjustment(qint32 value, qint32 type)
    {
        Q_UNUSED(value);
        Q_UNUSED(type);
    }
    virtual void requestModuleAdjustment(qint32 value, qint32 type, qint32 red, qint32 green, qint32 blue)
    {
        Q_UNUSED(value);
        Q_UNUSED(type);
        Q_UNUSED(red);
        Q_UNUSED(green);
        Q_UNUSED(blue);
    }
    virtual void requestAdjustmentReset(qint32 type, qint32 red, qint32 green, qint32 blue)
    {
        Q_UNUSED(type);
        Q_UNUSED(red);
        Q_UNUSED(green);
        Q_UNUSED(blue);
    }
    // Resets the selected seams (true) or modules (false).
    virtual void requestMirelReset(bool seams) { Q_UNUSED(seams); }
    // False draws the adjustment image without its marks; true draws them again.
    virtual void interruptMirel(bool enable) { Q_UNUSED(enable); }
    // True shows the adjustment image on the wall, false the input video.
    virtual void setMirelVideoEnabled(bool on) { Q_UNUSED(on); }
    // Writes the parameter to the panels of the fixtures (fixture indices).
    virtual void setFixtureParameters(const std::set<quint32> &fixtures, quint16 pid, const QByteArray &value)
    {
        Q_UNUSED(fixtures);
        Q_UNUSED(pid);
        Q_UNUSED(value);
    }
    // Ok/Cancel (exit) or Yes/Cancel (reset) question over the main window; true on the accept
    // answer.
    virtual bool askExit(const QString &title, const QString &text)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
        return false;
    }
    virtual bool askReset(const QString &title, const QString &text)
    {
        Q_UNUSED(title);
        Q_UNUSED(text);
        return false;
    }
};
