/*
 * Edits conda's channel list and the download account in widgets first, and writes them out
 * through CondaUtils when OK is pressed. The constructor fills the list and the account fields;
 * adding, removing and editing touch the list widget alone, so Cancel leaves the configuration as
 * it was. Each entered text passes acceptableChannel, and accept checks the whole list again
 * before it rewrites the channels and then stores the account.
 */
#include "packages/managereposdialog.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "canvasbase/iconfactory.h"
#include "engine/wideinputdialog.h"
#include "packages/condautils.h"
#include "framework/utils/stylehelper.h"

namespace {

// A text that would change conda's command line is refused with a word to
// the user rather than passed on.
bool acceptableChannel(QWidget* parent, const QString& text) {
    if (CondaUtils::isSafeChannelText(text)) return true;
    QMessageBox::warning(
        parent, QStringLiteral("Manage Channels"),
        QStringLiteral("A channel cannot hold a double quote or a control character."));
    return false;
}

} // namespace

ManageReposDialog::ManageReposDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Manage Channels"));
    resize(StyleHelper::textScaledWindowSize(500, 300));
    auto* layout = new QVBoxLayout(this);

    auto* account = new QGroupBox(QStringLiteral("Download Account"), this);
    auto* form = new QFormLayout(account);
    userNameEdit = new QLineEdit(account);
    passwordEdit = new QLineEdit(account);
    // The password is readable while it is being typed and masked otherwise, so the stored one
    // filled in below does not appear in clear.
    passwordEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    for (QLineEdit* edit : {userNameEdit, passwordEdit})
        edit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    form->addRow(QStringLiteral("Username:"), userNameEdit);
    form->addRow(QStringLiteral("Password:"), passwordEdit);
    layout->addWidget(account);
    layout->addSpacing(15);

    auto* repositories = new QGroupBox(QStringLiteral("Additional Repositories"), this);
    auto* row = new QHBoxLayout(repositories);
    channelList = new QListWidget(repositories);
    row->addWidget(channelList, 4);
    auto* toolBar = new QToolBar(repositories);
    toolBar->setOrientation(Qt::Vertical);
    toolBar->setIconSize(QSize(StyleHelper::textScaled(16), StyleHelper::textScaled(16)));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* addAction = toolBar->addAction(IconFactory::icon(56), QStringLiteral("&Add Channel"));
    connect(addAction, &QAction::triggered, this, &ManageReposDialog::addChannel);
    removeAction = toolBar->addAction(IconFactory::icon(54), QStringLiteral("&Remove Channel"));
    connect(removeAction, &QAction::triggered, this, &ManageReposDialog::removeSelectedChannel);
    editAction = toolBar->addAction(IconFactory::icon(74), QStringLiteral("&Edit Channel"));
    connect(editAction, &QAction::triggered, this, &ManageReposDialog::editSelectedChannel);
    // Both actions need a current row, so they start disabled and follow the list from here on;
    // the row is -1 when there is none.
    removeAction->setEnabled(false);
    editAction->setEnabled(false);
    row->addWidget(toolBar, 0, Qt::AlignTop);
    connect(channelList, &QListWidget::currentRowChanged, this, [this](int current) {
        removeAction->setEnabled(current >= 0);
        editAction->setEnabled(current >= 0);
    });
    layout->addWidget(repositories);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ManageReposDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Runs after the connection above, so that a change of the current row during loading reaches
    // the two actions.
    loadChannels();
    const CondaUtils::Credentials stored = CondaUtils::credentials();
    userNameEdit->setText(stored.user);
    passwordEdit->setText(stored.password);
}

void ManageReposDialog::loadChannels() {
    // Clearing first lets the list be loaded again without doubled entries; channel edits not yet
    // saved are dropped.
    channelList->clear();
    channelList->addItems(CondaUtils::channels(false, false));
}

void ManageReposDialog::addChannel() {
    const QString text = WideInputDialog::getText(this, QStringLiteral("Add Channel"),
                                                  QStringLiteral("Enter Channel URL"));
    if (text.isEmpty() || !acceptableChannel(this, text)) return;
    // An exact duplicate is silently ignored; texts differing in case or a trailing slash count as
    // separate channels.
    for (int i = 0; i < channelList->count(); ++i)
        if (channelList->item(i)->text() == text) return;
    channelList->addItem(text);
}

void ManageReposDialog::removeSelectedChannel() {
    // takeItem hands ownership of the item to the caller, so it has to be deleted here.
    if (channelList->currentItem()) delete channelList->takeItem(channelList->currentRow());
}

void ManageReposDialog::editSelectedChannel() {
    QListWidgetItem* item = channelList->currentItem();
    if (!item) return;
    bool ok = false;
    const QString text = WideInputDialog::getText(this, QStringLiteral("Edit Channel"),
                                                  QStringLiteral("Enter Channel URL"), -1, -1,
                                                  QLineEdit::Normal, item->text(), &ok);
    // Cancelling, an empty text or a refused one leaves the entry as it was.
    if (ok && !text.isEmpty() && acceptableChannel(this, text)) item->setText(text);
}

void ManageReposDialog::testCredentials() {}

void ManageReposDialog::accept() {
    // A configured text that cannot be written back stops the save before
    // the configuration changes, so that no channel is lost half-way.
    for (int i = 0; i < channelList->count(); ++i)
        if (!acceptableChannel(this, channelList->item(i)->text())) return;
    const QString key = QStringLiteral("channels");
    // The old key goes first because the loop only appends: the channels are written anew in list
    // order, which keeps the order shown in the dialog. A step that fails returns at once, with
    // the dialog still open and the account not yet stored.
    if (!CondaUtils::configRemoveKey(key)) return;
    bool hasDefaults = false;
    for (int i = 0; i < channelList->count(); ++i) {
        const QString text = channelList->item(i)->text();
        if (text == QLatin1String("defaults")) hasDefaults = true;
        if (!CondaUtils::configAppend(key, text)) return;
    }
    // "defaults" stays configured only if the user lists it. With "conda-forge" and "bioconda" in
    // the list, both are appended and "defaults" is then removed.
    if (!hasDefaults) CondaUtils::configRemove(key, QStringLiteral("defaults"));
    // The account is stored only once the channel appends have succeeded.
    CondaUtils::setCredentials(userNameEdit->text(), passwordEdit->text());
    QDialog::accept();
}
