#pragma once
// The editor of one set of colour targets of a colour-space property model (properties 4 to 17):
// the kind of the whole set, per primary (red, green, blue) its kind and its xy chromaticity, and
// the white target as a kind, an xy chromaticity or a colour temperature. The host panels give
// the kind lists and bind the same model as their own panel.
//
// Every control shows the model's value with its signals blocked; an invalid value (no single
// value) shows as no selection or dashes. Coordinates show rounded to the nearest 0.0001 and
// clamped to the edit's range; a typed coordinate or temperature goes to the model once, when
// the inline editor closes; a kind goes when the user picks it. The per-colour kind lists hide
// "Match Input" unless the whole set is "Match Input". Main thread only.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"

#include "zentavo_objects/SpectrelTargets.h"

#include <QList>
#include <QSortFilterProxyModel>

class DragValWidget;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QStandardItemModel;

// Hides the "Match Input" rows of a kind list (Qt::UserRole data of either kind type) unless
// show-all is set; any other row is accepted.
class TargetsTypeFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit TargetsTypeFilterModel(QObject *parent = nullptr);

    bool showAll() const { return m_showAll; }
    // Re-runs the filter only when the flag changes.
    void setShowAll(bool showAll);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_showAll = false;
};

namespace Ui {
// The form of the targets editor.
struct SpectrelTargetsWidget
{
    QGridLayout *gridLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QComboBox *targetsTypeEdit = nullptr;
    QLabel *redLabel = nullptr;
    QComboBox *redTargetTypeEdit = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *redXLabel = nullptr;
    DragValWidget *redXEdit = nullptr;
    QLabel *redYLabel = nullptr;
    DragValWidget *redYEdit = nullptr;
    QLabel *greenLabel = nullptr;
    QComboBox *greenTargetTypeEdit = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLabel *greenXLabel = nullptr;
    DragValWidget *greenXEdit = nullptr;
    QLabel *greenYLabel = nullptr;
    DragValWidget *greenYEdit = nullptr;
    QLabel *blueLabel = nullptr;
    QComboBox *blueTargetTypeEdit = nullptr;
    QHBoxLayout *horizontalLayout_5 = nullptr;
    QLabel *blueXLabel = nullptr;
    DragValWidget *blueXEdit = nullptr;
    QLabel *blueYLabel = nullptr;
    DragValWidget *blueYEdit = nullptr;
    QLabel *whiteLabel = nullptr;
    QComboBox *whiteTargetTypeEdit = nullptr;
    QStackedWidget *whiteEditStack = nullptr;
    QWidget *whiteTargetPage = nullptr;
    QGridLayout *gridLayout_3 = nullptr;
    QLabel *whiteXLabel = nullptr;
    DragValWidget *whiteXEdit = nullptr;
    QLabel *whiteYLabel = nullptr;
    DragValWidget *whiteYEdit = nullptr;
    QWidget *whiteTemperaturePage = nullptr;
    QGridLayout *gridLayout_4 = nullptr;
    DragValWidget *whiteTemperatureEdit = nullptr;
    QWidget *noWhitePage = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class SpectrelTargetsWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::SpectrelTargetsWidget>
{
    Q_OBJECT

public:
    explicit SpectrelTargetsWidget(QWidget *parent = nullptr);

    // Replaces both kind lists, in the given order; the model's values are shown again.
    void setTargetChoices(const QList<Spectrel::RgbTargets> &rgbTargets,
                          const QList<Spectrel::WhiteTargets> &whiteTargets);
    // Chains the focus order from `from` (none: only the editor's own controls) through the
    // controls; returns the last one (the temperature).
    QWidget *chainTabOrder(QWidget *from);
    // Re-reads the values, then the flags, of 4 to 17 in ascending order; nothing without a model.
    void refreshTargets();

    TargetsTypeFilterModel *rgbFilter() const { return m_rgbFilter; }
    TargetsTypeFilterModel *whiteFilter() const { return m_whiteFilter; }

    // The control of a property (4 to 17), null for any other.
    QWidget *control(int property) const;

    void retranslate() override;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;

private:
    void setupCoordinate(DragValWidget *edit, int property, int maximum);
    void connectSelector(QComboBox *selector, int property);
    void setShowAll(bool showAll);

    QStandardItemModel *m_rgbList;
    QStandardItemModel *m_whiteList;
    TargetsTypeFilterModel *m_rgbFilter;
    TargetsTypeFilterModel *m_whiteFilter;
};
