// A small modal question with a check box ("Do not ask again"), whose final
// state goes back to the caller; the caller decides what it means.
#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMessageBox>

class QAbstractButton;

namespace Utils {

struct CheckableMessageBoxPrivate;

class CheckableMessageBox : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QPixmap iconPixmap READ iconPixmap WRITE setIconPixmap)
    Q_PROPERTY(bool isChecked READ isChecked WRITE setChecked)
    Q_PROPERTY(QString checkBoxText READ checkBoxText WRITE setCheckBoxText)
    Q_PROPERTY(
        QDialogButtonBox::StandardButtons buttons READ standardButtons WRITE setStandardButtons)
    Q_PROPERTY(
        QDialogButtonBox::StandardButton defaultButton READ defaultButton WRITE setDefaultButton)

  public:
    explicit CheckableMessageBox(QWidget* parent = nullptr);
    ~CheckableMessageBox() override;

    static QDialogButtonBox::StandardButton question(
        QWidget* parent, const QString& title, const QString& question, const QString& checkBoxText,
        bool* checkBoxSetting,
        QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No,
        QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::No);

    QString text() const;
    void setText(const QString& text);
    QPixmap iconPixmap() const;
    void setIconPixmap(const QPixmap& pixmap);
    bool isChecked() const;
    void setChecked(bool checked);
    QString checkBoxText() const;
    void setCheckBoxText(const QString& text);
    QDialogButtonBox::StandardButtons standardButtons() const;
    void setStandardButtons(QDialogButtonBox::StandardButtons buttons);
    QDialogButtonBox::StandardButton defaultButton() const;
    void setDefaultButton(QDialogButtonBox::StandardButton button);

    QAbstractButton* clickedButton() const;
    QDialogButtonBox::StandardButton clickedStandardButton() const;
    void addComboBoxItems(const QStringList& items);
    int comboBoxCurrentIndex() const;
    static QMessageBox::StandardButton toMessageBoxButton(QDialogButtonBox::StandardButton button);

  private slots:
    void slotClicked(QAbstractButton* b);

  private:
    CheckableMessageBoxPrivate* d;
};

} // namespace Utils
