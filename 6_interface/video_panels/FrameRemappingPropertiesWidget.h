#pragma once
// The frame remapping settings over the output property model: while the output runs at a
// multiple of the input rate, each output frame of an input frame shows the video (moved by an
// offset) or a solid colour. The section holds the Enable box (property 24), the list of output
// frames (one row per frame, as many as the multiplication factor, property 23) and the
// photosensitivity warning (shown from the flags of 53). Each row answers its frame's ids:
// 0x200 + i the type (0 video, 1 colour), 0x400 + i the offset, 0x800 + i the colour. The list
// shows at most 256 rows, fewer when the platform's largest multiplier is lower, because the frame
// index lives in the low byte of those ids. Main thread.

#include "property_widgets/AbstractPropertyWidget.h"
#include "widgets/base/TranslatableWidget.h"
#include "widgets/project/WidgetArray.h"

#include "vortan_widgets/PopoverHandle.h"

#include <QVBoxLayout>

#include <cstdint>
#include <memory>

class ColourButton;
class PlatformDefinition;
class QCheckBox;
class QLabel;
class QSpinBox;
class QStackedWidget;
class SegmentedControl;

// One output frame: its number, the Video / Colour choice and the offset or the colour.
class FrameRemappingWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    static constexpr uint32_t NoIndex = 0xFFFFFFFFu;

    explicit FrameRemappingWidget(QWidget *parent = nullptr);

    uint32_t index() const { return m_index; }
    // The row's frame; the label shows index + 1.
    void setIndex(uint32_t index);

    QLabel *indexLabel() const { return m_indexLabel; }
    SegmentedControl *typeControl() const { return m_typeControl; }
    QSpinBox *xSpinBox() const { return m_xSpinBox; }
    QSpinBox *ySpinBox() const { return m_ySpinBox; }
    ColourButton *colourButton() const { return m_colourButton; }
    QStackedWidget *pages() const { return m_pages; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    void createWidgets();
    void layoutWidgets();
    void setType(int type);
    void setVideoOffset(const QPoint &offset);
    void setColour(const QColor &colour);
    void writeOffset();
    void openColourPicker();

    uint32_t m_index = NoIndex;
    QLabel *m_indexLabel;
    SegmentedControl *m_typeControl;
    QWidget *m_offsetPage;
    QLabel *m_offsetLabel;
    QSpinBox *m_xSpinBox;
    QSpinBox *m_ySpinBox;
    QWidget *m_colourPage;
    ColourButton *m_colourButton;
    PopoverHandle m_popover;
    QStackedWidget *m_pages;
};

using FrameRemappingArrayBase = WidgetArray<FrameRemappingWidget, QVBoxLayout, AbstractPropertyWidget>;

// The rows, one per output frame; each new row gets its index and the list's model.
class FrameRemappingWidgetArray : public TranslatableWidget<FrameRemappingArrayBase, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit FrameRemappingWidgetArray(QWidget *parent = nullptr);

    void setPlatformDefinition(const std::shared_ptr<const PlatformDefinition> &definition);
    // Off: the list stays shown while empty (only its host shows and hides it).
    void setAutoHide(bool autoHide) { alwaysVisible = !autoHide; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void widgetAdded(FrameRemappingWidget *row) override;

private:
    std::shared_ptr<const PlatformDefinition> m_platform;
};

class FrameRemappingPropertiesWidget : public TranslatableWidget<AbstractPropertyWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    explicit FrameRemappingPropertiesWidget(QWidget *parent = nullptr);

    void setModel(AbstractPropertyModel *model) override;
    // Bounds the number of rows; none means 256.
    void setPlatformDefinition(const std::shared_ptr<const PlatformDefinition> &definition);

    QCheckBox *enableCheckBox() const { return m_enableCheckBox; }
    FrameRemappingWidgetArray *frameList() const { return m_frameList; }
    QLabel *enableLabel() const { return m_enableLabel; }
    QLabel *warningLabel() const { return m_warningLabel; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;
    void retranslate() override;

private:
    void createWidgets();

    QCheckBox *m_enableCheckBox;
    FrameRemappingWidgetArray *m_frameList;
    QLabel *m_enableLabel;
    QLabel *m_warningLabel;
};
