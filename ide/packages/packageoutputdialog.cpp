/*
 * Collects a command's output in a read-only view and lets one button serve two purposes, chosen
 * by currentState. The dialog runs nothing itself: its user feeds text through append and
 * appendBold, listens for cancel, and calls setState when the run has ended. Text added by those
 * two slots passes through cleaned first, so the view, the clipboard copy and outputText hold the
 * masked form.
 */
#include "packages/packageoutputdialog.h"
#include "packages/condautils.h"
#include "packages/textappend.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "preferences/preferencesdata.h"
#include "framework/utils/stylehelper.h"

PackageOutputDialog::PackageOutputDialog(QWidget* parent) : QDialog(parent) {
    auto* layout = new QVBoxLayout(this);
    outputView = new QTextEdit(this);
    outputView->setReadOnly(true);
    outputView->setFont(PreferencesData::defaultEditorFont(10));
    layout->addWidget(outputView);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignRight);
    auto* copyButton = new QPushButton(QStringLiteral("&Copy"), this);
    // Without this the copy button would become the default when focused and take the Enter key
    // from the close button.
    copyButton->setAutoDefault(false);
    connect(copyButton, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(outputView->toPlainText()); });
    row->addWidget(copyButton);
    closeButton = new QPushButton(QStringLiteral("&Cancel"), this);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &PackageOutputDialog::closeDialog);
    row->addWidget(closeButton);
    layout->addLayout(row);
    resize(StyleHelper::textScaledWindowSize(600, 400));
}

// conda's progress lines carry escaped line feeds followed by an escape
// character; they become plain line breaks. An account password in a
// channel address never shows.
QString PackageOutputDialog::cleaned(const QString& text) {
    QString result = text;
    // The pattern is six visible characters, a backslash and n followed by a backslash and x1b, so
    // "10%" and "20%" with that sequence between them become two lines.
    result.replace(QStringLiteral("\\n\\x1b"), QStringLiteral("\n"));
    return CondaUtils::maskPasswords(result);
}

QString PackageOutputDialog::outputText() const {
    return outputView->toPlainText();
}

void PackageOutputDialog::append(const QString& text) {
    appendPlainParagraph(outputView, cleaned(text));
}

void PackageOutputDialog::appendBold(const QString& text) {
    // The weight is set ahead of the text and put back at the end, so that later plain lines from
    // append don't inherit it.
    outputView->setFontWeight(63);
    appendPlainParagraph(outputView, cleaned(text));
    outputView->moveCursor(QTextCursor::End);
    outputView->ensureCursorVisible();
    outputView->setTextColor(Qt::black);
    outputView->setFontWeight(50);
}

void PackageOutputDialog::clear() {
    outputView->clear();
}

// In state 0 the button only emits cancel and the window stays open, so the remaining output can
// still be read. In state 1 it closes the window as accepted; with any other value it does
// nothing.
void PackageOutputDialog::closeDialog() {
    if (currentState == 0)
        emit cancel();
    else if (currentState == 1)
        accept();
}

// Starts from 0, the running state. Only state 1 changes the button's label, and repeating the
// present state has no effect.
void PackageOutputDialog::setState(int state) {
    if (state == currentState) return;
    currentState = state;
    if (state == 1) closeButton->setText(QStringLiteral("&Close"));
}
