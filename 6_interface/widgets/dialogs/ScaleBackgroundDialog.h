#pragma once
// "Set Background Scaling": the canvas background's scale (canvas units per image pixel) set by
// measurement. The user draws a line over a known distance on the image and types how long it is
// in canvas units; OK sets the scale to that length over the line's length in image pixels (the
// sum of its horizontal and vertical extents) through one undoable command, and only when it
// differs. Without a line OK changes nothing; without the project's canvas properties or its
// background image object the picture is empty and OK is disabled. The
// image is decoded once, at construction, with the canvas's own background decoder (which
// refuses pictures larger than any canvas). Run modally; main thread.

#include "widgets/base/TranslatableWidget.h"
#include "widgets/editors/PositionSpinBox.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QScrollArea>
#include <QSpacerItem>

// The image on which the measuring line is drawn, unscaled at the widget's origin (widget pixels
// are image pixels). A left press starts a new line, moves drag its end (Shift keeps it on the
// nearer axis), the release ends it; Escape puts both ends back at the origin.
class ImageScalerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ImageScalerWidget(QWidget *parent = nullptr);

    // Loads the image from its encoded bytes; bytes that do not decode (or name a picture larger
    // than any canvas) give a null image, on which nothing is painted.
    void setImageData(const QByteArray &bytes);
    const QPixmap &image() const { return m_image; }

    QPoint lineStart() const { return m_start; }
    QPoint lineEnd() const { return m_end; }
    bool isDragging() const { return m_dragging; }

    // Snaps the end to the horizontal or vertical through the start, whichever is nearer (the
    // unconstrained end is kept for the release of Shift).
    void constrainToAxis();

    QSize sizeHint() const override;

signals:
    // After every change of the line or of the dragging state.
    void lineChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void changed();

    bool m_dragging = false;
    QPixmap m_image;
    QPoint m_start;
    QPoint m_end;
    QPoint m_savedEnd;
};

namespace Ui {
class ScaleBackgroundDialogForm
{
public:
    QGridLayout *gridLayout = nullptr;
    QLabel *label_2 = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    PositionSpinBox *dimensionSpinBox = nullptr;
    QLabel *imagePixelLabel = nullptr;
    QScrollArea *scrollArea = nullptr;
    ImageScalerWidget *imageScaler = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *form)
    {
        form->setObjectName(QStringLiteral("ScaleBackgroundDialogForm"));
        form->resize(400, 300);
        gridLayout = new QGridLayout(form);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        label_2 = new QLabel(form);
        label_2->setObjectName(QStringLiteral("label_2"));
        label_2->setWordWrap(true);
        gridLayout->addWidget(label_2, 0, 0);
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        label = new QLabel(form);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout->addWidget(label);
        dimensionSpinBox = new PositionSpinBox(form);
        dimensionSpinBox->setObjectName(QStringLiteral("dimensionSpinBox"));
        dimensionSpinBox->setRange(0.01, 30000.0);
        horizontalLayout->addWidget(dimensionSpinBox);
        imagePixelLabel = new QLabel(form);
        imagePixelLabel->setObjectName(QStringLiteral("imagePixelLabel"));
        horizontalLayout->addWidget(imagePixelLabel);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        gridLayout->addLayout(horizontalLayout, 1, 0);
        scrollArea = new QScrollArea(form);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setWidgetResizable(true);
        imageScaler = new ImageScalerWidget();
        imageScaler->setObjectName(QStringLiteral("imageScaler"));
        imageScaler->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        imageScaler->setFocusPolicy(Qt::ClickFocus);
        scrollArea->setWidget(imageScaler);
        gridLayout->addWidget(scrollArea, 2, 0);
        buttonBox = new QDialogButtonBox(form);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        gridLayout->addWidget(buttonBox, 3, 0);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, form, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, form, &QDialog::reject);
        retranslateUi(form);
    }
    void retranslateUi(QWidget *form)
    {
        form->setWindowTitle(QCoreApplication::translate("ScaleBackgroundDialogForm", "Set Background Scaling"));
        label_2->setText(QCoreApplication::translate("ScaleBackgroundDialogForm",
                                                     "Click and drag to draw a line on the background image and "
                                                     "specify how long this line is in canvas units"));
        label->setText(QCoreApplication::translate("ScaleBackgroundDialogForm", "Segment length: "));
    }
};
} // namespace Ui

class ScaleBackgroundDialog : public TranslatableWidget<QDialog, Ui::ScaleBackgroundDialogForm>
{
    Q_OBJECT

public:
    explicit ScaleBackgroundDialog(QWidget *parent = nullptr);

    // The line's length in image pixels; 0 while no line is drawn.
    double lineLength() const { return m_lineLength; }
    ImageScalerWidget *scaler() const { return imageScaler; }
    PositionSpinBox *lengthSpinBox() const { return dimensionSpinBox; }
    QLabel *pixelLabel() const { return imagePixelLabel; }

public slots:
    void refresh();
    // Moves the length by steps of 0.1; a value that would leave the range changes nothing.
    void offsetScale(int steps);
    void accept() override;

private:
    double m_lineLength = 0.0;
};
