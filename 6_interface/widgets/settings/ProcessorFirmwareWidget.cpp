#include "widgets/settings/ProcessorFirmwareWidget.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/settings/ApplicationVersion.h"
#include "firmware/ProcessorFirmwareLibrary.h"
#include "processor_status/ProcessorStatus.h"
#include "vortan_core/SoftwareVersion.h"
#include "widgets/settings/ProcessorFirmwareDelegate.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// The package icon's cell at the left of a row, and the row's height.
constexpr int FileCellWidth = 40;
constexpr int RowHeight = 50;
// How far the reload button's cell and the hovered text end lie left of the row's right edge.
constexpr int ButtonsWidth = 76;
constexpr int PixmapSize = 32;

SoftwareVersion rowVersion(const QModelIndex &index)
{
    const QVariant value = index.data(ProcessorFirmwareLibrary::VersionRole);
    if (value.userType() == qMetaTypeId<SoftwareVersion>()) {
        return value.value<SoftwareVersion>();
    }
    if (value.canConvert<SoftwareVersion>()) {
        return value.value<SoftwareVersion>();
    }
    return SoftwareVersion();
}

// A picture's rectangle centred horizontally in a 40-pixel cell that starts offset pixels left of
// the row's right edge, and vertically in the row's first 50 pixels.
QRect firmwareButtonRect(const QRect &rowRect, const QPixmap &pixmap, int offset)
{
    const QSize size = pixmap.size();
    return QRect(QPoint(rowRect.right() + (FileCellWidth - size.width()) / 2 - offset,
                        rowRect.top() + (RowHeight - size.height()) / 2),
                 size);
}

} // namespace

FirmwareFileDelegate::FirmwareFileDelegate(ProcessorFirmwareDelegate *firmwareDelegate, QObject *parent)
    : QAbstractItemDelegate(parent),
      deletePixmap(pixmapFromFile(QStringLiteral(":/icons/firmware_delete_32x32.png"), PixmapSize)),
      reloadPixmap(pixmapFromFile(QStringLiteral(":/icons/firmware_reload_32x32.png"), PixmapSize)),
      filePixmap(pixmapFromFile(QStringLiteral(":/file_icons/firmware_file_32x32.png"), PixmapSize)),
      firmwareDelegate(firmwareDelegate)
{ }

QRect FirmwareFileDelegate::deleteButtonRect(const QRect &rowRect) const
{
    return firmwareButtonRect(rowRect, deletePixmap, FileCellWidth);
}

QRect FirmwareFileDelegate::reloadButtonRect(const QRect &rowRect) const
{
    return firmwareButtonRect(rowRect, reloadPixmap, ButtonsWidth);
}

void FirmwareFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect &rect = option.rect;
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->save();
    if (hovered) {
        painter->fillRect(rect, option.palette.highlight().color());
        painter->setPen(option.palette.highlightedText().color());
    }

    painter->drawPixmap(rect.left() + (FileCellWidth - filePixmap.width()) / 2,
                        rect.top() + (RowHeight - filePixmap.height()) / 2, filePixmap);

    const int textRight = hovered ? rect.right() - ButtonsWidth : rect.right();
    QFont nameFont = option.font;
    nameFont.setPixelSize(13);
    nameFont.setWeight(75);
    painter->setFont(nameFont);
    painter->drawText(QRect(QPoint(rect.left() + FileCellWidth, rect.top()), QPoint(textRight, rect.bottom() - 25)),
                      Qt::AlignBottom, index.data(Qt::DisplayRole).toString());

    painter->setFont(option.font);
    painter->drawText(QRect(QPoint(rect.left() + 50, rect.top() + 25), QPoint(textRight, rect.bottom())), Qt::AlignTop,
                      rowVersion(index).toString(false));

    if (hovered) {
        painter->drawPixmap(reloadButtonRect(rect).topLeft(), reloadPixmap);
        painter->drawPixmap(deleteButtonRect(rect).topLeft(), deletePixmap);
    }
    painter->restore();
}

QSize FirmwareFileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(150, RowHeight);
}

bool FirmwareFileDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (!firmwareDelegate || !(press || doubleClick)) {
        return QAbstractItemDelegate::editorEvent(event, model, option, index);
    }

    const QPoint point = static_cast<QMouseEvent *>(event)->localPos().toPoint();
    const QString path = index.data(ProcessorFirmwareLibrary::PathRole).toString();
    if (deleteButtonRect(option.rect).contains(point)) {
        firmwareDelegate->deleteFirmware(path, false);
        return true;
    }
    if (press) {
        if (reloadButtonRect(option.rect).contains(point)) {
            firmwareDelegate->reloadFirmware(path);
            return true;
        }
        return QAbstractItemDelegate::editorEvent(event, model, option, index);
    }
    firmwareDelegate->reloadFirmware(path);
    return true;
}

