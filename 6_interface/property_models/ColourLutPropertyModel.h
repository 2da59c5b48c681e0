#pragma once
// The property model of the 3D LUT stage: the loaded table's file name, title and source, the id
// of the table object the edited preset names, its strength (thousandths, 0 to 1000) and whether
// the stage is on (the preset's flag while a table with entries is loaded), as properties 0 to 5.
// Action 0 is the stage's switch ("3DLutToggle", enabled only while a table is loaded), action 1
// "Reset To Defaults" and action 2 "Browse", which imports a .cube file.
//
// An import asks the dialog seam for a file and reads it on a worker thread, so that the main
// thread (whose tick feeds the watchdog) stays live while a table of up to 256³ entries is read;
// a second import is refused while one runs, and a file above MaximumFileBytes is not read. The
// table read replaces the project's as one undoable step; a file that cannot be read leaves the
// loaded table as it is and shows the reader's message in an error box. Main thread only.

#include "property_models/PropertyModelRoles.h"

#include "zentavo_objects/ColourLut.h"

#include <QFutureWatcher>

#include <memory>

class ColourLutData;
class PresetEditor;
class QAction;
class ToggleControlAction;

// What a read of a LUT file gives: the table, or null and the reason.
struct LutFileRead
{
    std::shared_ptr<ColourLutData> table;
    QString error;
};

class ColourLutPropertyModel : public ColourLutModelRole
{
    Q_OBJECT

public:
    enum Property {
        LutFileName = 0,
        LutTitle = 1,
        LutSource = 2,
        LutDataId = 3,
        LutStrength = 4,
        LutEnabled = 5,
    };
    enum Action { EnableAction = 0, ResetAction = 1, BrowseAction = 2 };
    static constexpr quint32 NoTable = 0xFFFFFFFF;
    static constexpr int MaximumStrength = 1000;
    // The largest file read: a 256³ table as the writer makes it (about 450 MB) with room for
    // longer numbers.
    static constexpr qint64 MaximumFileBytes = qint64(1) << 30;

    // The editor is not owned and may be null (nothing to follow or edit).
    ColourLutPropertyModel(PresetEditor *editor, QObject *parent);
    ~ColourLutPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    // Id 4 takes a whole number 0 to 1000 and hands it to the editor (true); every other id is
    // read-only.
    bool setValue(int property, const QVariant &value) override;
    // Id 1 is hidden while the title is empty; 3 for every other id.
    Flags flags(int property) const override;
    QAction *action(int number) override;
    void retranslate() override;

    // After a project has been loaded: reads the setting and the table, then follows the editor.
    void attach();
    // Before the project closes: stops following the editor; an import still running is dropped
    // when it ends, since its table was meant for this project.
    void detach();
    void refresh() override { attach(); }
    void projectClosed() override { detach(); }
    void colourLutDataChanged(const Archive::ArrayChangeSignal &change) override;

    // The switch's command; whether it was pushed.
    bool setEnabled(bool enabled);
    // The editor's reset of the setting and the table.
    void resetToDefaults();
    // Browse: asks for a file and imports it; false when cancelled or an import runs already.
    bool importLutFile();
    // Starts reading the file on a worker; false when an import runs already. importFinished
    // follows on the main thread.
    bool importFile(const QString &path);
    bool isImporting() const { return m_importing; }
    bool isLutEnabled() const { return m_hasData && m_lut.enabled; }

    // Reads the file as an import does (any thread): the table, or the reason it was not read.
    static LutFileRead readLutFile(const QString &path);

signals:
    // An import ended: the table went to the project (true), or nothing changed (false).
    void importFinished(bool replaced);

private:
    void refreshFromEditor();
    void showLutData(const ColourLutData &data);
    void showNoLutData();
    void updateEnabledAction();
    void finishImport();

    PresetEditor *m_editor;
    QString m_fileName;
    QString m_title;
    ColourLut m_lut;
    int m_sourceKind = 0;
    bool m_hasData = false;
    bool m_importing = false;
    bool m_importDropped = false;
    QString m_importPath;
    QFutureWatcher<LutFileRead> m_import;
    ToggleControlAction *m_enableAction;
    QAction *m_resetAction;
    QAction *m_browseAction;
};
