#pragma once
// The fixture library view: every panel type of every installed pack as a tree grouped by
// manufacturer, with the library's columns, and below it the source-pack combo. When several packs
// offer a type the library takes it from the first pack of the order; the combo lets the user
// prefer another pack for the selected types (only packs that hold every one of them are offered)
// or return them to pack priority. The "Firmware" cell of a row edits the same choice for that
// row alone. The preferences are the library's; the panel keeps none of them.
//
// The host can hide the types the open project does not use (it switches this on only while a
// project is open, as the filter reads the current project database). Manufacturers the user
// collapsed stay collapsed across library changes. A null library gives an empty tree. Main
// thread only.

#include "widgets/base/TranslatableWidget.h"

#include "fixture_library/FixturePack.h"
#include "fixture_library/internals/FixturePackIdSet.h"
#include "vortan_core/ProgressReporter.h"
#include "zentavo_objects/FixTemplateKey.h"

#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <set>

class FixtureLibrary;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QTreeView;

namespace Ui {
// The tree in row 0, the source-pack row (caption, combo, spacer) in row 1.
struct FixtureLibraryWidget
{
    QGridLayout *gridLayout = nullptr;
    QTreeView *fixtureTree = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QComboBox *packsCombo = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

// The library's tree with the unused types hidden on request, and the source-pack cell of
// sub-devices locked (their source follows their root node).
class FixtureLibraryFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    FixtureLibraryFilterModel(FixtureLibrary *library, QObject *parent);

    bool hideUnused() const { return m_hideUnused; }
    // Re-filters when the value changes.
    void setHideUnused(bool hide);

    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_hideUnused = false;
    FixtureLibrary *m_library;
};

// The in-place source-pack editor of the "Firmware" column: a combo of the packs holding the row's
// type, applied as that type's preference.
class FixtureLibDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Neither is owned; the handler must not be null.
    FixtureLibDelegate(FixtureLibrary *library, QObject *parent, ProgressReporter *progressHandler);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    FixtureLibrary *m_library;
    ProgressReporter *m_progressHandler;
};

// Appends one entry per pack (in the set's order: its display name, or "Unknown", with the id as
// data) and makes the wanted pack's entry current, or none when it is not among them.
void fillSourcePackCombo(const FixturePackIdSet &packs, const FixtureLibrary &library, QComboBox &combo,
                         const FixturePack::Id &wanted);

class FixtureLibraryWidget : public TranslatableWidget<QWidget, Ui::FixtureLibraryWidget>
{
    Q_OBJECT

public:
    // Neither the library nor the handler is owned; a null handler: the panel's own, which reports
    // nothing.
    FixtureLibraryWidget(FixtureLibrary *library, QWidget *parent, ProgressReporter *progressHandler);
    ~FixtureLibraryWidget() override;

    void retranslate() override;

    bool unusedTypesHidden() const { return m_filter->hideUnused(); }
    FixtureLibraryFilterModel *filterModel() const { return m_filter; }
    const std::set<FixTemplateKey> &selectedKeys() const { return m_selectedKeys; }
    const std::set<quint16> &collapsedManufacturers() const { return m_collapsedManufacturers; }
    ProgressReporter *progressHandler() const { return m_progressHandler; }
    const Ui::FixtureLibraryWidget &form() const { return *this; }

public slots:
    void setUnusedTypesHidden(bool hide);
    void refreshFirmwareList();
    void setCurrentFirmwareVersion(int index);
    void onEndResetModel();
    void onCollapsed(const QModelIndex &index);
    void onExpanded(const QModelIndex &index);

private:
    FixtureLibrary *m_library;
    std::set<FixTemplateKey> m_selectedKeys;
    FixtureLibraryFilterModel *m_filter;
    std::set<quint16> m_collapsedManufacturers;
    ProgressReporter m_ownProgressHandler;
    ProgressReporter *m_progressHandler;
};
