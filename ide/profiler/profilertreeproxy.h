// The sorting and filtering proxy of the call tree. A row passes the
// procedure filter when its name or the name of a row anywhere below it
// contains the text, ignoring case; the rows below are looked up in the call
// graph (ProfilerTreeModel::subtreeContains), so filtering never unrolls the
// tree the way a recursive walk of the rows would.
#pragma once

#include <QtCore/QSortFilterProxyModel>

class ProfilerTreeProxy : public QSortFilterProxyModel {
  public:
    explicit ProfilerTreeProxy(QObject* parent = nullptr);

    void setProcedureFilter(const QString& text);

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    QString procedureText;
};
