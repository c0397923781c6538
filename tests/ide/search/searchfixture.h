// Scratch trees of files for the search tests, under the test's build
// folder, and a private settings folder for the browser's history.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTreeWidgetItem>

#include <functional>
#include <memory>

// Points Qt's settings at an emptied folder, reads and writes files as raw bytes, and clicks
// through message boxes from a timer. The file helpers report a failed open only through their
// return value, so a caller that ignores it carries on.
inline void useScratchSettings(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikSearchTest"));
    QCoreApplication::setApplicationName(QStringLiteral("searchtest"));
}

inline QString writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(bytes);
    return QFileInfo(path).absoluteFilePath();
}

// The marker tells a file that can't be opened from an empty one, which gives an empty array.
inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Answers the message boxes that appear, in order, with the given buttons,
// recording each box's text.
class MessageBoxAnswers : public QObject {
  public:
    // Create this before the call that opens a box: the timer fires inside the box's own event
    // loop while that call blocks.
    explicit MessageBoxAnswers(QList<QMessageBox::StandardButton> answers)
        : m_answers(std::move(answers)) {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    QStringList texts;
    QStringList titles;

  private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        // Recorded before the click, which can close the box and let the blocked caller go on.
        texts << box->text();
        titles << box->windowTitle();
        // Once the answers run out, further boxes get No.
        const QMessageBox::StandardButton answer =
            m_answers.isEmpty() ? QMessageBox::No : m_answers.takeFirst();
        QAbstractButton* button = box->button(answer);
        // A box without the wanted button gets its first one clicked, yet the answer is used up.
        if (!button) button = box->buttons().value(0);
        button->click();
    }
    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};
