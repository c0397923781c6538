// The row-filter panel of the filter pane: the condition table with the
// "Live Preview" and "Hide Filtered Rows/Columns" switches. While
// transformations are pending it shows a notice instead of the table.
#pragma once

#include <QtWidgets/QWidget>

class FilterDataModel;
class FilterDataView;
class QCheckBox;
class QLabel;
class SymbolFilterModel;

class SymbolFilterDataFilter : public QWidget {
    Q_OBJECT

  public:
    explicit SymbolFilterDataFilter(SymbolFilterModel* symbolFilterModel,
                                    QWidget* parent = nullptr);

    FilterDataModel* model() const { return filterModel; }
    // True when only the entry row is left.
    bool isCleared() const;

    FilterDataView* view() const { return filterView; }
    QCheckBox* livePreviewBox() const { return livePreview; }
    QCheckBox* hideFilteredBox() const { return hideFiltered; }
    QLabel* pendingNotice() const { return notice; }

  signals:
    void filtersModified(int column = -1);
    void livePreviewModified(bool checked);
    void hideFilteredModified(bool checked);

  public slots:
    void clear();
    void setTransformsPending(bool pending);

  private slots:
    void onLivePreviewToggled(bool checked);
    void onHideFilteredToggled(bool checked);

  private:
    SymbolFilterModel* symbolFilterModel;
    FilterDataModel* filterModel;
    FilterDataView* filterView;
    QCheckBox* livePreview;
    QCheckBox* hideFiltered;
    QLabel* notice;
};
