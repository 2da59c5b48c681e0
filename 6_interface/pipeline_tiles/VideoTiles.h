#pragma once
// The tiles of the video stages: one per video input (its preview with the two level bars once a
// locked signal brings a picture, else its connector and status text), the scaler (the active
// area over the input's proportions), the test pattern (the selected pattern or stored frame, or
// the fallback frame while that stands in, with its scroll badge) and freeze and blackout. All but
// the scaler show the stacking badge. Main thread.

#include "models/IndexLookups.h"
#include "pipeline_tiles/PipelineTile.h"

#include "appengine/tools/CanvasActiveArea.h"
#include "zentavo_objects/TestPatternType.h"
#include "zentavo_objects/VideoInputKey.h"
#include "zentavo_objects/VideoModeState.h"

#include <QImage>
#include <QModelIndex>

#include <memory>

class PlatformDefinition;
class QAbstractItemModel;

class VideoInputTile : public StackingTile
{
    Q_OBJECT

public:
    // Object name, property id and connector follow the key's kind (a kind without a tile gets
    // neither).
    VideoInputTile(const VideoInputKey &key, PropertyWidgetList *propertyWidgets);

    const VideoInputKey &key() const { return m_key; }
    // "DVI", "SDI A", "HDMI" and so on.
    QString label() const;

    bool isSquare() const override { return false; }
    // Property 56, read from the model.
    QString statusTip() const override;
    void retranslate() override;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    qreal paintTitle(QPainter *painter) override;
    void paintContent(QPainter *painter, const QRectF &content) override;
    void paintIndicator(QPainter *painter) override;

private:
    bool hasPicture() const { return m_signalPresent && !m_preview.isNull(); }

    VideoInputKey m_key;
    bool m_signalPresent = false;
    QString m_statusText;
    QImage m_preview;
    QPixmap m_connector;
};

class ScalerTile : public PipelineTile
{
    Q_OBJECT

public:
    // Repaints whenever the active area moves; the area is not owned and may be null.
    ScalerTile(CanvasActiveArea *activeArea, PropertyWidgetList *propertyWidgets);

    CanvasActiveArea *activeArea() const { return m_activeArea; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    QPointer<CanvasActiveArea> m_activeArea;
};

class TestPatternTile : public StackingTile
{
    Q_OBJECT

public:
    // The configuration's platform definition decides whether previews that ask for one get a
    // checkerboard background; it may be null.
    // A tile of that definition, without a configuration.
    TestPatternTile(PropertyWidgetList *propertyWidgets, std::shared_ptr<const PlatformDefinition> definition);

    QString title() const override;

    // The further models, none owned. An item model that lacks the lookup of its kind finds
    // nothing. The frame store's somethingChanged signal, when it has one, rebuilds the preview.
    void setTestPatternModel(QAbstractItemModel *model);
    void setFrameStoreModel(QAbstractItemModel *model);
    void setFallbackFrameModel(AbstractPropertyModel *model);
    void setFrameModel(AbstractPropertyModel *model);
    QAbstractItemModel *testPatternModel() const { return m_testPatternModel; }
    QAbstractItemModel *frameStoreModel() const { return m_frameStoreModel; }
    AbstractPropertyModel *fallbackFrameModel() const { return m_fallbackModel; }
    AbstractPropertyModel *frameModel() const { return m_frameModel; }

    // The preview as last built (64 by 36 units), null when nothing is known to show.
    const QPixmap &preview() const { return m_preview; }

public slots:
    void updatePreview();

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    void fallbackValueChanged(int property, const QVariant &value);
    void frameValueChanged(int property, const QVariant &value);
    QModelIndex previewIndex() const;
    const QPixmap *scrollBadge() const;

    std::shared_ptr<const PlatformDefinition> m_definition;
    QPointer<QAbstractItemModel> m_testPatternModel;
    QPointer<QAbstractItemModel> m_frameStoreModel;
    QPointer<AbstractPropertyModel> m_frameModel;
    QPointer<AbstractPropertyModel> m_fallbackModel;
    bool m_patternActive = false;
    TestPatternTypeOrFrame m_selection = TestPatternType(0);
    bool m_scrolling = false;
    bool m_fallbackEnabled = false;
    int m_fallbackFrameId = -1;
    bool m_fallbackActive = false;
    bool m_frameFlag = false;
    QPixmap m_preview;
    QPixmap m_diagonalBadge;
    QPixmap m_rightBadge;
};

// Freeze and blackout: their picture under the title.
class OverrideTile : public StackingTile
{
    Q_OBJECT

protected:
    OverrideTile(PropertyWidgetList *propertyWidgets, const char *objectName, qint32 propertyId,
                 const char *picturePath);

    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    QPixmap m_picture;
};

class FreezeTile : public OverrideTile
{
    Q_OBJECT

public:
    explicit FreezeTile(PropertyWidgetList *propertyWidgets);
};

class BlackoutTile : public OverrideTile
{
    Q_OBJECT

public:
    explicit BlackoutTile(PropertyWidgetList *propertyWidgets);
};
