// Asks for the name and graph type of a new graph profile. The built-in
// profile names (and "hist") are refused, the dialog staying open.
#pragma once

#include <QtWidgets/QDialog>

class QComboBox;
class QLineEdit;

class GfxNewProfileDialog : public QDialog {
    Q_OBJECT

  public:
    explicit GfxNewProfileDialog(const QStringList& graphTypes, QWidget* parent = nullptr);

    QString profileName() const;
    QString graphType() const;

  public slots:
    void accept() override;

  private:
    QLineEdit* m_name;
    QComboBox* m_graphType;
};
