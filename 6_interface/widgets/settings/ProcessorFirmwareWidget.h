#pragma once
// The settings page of the unit's own software: the running version, Browse... to pick a package
// file, and the packages of the processor firmware library, each row with its reload and delete
// buttons. The page does no firmware work itself: every action goes to the application object's
// ProcessorFirmwareDelegate; without one the page is a read-only list. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QAbstractItemDelegate>
#include <QPixmap>
#include <QWidget>

class ProcessorFirmwareDelegate;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListView;
class QPushButton;

// The rows of the library list, 150 x 50 each: the package icon in a 40 x 50 cell at the left,
// the file name in bold above the version. The row under the mouse is drawn in the highlight
// colours with the reload and delete buttons at its right end. A press on a button's area acts
// whether or not the buttons are drawn (touch input); a double-click elsewhere on the row
// reloads.
class FirmwareFileDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    // firmwareDelegate may be null: the rows then only select.
    explicit FirmwareFileDelegate(ProcessorFirmwareDelegate *firmwareDelegate, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The buttons' areas in a row's rectangle: each the size of its picture, vertically centred
    // in the row's first 50 pixels.
    QRect deleteButtonRect(const QRect &rowRect) const;
    QRect reloadButtonRect(const QRect &rowRect) const;

private:
    QPixmap deletePixmap;
    QPixmap reloadPixmap;
    QPixmap filePixmap;
    ProcessorFirmwareDelegate *firmwareDelegate;
};

namespace Ui {
// The form of the firmware page.
struct ProcessorFirmwareWidget
{
    QGridLayout *gridLayout = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label = nullptr;
    QLabel *firmwareVersionLabel = nullptr;
    QFrame *line = nullptr;
    QLabel *browseLabel = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *browseButton = nullptr;
    QLabel *chooseLabel = nullptr;
    QListView *libraryList = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
} // namespace Ui

class ProcessorFirmwareWidget : public TranslatableWidget<QWidget, Ui::ProcessorFirmwareWidget>
{
    Q_OBJECT

public:
    explicit ProcessorFirmwareWidget(QWidget *parent = nullptr);

public slots:
    // Shows "Choose from existing" exactly when the library holds a package; nothing without a
    // library.
    void refreshWidgets();
    // Clears the selection, then hands the import to the application's firmware delegate.
    void browseForFirmware();

protected:
    void showEvent(QShowEvent *event) override;
};
