#pragma once
// The browser of fixture types that the add-fixture panel and the change-fixture-types dialog
// embed: a search field, a tree of manufacturers with their types over an add-fixture proxy, and
// the checkable filters "Used", "Online" and "Supported". It has no window of its own: the owner
// places the pieces, and the search field and the tree belong to the owner's widget tree once
// placed (the delegate deletes them only when they were never placed); the actions are the
// delegate's children. The owner deletes the delegate.
//
// The delegate keeps one type, the current type, selected and visible: every filter change and
// every search keystroke re-selects it, and while connected (connectModel) each burst of
// structural changes of the proxy leads to one restore in a later pass of the event loop, which
// re-expands the manufacturers the user opened, selects the current type again and, when neither
// the project nor the library knows the current type, takes the first type of class "Fixture" in
// list order as the default and tells the callback. Types the user selects go to the callback;
// the current type changes only through setCurrentFixtureTemplate. A current type that the
// filters hide stays current with nothing selected: the tree never selects a neighbour of a row
// that the proxy removes, so no type that the user did not pick reaches the callback.
//
// The manufacturer and type rows are found in the proxy's source model, the library view
// (a QSortFilterProxyModel over the library's AllFixPacksModel). Main thread only.

#include "zentavo_objects/FixTemplateKey.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <set>
#include <vector>

class AddFixtureProxyModel;
class QAction;
class QItemSelection;
class QModelIndex;
class QTreeView;
class SearchField;

class FixtureTypesWidgetDelegate : public QObject
{
    Q_OBJECT

public:
    using FixtureChosen = std::function<void(const FixTemplateKey &)>;
    // The rows' roles (those of the fixture library's tree).
    static constexpr int TemplateKeyRole = Qt::UserRole + 1;
    static constexpr int FixtureClassRole = Qt::UserRole + 2;

    // The proxy is not owned and outlives the delegate; the callback must not be empty. Texts are
    // set by retranslate, which the owner calls.
    FixtureTypesWidgetDelegate(AddFixtureProxyModel &model, FixtureChosen fixtureChosen, QObject *parent = nullptr);
    ~FixtureTypesWidgetDelegate() override;

    // The texts of the three actions.
    virtual void retranslate();

    // Makes the key the current type and selects it when the tree lists it; nothing for the
    // current key. Does not call the callback itself (the selection it makes does, while
    // connected).
    void setCurrentFixtureTemplate(const FixTemplateKey &key);
    // Starts following the proxy's structural changes and the tree's selection, then restores at
    // once; a second call only restores.
    void connectModel();
    // Stops following them and drops a pending restore.
    void disconnectModel();

    // Null once the owner's widget tree deleted them.
    SearchField *searchField() const;
    QTreeView *treeView() const;
    QAction *usedAction() const { return m_usedAction; }
    QAction *onlineAction() const { return m_onlineAction; }
    QAction *supportedAction() const { return m_supportedAction; }

    const FixTemplateKey &currentFixtureTemplate() const { return m_currentKey; }
    // Keys of the manufacturer rows that the user expanded (family and product 0xFF).
    const std::set<FixTemplateKey> &expandedManufacturers() const { return m_expandedManufacturers; }
    bool isConnected() const { return !m_modelConnections.empty(); }
    bool isRestorePending() const { return m_restoreTimer.isActive(); }
    // Restores run since construction.
    quint64 restoreCount() const { return m_restoreCount; }

private:
    void setUsedFilter(bool on);
    void setOnlineFilter(bool on);
    void onSupportedToggled(bool on);
    void setFilterText(const QString &text);
    void selectCurrentFixtureTemplate();
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void onExpanded(const QModelIndex &index);
    void onCollapsed(const QModelIndex &index);
    void scheduleRestore();
    void restoreTreeState();
    // The first type of class "Fixture" in list order, all bits set when there is none.
    FixTemplateKey defaultFixtureTemplate() const;
    // The proxy's index of the first library row of the key; invalid when the proxy hides it.
    QModelIndex viewIndexOf(const FixTemplateKey &key) const;

    QPointer<SearchField> m_searchField;
    QPointer<QTreeView> m_treeView;
    QAction *m_usedAction;
    QAction *m_onlineAction;
    QAction *m_supportedAction;
    FixTemplateKey m_currentKey;
    bool m_restoring = false;
    std::set<FixTemplateKey> m_expandedManufacturers;
    QTimer m_restoreTimer;
    AddFixtureProxyModel *m_model;
    FixtureChosen m_fixtureChosen;
    std::vector<QMetaObject::Connection> m_modelConnections;
    quint64 m_restoreCount = 0;
};
