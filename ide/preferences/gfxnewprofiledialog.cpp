/*
 * Builds a form with a name field and a graph type list, and closes with success once the name
 * passes the checks in accept(). OK runs that override, while Cancel goes straight to reject().
 * The two accessors read the widgets at the moment of the call, so the caller queries them after
 * exec() has returned and while the dialog object still exists.
 */
#include "preferences/gfxnewprofiledialog.h"

#include <QtGui/QIcon>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "preferences/graphpreferencesdata.h"

GfxNewProfileDialog::GfxNewProfileDialog(const QStringList& graphTypes, QWidget* parent)
    : QDialog(parent), m_name(new QLineEdit), m_graphType(new QComboBox) {
    setWindowTitle(QStringLiteral("Create New Profile"));
    setWindowIcon(QIcon(QStringLiteral(":/images/orvik11_appicon.png")));
    m_graphType->addItems(graphTypes);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Graph Type"), m_graphType);

    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    connect(ok, &QPushButton::clicked, this, &GfxNewProfileDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &GfxNewProfileDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addSpacing(75);
    buttons->addWidget(ok, 0, Qt::AlignRight);
    buttons->addWidget(cancel, 0, Qt::AlignRight);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(buttons);
    // Measured once both layouts are in place, since sizeHint() takes the size from them.
    setFixedSize(sizeHint());
}

QString GfxNewProfileDialog::profileName() const {
    return m_name->text();
}

QString GfxNewProfileDialog::graphType() const {
    return m_graphType->currentText();
}

// A refused name shows its message and returns before QDialog::accept(), so exec() keeps running
// and the typed text stays. Case is ignored: "HIST" is refused like "hist". Whether a profile of
// this name already exists is checked by the caller, gfxNewProfile().
void GfxNewProfileDialog::accept() {
    const QString name = profileName();
    QString refusal;
    if (name.isEmpty())
        refusal = QStringLiteral("Profile name is a required field");
    else if (GraphPreferencesData::RESERVED_THEMES.contains(name, Qt::CaseInsensitive) ||
             name.compare(QLatin1String("hist"), Qt::CaseInsensitive) == 0)
        refusal = QStringLiteral("Profile name is reserved. Please select another.");
    if (!refusal.isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("Validation Error"), refusal, QMessageBox::Ok);
        return;
    }
    QDialog::accept();
}
