// Passes the locate list through unchanged but for the text colour of the
// columns after the first (the paths), which are dark grey.
#pragma once

#include <QtCore/QIdentityProxyModel>

class TextColorProxyModel : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