void Ui::ProcessorFirmwareWidget::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("ProcessorFirmwareWidget"));
    form->resize(377, 254);
    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout_2->addWidget(label);
    firmwareVersionLabel = new QLabel(form);
    firmwareVersionLabel->setObjectName(QStringLiteral("firmwareVersionLabel"));
    horizontalLayout_2->addWidget(firmwareVersionLabel);
    gridLayout->addLayout(horizontalLayout_2, 0, 0);

    line = new QFrame(form);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    gridLayout->addWidget(line, 1, 0);

    browseLabel = new QLabel(form);
    browseLabel->setObjectName(QStringLiteral("browseLabel"));
    gridLayout->addWidget(browseLabel, 2, 0);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    browseButton = new QPushButton(form);
    browseButton->setObjectName(QStringLiteral("browseButton"));
    horizontalLayout->addWidget(browseButton);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout, 3, 0);

    chooseLabel = new QLabel(form);
    chooseLabel->setObjectName(QStringLiteral("chooseLabel"));
    gridLayout->addWidget(chooseLabel, 4, 0);

    libraryList = new QListView(form);
    libraryList->setObjectName(QStringLiteral("libraryList"));
    gridLayout->addWidget(libraryList, 5, 0);

    retranslateUi(form);
}

void Ui::ProcessorFirmwareWidget::retranslateUi(QWidget *form)
{
    const auto text = [](const char *source) { return QCoreApplication::translate("ProcessorFirmwareWidget", source); };
    form->setWindowTitle(text("Form"));
    label->setText(text("Current version is"));
    browseLabel->setText(text("Browse for firmware"));
    browseButton->setText(text("Browse..."));
    chooseLabel->setText(text("Choose from existing"));
}

ProcessorFirmwareWidget::ProcessorFirmwareWidget(QWidget *parent) : TranslatableWidget(parent)
{
    gridLayout->setContentsMargins(0, 0, 0, 0);
    chooseLabel->setProperty("label_style", 1);
    browseLabel->setProperty("label_style", 1);
    firmwareVersionLabel->setProperty("label_style", 2);
    firmwareVersionLabel->setText(
        QStringLiteral("%1 (Revision %2)")
            .arg(applicationSoftwareVersion().toString(false), QString::fromLatin1(buildRevision())));

    ProcessorFirmwareLibrary *library = ProcessorFirmwareLibrary::instance();
    libraryList->setModel(library);
    libraryList->setItemDelegate(new FirmwareFileDelegate(ProcessorFirmwareDelegate::ofApplication(), this));
    libraryList->setMouseTracking(true);
    libraryList->viewport()->setAttribute(Qt::WA_Hover);

    QPalette palette = libraryList->palette();
    palette.setColor(QPalette::All, QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::All, QPalette::Text, Qt::white);
    libraryList->setPalette(palette);

    connect(browseButton, &QPushButton::clicked, this, &ProcessorFirmwareWidget::browseForFirmware);
    if (library) {
        connect(library, &QAbstractItemModel::modelReset, this, &ProcessorFirmwareWidget::refreshWidgets);
        connect(library, &QAbstractItemModel::rowsInserted, this, &ProcessorFirmwareWidget::refreshWidgets);
        connect(library, &QAbstractItemModel::rowsRemoved, this, &ProcessorFirmwareWidget::refreshWidgets);
    }
    refreshWidgets();
}

void ProcessorFirmwareWidget::refreshWidgets()
{
    if (const ProcessorFirmwareLibrary *library = ProcessorFirmwareLibrary::instance()) {
        chooseLabel->setVisible(library->rowCount(QModelIndex()) > 0);
    }
}

void ProcessorFirmwareWidget::browseForFirmware()
{
    libraryList->clearSelection();
    if (ProcessorFirmwareDelegate *delegate = ProcessorFirmwareDelegate::ofApplication()) {
        delegate->importFirmware();
    }
}

void ProcessorFirmwareWidget::showEvent(QShowEvent *event)
{
    libraryList->clearSelection();
    TranslatableWidget::showEvent(event);
}
