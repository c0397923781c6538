#include "framework/utils/checkablemessagebox.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace Utils {

struct CheckableMessageBoxPrivate {
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* pixmapLabel = nullptr;
    QSpacerItem* pixmapSpacer = nullptr;
    QLabel* messageLabel = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QSpacerItem* checkBoxLeftSpacer = nullptr;
    QCheckBox* checkBox = nullptr;
    QComboBox* comboBox = nullptr;
    QSpacerItem* checkBoxRightSpacer = nullptr;
    QSpacerItem* buttonSpacer = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QAbstractButton* clickedButton = nullptr;

    void setupUi(QDialog* dialog);
};

void CheckableMessageBoxPrivate::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("Utils__CheckableMessageBox"));
    dialog->resize(202, 118);
    verticalLayout_2 = new QVBoxLayout(dialog);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    pixmapLabel = new QLabel(dialog);
    pixmapLabel->setObjectName(QStringLiteral("pixmapLabel"));
    verticalLayout->addWidget(pixmapLabel);
    pixmapSpacer = new QSpacerItem(0, 5, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding);
    verticalLayout->addItem(pixmapSpacer);
    horizontalLayout_2->addLayout(verticalLayout);
    messageLabel = new QLabel(dialog);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    horizontalLayout_2->addWidget(messageLabel);
    verticalLayout_2->addLayout(horizontalLayout_2);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    checkBoxLeftSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(checkBoxLeftSpacer);
    checkBox = new QCheckBox(dialog);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    horizontalLayout->addWidget(checkBox);
    comboBox = new QComboBox(dialog);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    horizontalLayout->addWidget(comboBox);
    checkBoxRightSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(checkBoxRightSpacer);
    verticalLayout_2->addLayout(horizontalLayout);

    buttonSpacer = new QSpacerItem(0, 5, QSizePolicy::Minimum, QSizePolicy::Minimum);
    verticalLayout_2->addItem(buttonSpacer);
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setCenterButtons(true);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout_2->addWidget(buttonBox);

    dialog->setWindowTitle(QCoreApplication::translate("Utils::CheckableMessageBox", "Dialog"));
    messageLabel->setText(QCoreApplication::translate("Utils::CheckableMessageBox", "TextLabel"));
    checkBox->setText(QCoreApplication::translate("Utils::CheckableMessageBox", "CheckBox"));
    // accepted and rejected are connected once, by the dialog itself.
    QMetaObject::connectSlotsByName(dialog);
}

CheckableMessageBox::CheckableMessageBox(QWidget* parent)
    : QDialog(parent), d(new CheckableMessageBoxPrivate) {
    // Without the graphics resources the box simply has no icon.
    setWindowIcon(QIcon(QStringLiteral(":/images/orvik11_appicon.png")));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    d->setupUi(this);
    d->pixmapLabel->setVisible(false);
    d->comboBox->setVisible(false);
    connect(d->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(d->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(d->buttonBox, &QDialogButtonBox::clicked, this, &CheckableMessageBox::slotClicked);
}

CheckableMessageBox::~CheckableMessageBox() {
    delete d;
}

void CheckableMessageBox::slotClicked(QAbstractButton* b) {
    d->clickedButton = b;
}

QAbstractButton* CheckableMessageBox::clickedButton() const {
    return d->clickedButton;
}

QDialogButtonBox::StandardButton CheckableMessageBox::clickedStandardButton() const {
    if (d->clickedButton) return d->buttonBox->standardButton(d->clickedButton);
    return QDialogButtonBox::NoButton;
}

QString CheckableMessageBox::text() const {
    return d->messageLabel->text();
}

void CheckableMessageBox::setText(const QString& text) {
    d->messageLabel->setText(text);
}

QPixmap CheckableMessageBox::iconPixmap() const {
    const QPixmap pixmap = d->pixmapLabel->pixmap(Qt::ReturnByValue);
    return pixmap;
}

void CheckableMessageBox::setIconPixmap(const QPixmap& pixmap) {
    d->pixmapLabel->setPixmap(pixmap);
    d->pixmapLabel->setVisible(!pixmap.isNull());
}

bool CheckableMessageBox::isChecked() const {
    return d->checkBox->isChecked();
}

void CheckableMessageBox::setChecked(bool checked) {
    d->checkBox->setChecked(checked);
}

QString CheckableMessageBox::checkBoxText() const {
    return d->checkBox->text();
}

void CheckableMessageBox::setCheckBoxText(const QString& text) {
    d->checkBox->setText(text);
}

QDialogButtonBox::StandardButtons CheckableMessageBox::standardButtons() const {
    return d->buttonBox->standardButtons();
}

void CheckableMessageBox::setStandardButtons(QDialogButtonBox::StandardButtons buttons) {
    d->buttonBox->setStandardButtons(buttons);
}

QDialogButtonBox::StandardButton CheckableMessageBox::defaultButton() const {
    for (QAbstractButton* b : d->buttonBox->buttons()) {
        if (auto* push = qobject_cast<QPushButton*>(b)) {
            if (push->isDefault()) return d->buttonBox->standardButton(push);
        }
    }
    return QDialogButtonBox::NoButton;
}

void CheckableMessageBox::setDefaultButton(QDialogButtonBox::StandardButton button) {
    if (QPushButton* b = d->buttonBox->button(button)) {
        b->setDefault(true);
        b->setFocus(Qt::OtherFocusReason);
    }
}

void CheckableMessageBox::addComboBoxItems(const QStringList& items) {
    d->comboBox->addItems(items);
    d->comboBox->setVisible(true);
}

int CheckableMessageBox::comboBoxCurrentIndex() const {
    return d->comboBox->currentIndex();
}

QMessageBox::StandardButton
CheckableMessageBox::toMessageBoxButton(QDialogButtonBox::StandardButton button) {
    // The two enumerations share their values.
    return static_cast<QMessageBox::StandardButton>(int(button));
}

QDialogButtonBox::StandardButton
CheckableMessageBox::question(QWidget* parent, const QString& title, const QString& question,
                              const QString& checkBoxText, bool* checkBoxSetting,
                              QDialogButtonBox::StandardButtons buttons,
                              QDialogButtonBox::StandardButton defaultButton) {
    CheckableMessageBox box(parent);
    box.setWindowTitle(title);
    box.setIconPixmap(QMessageBox::standardIcon(QMessageBox::Question));
    box.setText(question);
    box.setCheckBoxText(checkBoxText);
    box.setChecked(*checkBoxSetting);
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton);
    box.exec();
    *checkBoxSetting = box.isChecked();
    return box.clickedStandardButton();
}

} // namespace Utils
