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

    // The panel topology and the state machine are for the filters on online types and on the
    // placing state, which the fixture library's list brings; only the painter filters yet.
    AddFixtureProxyModel(PanelTopology *panelTopology, FixturePainter *painter, StateMachine *stateMachine,
                         QObject *parent = nullptr);
    ~AddFixtureProxyModel() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    FixturePainter *m_painter;
};
