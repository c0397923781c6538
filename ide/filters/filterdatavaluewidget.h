// The value editor of one row of the row-filter table: a line edit, a
// date-time edit and a searchable box of the column's categories, of which
// it shows the one that suits the row's comparison and column type (none
// for a comparison without value).
#pragma once

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

class FilterDataComboBox;
class FilterDataModel;
class FilterDataValueEditModel;
class QDateTimeEdit;
class QHBoxLayout;
class QLineEdit;

class FilterDataValueWidget : public QWidget {
    Q_OBJECT

  public:
    explicit FilterDataValueWidget(FilterDataModel* model, QWidget* parent = nullptr);
    ~FilterDataValueWidget() override;

    // Loads the editor for one row of the filter model.
    void setFilterRow(int row);
    // The shown editor's value; ok (when given) tells whether it is usable.
    QVariant value(bool* ok = nullptr) const;
    void setValue(const QVariant& value);
    bool isValueValid() const;
    // Whether Return or Enter ended the last edit.
    bool wasReturnPressed() const { return returnPressed; }

    QLineEdit* lineEdit() const { return textEdit; }
    QDateTimeEdit* dateTimeEdit() const { return dateEdit; }
    FilterDataComboBox* comboBox() const { return combo; }
    FilterDataValueEditModel* valueModel() const { return values; }

  signals:
    void editingFinished();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Editor { None, Line, Date, Combo };
    Editor editorFor() const;

    FilterDataModel* model;
    int columnType = -1;
    int operation = 0;
    QLineEdit* textEdit;
    QDateTimeEdit* dateEdit;
    FilterDataComboBox* combo;
    QHBoxLayout* layout;
    bool validate = false;
    bool returnPressed = false;
    FilterDataValueEditModel* values;
};
