// The filter between a package model and its view: rows whose name (the
// first column) contains the search text, ignoring case.
#pragma once

#include <QtCore/QSortFilterProxyModel>

class PackageFilterProxyModel : public QSortFilterProxyModel {
  public:
    PackageFilterProxyModel();
};
