// Scratch folder trees and answers to modal boxes and menus for the project
// view's tests.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <fcntl.h>
#include <unistd.h>

#include "qttest.h"

namespace projectfixture {

// Writes a file, making its folder first.
inline bool writeFile(const QString& path, const QByteArray& text = QByteArray()) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(text) == text.size();
}

// Many empty files, fast: no Qt file objects.
inline void touchFiles(const QString& dir, int count, const char* stem) {
    QDir().mkpath(dir);
    const QByteArray base = QFile::encodeName(dir) + '/' + stem;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = base + QByteArray::number(i);
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

// A fresh scratch folder for this process under the test build folder.
inline QString scratch(const char* name) {
    const QString dir = orvik_qttest::scratchPath(QStringLiteral("%1.%2")).arg(name).arg(getpid());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return QDir(dir).canonicalPath();
}

// Answers the next modal box with the button (or closes it), keeping its
// text and title. A box over the view is disabled with it while a scan
// runs, and a click then does nothing: it is answered once enabled, as a
// person would wait for it.
inline void answerNextBox(QString* text, QMessageBox::StandardButton answer = QMessageBox::NoButton,
                          QString* title = nullptr) {
    QTimer::singleShot(20, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isEnabled()) return answerNextBox(text, answer, title);
        *text = box->text();
        if (title) *title = box->windowTitle();
        if (answer != QMessageBox::NoButton)
            box->button(answer)->click();
        else
            box->close();
    });
}

// Answers the next modal boxes in turn, one answer each, keeping their
// texts.
inline void answerBoxes(QStringList* texts, QList<QMessageBox::StandardButton> answers) {
    if (answers.isEmpty()) return;
    QTimer::singleShot(20, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isEnabled()) return answerBoxes(texts, answers);
        *texts << box->text();
        QList<QMessageBox::StandardButton> rest = answers;
        const QMessageBox::StandardButton answer = rest.takeFirst();
        if (answer != QMessageBox::NoButton)
            box->button(answer)->click();
        else
            box->close();
        answerBoxes(texts, rest);
    });
}

// The entries of the next popup menu ("-" for a separator), the chosen one
// triggered; the menu is then closed.
inline void readNextMenu(QStringList* entries, const QString& choose = QString()) {
    QTimer::singleShot(20, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return readNextMenu(entries, choose);
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            *entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!choose.isEmpty() && a->text() == choose) chosen = a;
        }
        menu->close();
        if (chosen) chosen->trigger();
    });
}

} // namespace projectfixture
