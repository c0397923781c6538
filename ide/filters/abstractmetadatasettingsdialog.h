// The frame the column settings dialogs share: an optional choice between
// overwriting the column and creating a new one under a name that must not
// clash with the frame's reserved names, the dialog's own content (the
// derived dialog T's createContentLayout), and the button box. A caller that
// converts a column shows the choice rows, swaps the buttons for Apply and
// Cancel and reads the choice back after exec; other callers keep the
// choice hidden and the OK and Cancel buttons.
#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "common/expandinglineedit.h"
#include "filters/reservednamevalidator.h"

template <typename T> class AbstractMetadataSettingsDialog : public QDialog {
  public:
    explicit AbstractMetadataSettingsDialog(QWidget* parent = nullptr,
                                            Qt::WindowFlags flags = Qt::WindowFlags())
        : QDialog(parent, flags) {}
    ~AbstractMetadataSettingsDialog() override = default;

    void setReservedNames(const QStringList& names) { nameValidator->setReservedNames(names); }
    QWidget* columnOptionsWidget() const { return optionsWidget; }
    QDialogButtonBox* buttonBox() const { return buttons; }
    bool createNewColumn() const { return createButton->isChecked(); }
    QString newColumnName() const { return newNameEdit->text(); }
    QLineEdit* newColumnNameEdit() const { return newNameEdit; }
    QRadioButton* overwriteChoice() const { return overwriteButton; }
    QRadioButton* createChoice() const { return createButton; }

  protected:
    // Run by the derived constructor right after QDialog's.
    void buildFrame() {
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        overwriteButton = new QRadioButton;
        createButton = new QRadioButton;
        group->addButton(overwriteButton);
        group->addButton(createButton);

        newNameEdit = new ExpandingLineEdit;
        newNameEdit->setPlaceholderText(QStringLiteral("New Column Name"));
        newNameEdit->setEnabled(false);
        newNameEdit->setStyleSheet(disabledStyle());

        nameValidator = new ReservedNameValidator(this);
        newNameEdit->setValidator(nameValidator);

        auto* createRow = new QWidget;
        createRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* createLayout = new QHBoxLayout(createRow);
        createLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        createLayout->setContentsMargins(0, 0, 0, 0);
        createLayout->addWidget(createButton);
        createLayout->addWidget(newNameEdit);

        optionsWidget = new QWidget;
        optionsWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* form = new QFormLayout(optionsWidget);
        form->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
        form->setLabelAlignment(Qt::AlignRight);
        form->addRow(QDialog::tr("Overwrite Existing Column:"), overwriteButton);
        form->addRow(QDialog::tr("Create New Column:"), createRow);

        buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(
            buttons, &QDialogButtonBox::clicked, buttons,
            [this](QAbstractButton* button) {
                switch (buttons->buttonRole(button)) {
                case QDialogButtonBox::RejectRole:
                    reject();
                    break;
                case QDialogButtonBox::AcceptRole:
                case QDialogButtonBox::ApplyRole:
                    accept();
                    break;
                default:
                    break;
                }
            },
            Qt::DirectConnection);
        QObject::connect(newNameEdit, &QLineEdit::textChanged, this, [this] { updateApply(); });
        QObject::connect(createButton, &QRadioButton::toggled, this, [this](bool checked) {
            newNameEdit->setEnabled(checked);
            newNameEdit->setStyleSheet(checked ? QString() : disabledStyle());
            updateApply();
        });

        overwriteButton->setChecked(true);

        auto* outer = new QVBoxLayout(this);
        outer->addWidget(optionsWidget);
        if (QLayout* content = static_cast<T*>(this)->createContentLayout())
            outer->addLayout(content);
        auto* buttonRow = new QHBoxLayout;
        buttonRow->addWidget(buttons, 0, Qt::AlignRight);
        outer->addLayout(buttonRow);

        optionsWidget->hide();
    }

  private:
    QString disabledStyle() const {
        return QStringLiteral("background-color: %1")
            .arg(palette().brush(QPalette::Disabled, QPalette::Window).color().name());
    }

    // The Apply button (when the box holds one) follows the choice and,
    // for a new column, the name's presence and validity.
    void updateApply() {
        QPushButton* apply = buttons->button(QDialogButtonBox::Apply);
        if (!apply) return;
        if (createButton->isChecked())
            apply->setEnabled(!newNameEdit->text().isEmpty() && newNameEdit->hasAcceptableInput());
        else
            apply->setEnabled(true);
    }

    QWidget* optionsWidget = nullptr;
    QRadioButton* overwriteButton = nullptr;
    QRadioButton* createButton = nullptr;
    ExpandingLineEdit* newNameEdit = nullptr;
    ReservedNameValidator* nameValidator = nullptr;
    QDialogButtonBox* buttons = nullptr;
};
