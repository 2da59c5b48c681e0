#pragma once
// The panel of the project's layers: a list of the layer rows (the layer proxy model of the layer
// property model), in which a click picks the current layer, a double click or F2 renames a layer
// in place and a drag reorders the layers, with the model's add-layer and remove-layer actions on
// the tool bar before Pin and no Close button. Each row gives its layer id under Qt::UserRole + 1.
// The selected row is sent as property 0 (0xFFFFFFFF when no single row is selected); property 0
// from the model selects the first row of that id, and an id that no row holds changes nothing.
// Without a layers model the list stays empty and property 0 is never written. Main thread.

#include "property_widgets/PropertiesWidgetContainer.h"

#include "vortan_widgets/ShrinkWrappedListView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPointer>

class QAbstractItemModel;
class QItemSelection;

namespace Ui {
class LayersWidget
{
public:
    QGridLayout *gridLayout = nullptr;
    ShrinkWrappedListView *layersList = nullptr;

    void setupUi(QWidget *form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("LayersWidget"));
        form->resize(400, 300);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        layersList = new ShrinkWrappedListView(form);
        layersList->setObjectName(QStringLiteral("layersList"));
        gridLayout->addWidget(layersList, 0, 0, 1, 1);
        retranslateUi(form);
        QMetaObject::connectSlotsByName(form);
    }
    void retranslateUi(QWidget *form) { form->setWindowTitle(QCoreApplication::translate("LayersWidget", "Form")); }
};
} // namespace Ui

class LayersWidget : public PropertiesWidgetContainer, private Ui::LayersWidget
{
    Q_OBJECT

public:
    enum Property { CurrentLayer = 0 };
    enum Action { AddLayerAction = 0, RemoveLayerAction = 1 };
    static constexpr quint32 NoLayer = 0xFFFFFFFF;
    static constexpr int LayerIdRole = Qt::UserRole + 1;

    // The layers model is not owned and may be null.
    LayersWidget(AbstractPropertyModel *model, QAbstractItemModel *layers, QWidget *parent = nullptr);
    ~LayersWidget() override;

    ShrinkWrappedListView *list() const { return layersList; }

protected:
    void updatePropertyValue(int id, const QVariant &value) override;
    void onModelChanged() override;

private slots:
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);

private:
    QPointer<QAbstractItemModel> m_layers;
    // The actions taken from the bound model, left behind when another model is bound.
    QPointer<QAction> m_addAction;
    QPointer<QAction> m_removeAction;
};
