// The editor of one column transformation: a source (a data column, or a
// bulk entry for all columns of a kind), an operation offered for the
// source's type, the operation's parameters and the output (a new column or
// the column in place). "Add Transformation" emits the record; a bulk entry
// emits one record per matching column between beginBulkAdd and endBulkAdd.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include "data/abstractsymbolmodel.h"
#include "data/datatransformation.h"

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TransformationDataModel;

class TransformationFormWidget : public QWidget {
    Q_OBJECT

  public:
    TransformationFormWidget(QAbstractItemModel* columnModel,
                             TransformationDataModel* transformationModel,
                             QWidget* parent = nullptr);

    // Back to adding, with the source entries rebuilt and nothing chosen.
    void resetForm();
    // Rebuilds the source entries, keeping the chosen one when it is still there.
    void refreshSourceColumns();
    // Loads the pending transformation at the index for updating.
    void editTransformation(int index);
    int currentEditIndex() const { return editIndex; }

    QComboBox* sourceBox() const { return sourceCombo; }
    QComboBox* operationBox() const { return operationCombo; }
    QCheckBox* excludeDateColumnsBox() const { return excludeDateColumnsCheck; }
    QWidget* parametersArea() const { return parametersWidget; }
    QSpinBox* lagBox() const { return lagSpin; }
    QLineEdit* findField() const { return findEdit; }
    QLineEdit* replaceField() const { return replaceEdit; }
    QComboBox* imputeMethodBox() const { return imputeMethodCombo; }
    QSpinBox* windowSizeBox() const { return windowSizeSpin; }
    QRadioButton* createNewButton() const { return createNewRadio; }
    QRadioButton* modifyExistingButton() const { return modifyExistingRadio; }
    QLineEdit* outputNameField() const { return outputNameEdit; }
    QPushButton* addUpdateBox() const { return addUpdateButton; }
    QLabel* warning() const { return warningLabel; }

  signals:
    void transformationReady(const DataTransformation& transform, int editIndex);
    void beginBulkAdd();
    void endBulkAdd();
    void columnTypesSelected(const QList<ColumnType>& types);
    void specificColumnSelected(int columnIndex);
    void columnSelectionCleared();

  public slots:
    void setSourceColumn(const QString& columnName);

  private slots:
    void onSourceColumnChanged(int index);
    void onOperationChanged(int index);
    void onOverwriteModeChanged(bool overwrite);
    void onAddUpdateClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void fillSourceEntries();
    void updateOperationList();
    void updateParameterWidgets();
    void updateDefaultOutputName();
    void validateForm();
    int currentOperation() const;
    bool hasOperation() const;
    QMap<QString, QVariant> currentParameters(int operation) const;
    int rowOfName(const QString& name) const;
    int typeOfRow(int row) const;
    bool columnNameExists(const QString& name) const;
    int countBulkColumns(const QString& text) const;

    QComboBox* sourceCombo;
    QCheckBox* excludeDateColumnsCheck;
    QComboBox* operationCombo;
    QWidget* parametersWidget;
    QFormLayout* parametersLayout;
    QSpinBox* lagSpin;
    QLineEdit* findEdit;
    QLineEdit* replaceEdit;
    QComboBox* imputeMethodCombo;
    QSpinBox* windowSizeSpin;
    QRadioButton* createNewRadio;
    QRadioButton* modifyExistingRadio;
    QLineEdit* outputNameEdit;
    QPushButton* addUpdateButton;
    QLabel* warningLabel;
    QAbstractItemModel* columnModel;
    TransformationDataModel* transformationModel;
    int editIndex = -1;
    QString lastGeneratedName;
    QString singleMatchColumnName;
};
