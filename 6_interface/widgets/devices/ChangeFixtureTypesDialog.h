#pragma once
// "Change Type": the modal dialog in which the user picks a new type for the selected fixtures,
// offered only the types of the one fixture class all of them share (none for a mixed or empty
// selection), through the fixture type browser without its filter toggles. It returns the chosen
// type and changes nothing itself: OK gives the type selected last (the opening type, or for a
// selection of mixed types the first type of class "Fixture", until the user picks another),
// Cancel or closing gives the key with all bits set. Main thread; exec runs a nested event loop.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/dialogs/ZentavoDialog.h"

#include "appengine/selection/SelectionSummary.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/FixtureTemplateNames.h"

#include <memory>

class ChangeFixtureTypeProxyModel;
class FixtureLibrary;
class FixturePainter;
class FixtureTypesWidgetDelegate;
class PanelTopology;
class QDialogButtonBox;
class QLabel;
class StateMachine;

class ChangeFixtureTypesDialog : public TranslatableWidget<ZentavoDialog, Ui::NoForm>
{
    Q_OBJECT

public:
    // The engine's objects the list's filter reads, as for the add-fixture panel; any may be null.
    struct Sources
    {
        PanelTopology *panelTopology = nullptr;
        FixturePainter *painter = nullptr;
        StateMachine *stateMachine = nullptr;
    };

    // Runs the dialog; the chosen type on OK, all bits set otherwise.
    static FixTemplateKey chooseFixtureType(const FixTemplateKey &current,
                                            const SelectionSummary<FixtureClass> &selectionClass,
                                            FixtureLibrary &library, QWidget *parent, const Sources &sources);

    ChangeFixtureTypesDialog(const FixTemplateKey &current, const SelectionSummary<FixtureClass> &selectionClass,
                             FixtureLibrary &library, QWidget *parent, const Sources &sources);
    ~ChangeFixtureTypesDialog() override;

    const FixTemplateKey &chosenKey() const { return m_chosenKey; }
    FixtureTypesWidgetDelegate *delegate() const { return m_delegate.get(); }
    ChangeFixtureTypeProxyModel *proxyModel() const { return m_proxyModel.get(); }

    void retranslate() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createWidgets();

    FixTemplateKey m_chosenKey;
    QLabel *m_label = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    // Declared before the delegate, so that the delegate goes first.
    std::unique_ptr<ChangeFixtureTypeProxyModel> m_proxyModel;
    std::unique_ptr<FixtureTypesWidgetDelegate> m_delegate;
    FixtureLibrary *m_library;
};
