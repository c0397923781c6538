// The hot spots: one row per profiled source line, in file order, and after
// them, when the lines do not hold the whole run, a row of the run's time
// that no line holds.
#pragma once

#include <QtCore/QAbstractTableModel>

class ProfileData;

class ProfilerLineModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit ProfilerLineModel(QObject* parent = nullptr);
    ~ProfilerLineModel() override;

    void setProfileData(const ProfileData* data);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The text of the row of the time no line holds, in the File column.
    static QString unattributedText();

  private:
    bool isUnattributedRow(int row) const;

    const ProfileData* profileData = nullptr;
    double maxSelfMs = 0;
};
