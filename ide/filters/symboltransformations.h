// The transformations panel of the filter pane: the form that builds one
// transformation at a time, the pending list (one entry to edit, delete or
// move at a time) and the same list as read-only Orvik code, a
// warning line for previews that would turn complex, and the "Live
// Preview" switch. While row filters are pending it shows a notice instead.
#pragma once

#include <QtWidgets/QWidget>

#include "data/datatransformation.h"

class AbstractQsciScintilla;
class QCheckBox;
class QGroupBox;
class QLabel;
class SymbolFilterModel;
class TransformationDataModel;
class TransformationFormWidget;
class TransformationListView;

class SymbolTransformations : public QWidget {
    Q_OBJECT

  public:
    explicit SymbolTransformations(SymbolFilterModel* symbolFilterModel, QWidget* parent = nullptr);

    // True when no transformation is pending.
    bool isCleared() const;

    TransformationDataModel* model() const { return transformationModel; }
    TransformationFormWidget* form() const { return formWidget; }
    AbstractQsciScintilla* codePreview() const { return preview; }
    TransformationListView* pendingList() const { return list; }
    QCheckBox* livePreviewBox() const { return livePreview; }
    QLabel* warning() const { return warningLabel; }
    QLabel* pendingNotice() const { return notice; }
    QGroupBox* configureGroup() const { return configure; }
    QGroupBox* pendingGroup() const { return pending; }

  signals:
    void transformationsModified();
    void livePreviewModified(bool checked);

  public slots:
    void clear(bool clearForm = false);
    void onComplexWarning(const QString& message);
    void setFiltersPending(bool pending);

  private slots:
    void onTransformationReady(const DataTransformation& transform, int editIndex);
    void onLivePreviewToggled(bool checked);
    void updateCodePreview();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void moveEntry(int row, int to);
    void keepContentsWidth();

    SymbolFilterModel* symbolFilterModel;
    TransformationDataModel* transformationModel;
    TransformationFormWidget* formWidget;
    AbstractQsciScintilla* preview;
    TransformationListView* list;
    QCheckBox* livePreview;
    QLabel* warningLabel;
    QLabel* notice;
    QGroupBox* configure;
    QGroupBox* pending;
};
