#pragma once
// The add-fixture panel's proxy over a list of panel types: a row shows when the fixture painter
// allows its template (the FixTemplateKey of the row's TemplateKeyRole), every row while there is
// no painter or the row carries no key. The panel that shows it sets the source. Main thread.

#include <QSortFilterProxyModel>

class FixturePainter;
class PanelTopology;
class StateMachine;

class AddFixtureProxyModel : public QSortFilterProxyModel
{
public:
    static constexpr int TemplateKeyRole = Qt::UserRole;

    AddFixtureProxyModel(PanelTopology *panelTopology, FixturePainter *painter, StateMachine *stateMachine,
                         QObject *parent = nullptr);
    ~AddFixtureProxyModel() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    PanelTopology *m_panelTopology;
    FixturePainter *m_painter;
    StateMachine *m_stateMachine;
};
