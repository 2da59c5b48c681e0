#pragma once
// The property model of the override section: for the current fixture or group selection, in
// which context its overrides apply (property 0, an OverrideContext) and whether the colour
// settings, the spectral settings, the colour gains and the hidden-marker settings are overridden
// for every selected item (properties 1 to 4: a bool, invalid while the items disagree or nothing
// is selected). Edits of 1 to 3 go to the preset editor (which applies them to its selection), of
// 4 to the hidden-marker override command; action 0 resets whatever is overridden, as one step per
// kind of setting. The model never writes its cache in setValue: the editor's change signal and
// the change of the video properties bring the new state back. Main thread.

#include "appengine/selection/SelectionSummary.h"
#include "property_models/PropertyModelRoles.h"

#include "os/util/Bitvector.h"

#include <QMetaObject>

class PresetEditor;
class VideoProperties;
class ZentavoSelectionManager;

enum class OverrideContext : quint32 { Global = 0, Group = 1, Mixed = 2 };

class OverridesPropertyModel : public OverridesModelRole
{
    Q_OBJECT

public:
    enum Property {
        OverridesContext = 0,
        ColourOverridden = 1,
        VeridelOverridden = 2,
        GainsOverridden = 3,
        HiddenMarkersOverridden = 4,
    };

    // The editor is not owned and may be null (nothing to read or edit); the selection manager
    // defaults to the application's.
    OverridesPropertyModel(PresetEditor *editor, QObject *parent, ZentavoSelectionManager *selection = nullptr);
    ~OverridesPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;
    QAction *action(int number) override;
    void retranslate() override;

    // A project has been opened: takes the hidden-marker capability, reads everything and follows
    // the editor.
    void attach(const PlatformDefinition &definition);
    void detach();
    void projectOpened(const PlatformDefinition &definition) override { attach(definition); }
    void projectClosed() override { detach(); }
    void refresh() override;
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;
    void videoPropertiesChanged(const Archive::ObjectChangeSignal &change) override;

    OverrideContext overrideContext() const { return m_context; }

public slots:
    void resetOverrides();

private:
    using Summary = SelectionSummary<bool>;
    void onPresetEditorChanged(quint32 flags);
    void recomputeColour();
    void recomputeHiddenMarkers(const VideoProperties *video);
    void store(int property, Summary &stored, const Summary &computed);
    void updateAction();
    ZentavoSelectionManager *selection() const;
    static QVariant summaryValue(const Summary &summary);

    PresetEditor *m_editor;
    ZentavoSelectionManager *m_selection;
    QAction *m_resetAction;
    QMetaObject::Connection m_editorConnection;
    int m_selectionKind = -1;
    Bitvector m_selectedIds;
    OverrideContext m_context = OverrideContext::Mixed;
    Summary m_colourOverridden;
    Summary m_veridelOverridden;
    Summary m_gainsOverridden;
    Summary m_hiddenMarkersOverridden;
    bool m_hiddenMarkersSupported = false;
};

Q_DECLARE_METATYPE(OverrideContext)
