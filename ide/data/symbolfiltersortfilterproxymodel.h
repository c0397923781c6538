// The live preview of a data window, between the symbol model and the
// table view: rows that fail a pending row filter and switched-off columns
// are hidden or greyed, pending transformations show their values in place
// of the source's, and the headers of filtered or transformed columns are
// marked. It evaluates nothing itself: the filter engine computes the pass
// flags and the transformed values and stores them here.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QVector>

#include "data/categorydefinitions.h"

class AbstractSymbolModel;
class TransformationDataModel;

class SymbolFilterSortFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    explicit SymbolFilterSortFilterProxyModel(AbstractSymbolModel* symbolModel,
                                              QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel* model) override;

    void setRowFilter(int column, const QVector<bool>& flags);
    void removeRowFilter(int column);
    void setRowFilters(const QHash<int, QVector<bool>>& filters);
    void clearRowFilters();
    QList<int> rowFilterColumns() const;

    void setEnabledColumns(const QList<int>& columns);

    void setTransformedValues(int column, const QVector<double>& values);
    void setTransformedMapping(int column, const CategoryDefinitions& mapping);
    void setTransformedDateFormat(int column, const QString& format);
    QVector<double> transformedValues(int column) const;
    CategoryDefinitions transformedMapping(int column) const;
    bool isColumnTransformed(int column) const;
    void clearTransformedData();
    void beginTransformationUpdate();
    void endTransformationUpdate();

    bool livePreview() const { return m_livePreview; }
    bool hideFiltered() const { return m_hideFiltered; }
    TransformationDataModel* transformations() const { return m_transformations; }

  public slots:
    void setLivePreview(bool checked);
    void setHideFiltered(bool checked);
    void setTransformationPreview(bool checked);
    void setTransformations(TransformationDataModel* model);

  signals:
    void filterUpdated();

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;

  private:
    // Re-filters when a mask, a switch or the enabled columns changed since
    // the last filtering, and always tells the window.
    void updateFilter();
    void markFilterChanged() { m_filterChanged = true; }
    // A flag vector shorter than the source covers only its own rows: the
    // rows beyond it pass.
    static bool fails(const QVector<bool>& flags, int row);
    int sourceColumn(int section) const;
    bool isGreyed(int row, int column) const;
    void announceColumns(int first, int last, bool header);

    AbstractSymbolModel* m_symbolModel;
    QHash<int, QVector<bool>> m_rowFilters;
    QSet<int> m_enabledColumns;
    QList<int> m_sortedEnabledColumns;
    bool m_livePreview = true;
    bool m_hideFiltered = false;
    bool m_transformationPreview = true;
    TransformationDataModel* m_transformations = nullptr;
    QHash<int, QVector<double>> m_transformedValues;
    QHash<int, CategoryDefinitions> m_transformedMappings;
    QHash<int, QString> m_transformedDateFormats;
    bool m_collecting = false;
    QSet<int> m_changedColumns;
    bool m_filterChanged = true;
};
