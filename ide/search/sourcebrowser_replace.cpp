// Replacing the checked matches of the last search, in open documents and in
// files on disk. Nothing but the replaced spans may change: a file whose
// text does not encode back to its own bytes is left alone, a file changed
// since the search is left alone, and the new text reaches the disk through a
// temporary file in the same folder renamed over the old one.
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextCodec>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "common/idehelpers.h"
#include "framework/utils/textfileformat.h"
#include "preferences/preferencesdata.h"
#include "search/searcheditoraccess.h"
#include "search/sourcebrowser.h"
#include "search/sourcesearchthread.h"

namespace {

// Line counts from zero, and column and length count QString characters in the line as it stood at
// search time. applyMatches relies on that and works out later shifts itself; matched lets
// stillMatches detect a line that has moved on.
struct PlannedMatch {
    int line, column, length;
    QString matched;
};

// The bytes writeFile would produce for the text in the format.
QByteArray encodedText(const Utils::TextFileFormat& format, QString text) {
    // The text carries plain line feeds while in memory, so each one is expanded here before
    // encoding.
    if (format.lineEnding == Utils::TextFileFormat::CRLF)
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QByteArray bytes;
    // The byte order mark is put back by hand for UTF-8; without it a file that began with one
    // would lose three bytes and fail the round-trip comparison in performReplace.
    if (format.hasUtf8Bom && format.codec->name() == "UTF-8") bytes = "\xEF\xBB\xBF";
    bytes += format.codec->fromUnicode(text);
    return bytes;
}

// One write call may take only part of the data, so the loop advances by what was accepted until
// nothing is left. A call interrupted by a signal is repeated; any other error gives false with
// the file partly written, which is why the caller writes to a temporary. Empty input succeeds at
// once.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Writes the bytes over the file through a temporary file in the file's
// folder: flushed, given the file's mode bits and renamed over it. A link is
// followed, so the link stays and its target is replaced. On failure the
// file is as it was and no temporary is left.
bool replaceFileContents(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    // Renaming over the path of a link would replace the link itself, so the link is resolved
    // first. A dangling link resolves to an empty path and is refused below.
    const QString target = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (target.isEmpty()) return false;
    struct stat status {};
    // The file must already exist: its mode is copied to the temporary, which mkstemp creates
    // readable and writable by the owner alone.
    if (::stat(QFile::encodeName(target).constData(), &status) != 0) return false;
    const QFileInfo targetInfo(target);
    // Staying in the target's folder keeps both names on one file system, which rename needs.
    // mkstemp overwrites the X characters in this array, so it afterwards holds the real name for
    // rename and unlink.
    QByteArray temporary = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") +
                                             targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // The data is flushed before the rename, so the old name is not handed to contents that have
    // yet to reach the disk. The first step to fail skips the others.
    const bool ok =
        writeAll(fd, bytes) && ::fsync(fd) == 0 && ::fchmod(fd, status.st_mode & 07777) == 0;
    // The order of the conditions matters: close comes first so the descriptor is released even
    // after a failed write, and rename runs only when everything before it succeeded.
    if (::close(fd) != 0 || !ok ||
        ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

// Copies the file to the backup name through a temporary name, so an
// existing backup is only replaced by a complete copy.
bool copyOver(const QString& source, const QString& backup) {
    QString temporary;
    // Takes the first free name, such as a.cpp.bak.part0 and then a.cpp.bak.part1, because
    // QFile::copy refuses to write over an existing file.
    for (int n = 0;; ++n) {
        temporary = backup + QStringLiteral(".part") + QString::number(n);
        if (!QFileInfo::exists(temporary)) break;
    }
    if (!QFile::copy(source, temporary)) {
        QFile::remove(temporary);
        return false;
    }
    // The system call is used since it replaces an existing backup in one step, whereas
    // QFile::rename refuses when the new name exists.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(backup).constData()) !=
        0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// Applies the matches to the lines, those of one line in increasing column
// with the running shift; a match that starts inside an earlier replacement
// of its line, or whose line is missing, is skipped. Returns the count made.
int applyMatches(QStringList& lines, std::vector<PlannedMatch> matches,
                 const QString& replacement) {
    // The running shift is only right when matches of a line come from left to right. The vector
    // is passed by value, so sorting leaves the caller's order alone.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const PlannedMatch& a, const PlannedMatch& b) {
                         return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    int count = 0;
    int currentLine = -1, shift = 0, lastEnd = 0;
    for (const PlannedMatch& match : matches) {
        if (match.line < 0 || match.line >= lines.size()) continue;
        if (match.line != currentLine) {
            currentLine = match.line;
            shift = 0;
            lastEnd = 0;
        }
        // Both sides are columns of the original line, so the shift plays no part: after a match
        // at column 0 of length 3, one at column 2 is skipped and one at column 3 is taken.
        if (match.column < lastEnd) continue;
        lines[match.line].replace(match.column + shift, match.length, replacement);
        // With "foo foo", matches at columns 0 and 4 and the replacement "ab", the first leaves a
        // shift of -1, so the second is replaced at column 3 and the line becomes "ab ab".
        shift += replacement.size() - match.length;
        lastEnd = match.column + match.length;
        ++count;
    }
    return count;
}

// Whether each match's place still holds the text it matched at search time
// (a match past the end is left for applyMatches to skip).
bool stillMatches(const QStringList& lines, const std::vector<PlannedMatch>& matches) {
    for (const PlannedMatch& match : matches) {
        if (match.line < 0 || match.line >= lines.size()) continue;
        // The comparison is exact in case, since matched is the text found and not the search
        // term. One differing match makes the caller skip the whole file.
        if (lines.at(match.line).mid(match.column, match.length) != match.matched) return false;
    }
    return true;
}

} // namespace

// Runs a modal box and returns the button pressed. A critical message offers only Ok; every other
// icon asks Yes or No with No as the default, so callers go ahead only on an explicit Yes.
int SourceBrowser::questionBox(const QString& text, int icon) {
    QMessageBox box(QMessageBox::Icon(icon), QStringLiteral("ORVIK %1.%2").arg(26).arg(1), text,
                    QMessageBox::NoButton, m_window);
    if (icon == QMessageBox::Critical) {
        box.setStandardButtons(QMessageBox::Ok);
    } else {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
    }
    return box.exec();
}

void SourceBrowser::performReplace() {
    if (searchTermLabel->text().isEmpty()) {
        questionBox(QStringLiteral("A recent search is required for a Replace to occur."),
                    QMessageBox::Critical);
        return;
    }
    // Files in tree order, each with its item and its checked matches.
    std::vector<std::pair<QTreeWidgetItem*, std::vector<QTreeWidgetItem*>>> work;
    int checkedCount = 0;
    for (int i = 0; i < m_results->topLevelItemCount(); ++i) {
        QTreeWidgetItem* file = m_results->topLevelItem(i);
        std::vector<QTreeWidgetItem*> checked;
        for (int c = 0; c < file->childCount(); ++c)
            if (file->child(c)->checkState(0) == Qt::Checked) checked.push_back(file->child(c));
        // Files without a checked match stay out of the work list, so they are neither counted in
        // the question nor opened.
        if (checked.empty()) continue;
        checkedCount += int(checked.size());
        work.emplace_back(file, std::move(checked));
    }
    if (work.empty()) {
        questionBox(
            QStringLiteral("At least one file selection is required for a Replace to occur."),
            QMessageBox::Critical);
        return;
    }
    if (questionBox(
            QStringLiteral("You are about to replace %1 instances in %2 file(s). This action "
                           "cannot be undone if the file is not currently open. Continue?")
                .arg(checkedCount)
                .arg(work.size()),
            QMessageBox::Question) != QMessageBox::Yes)
        return;

    setControlsEnabled(false);
    m_replaceButton->setEnabled(false);
    m_backupOriginal->setEnabled(false);
    m_overwriteBackup->setEnabled(false);
    // Cleared here and tested before each file, so a stop takes effect between files and not
    // halfway through one.
    stopRequested = false;
    const bool backup = m_backupOriginal->isChecked();
    const bool overwriteBackup = m_overwriteBackup->isChecked();
    // Override cursors stack, so this needs exactly one restore. The loop therefore leaves with
    // break and not return, which leads every path to the end of the method.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    const QString replacement = m_replaceField->text();
    QTextCodec* codec = PreferencesData::instance().defaultTextCodec();
    int replaced = 0, files = 0;
    // quiet silences later read and write warnings, giveUpBackups ends further backup attempts,
    // endedEarly withholds the closing summary, and staleReported limits the stale message to one
    // per run.
    bool giveUpBackups = false, quiet = false, endedEarly = false, staleReported = false;
    const auto warn = [this](const QString& text) {
        return questionBox(text, QMessageBox::Warning) == QMessageBox::Yes;
    };
    const auto reportStale = [&] {
        if (staleReported) return;
        staleReported = true;
        emit statusChanged(
            QStringLiteral("File has been changed since search. Omitting stale results."));
    };

    for (const auto& [fileItem, items] : work) {
        if (stopRequested) break;
        ++files;
        const QString path = resultFilePath(fileItem);
        std::vector<PlannedMatch> matches;
        for (QTreeWidgetItem* item : items) {
            // The match item stores its position as strings: the line at index 0, the column at 4
            // and the length at 5.
            const QStringList data = item->data(0, Qt::UserRole).toStringList();
            matches.push_back({data.value(0).toInt(), data.value(4).toInt(), data.value(5).toInt(),
                               item->data(0, MatchedTextRole).toString()});
        }
        // An open document takes precedence over the file on disk: its current text is checked and
        // edited, and the result stays in the editor where it can be undone.
        QsciScintilla* document = m_editor ? m_editor->findSourceDocument(path) : nullptr;

        // Read and check before anything is written, the backup included.
        QStringList lines;
        // Filled and used only for files on disk.
        Utils::TextFileFormat format;
        if (document) {
            // Splitting at line feeds alone leaves any carriage return at the end of its line, and
            // the join further down restores the text exactly.
            lines = document->text().split(QLatin1Char('\n'));
        } else {
            const QFileInfo info(path);
            QString text, error;
            bool readable = info.isFile() && info.isWritable() &&
                            Utils::TextFileFormat::readFile(path, codec, &text, &format, &error) ==
                                Utils::TextFileFormat::ReadOk &&
                            format.codec;
            if (readable) {
                // Encoding the unchanged text must give the file's own bytes, or saving would
                // alter more than the matches. A file that mixes line endings and is read as CRLF
                // fails here, because its bare line feeds would gain a carriage return.
                QFile raw(path);
                readable =
                    raw.open(QIODevice::ReadOnly) && raw.readAll() == encodedText(format, text);
            }
            if (!readable) {
                if (!quiet && !warn(QStringLiteral("The file '%1' could not be read. All further "
                                                   "warnings will be suppressed. Would you like to "
                                                   "continue the replace operation with the "
                                                   "remaining files?")
                                        .arg(path))) {
                    endedEarly = true;
                    break;
                }
                quiet = true;
                continue;
            }
            // The file item holds the modification time in milliseconds that the results were
            // based on. Any difference skips the file, even if the matches would still fit.
            if (info.lastModified().toMSecsSinceEpoch() !=
                fileItem->data(0, Qt::UserRole).toLongLong()) {
                reportStale();
                continue;
            }
            lines = text.split(QLatin1Char('\n'));
        }
        if (!stillMatches(lines, matches)) {
            reportStale();
            continue;
        }

        if (backup && !giveUpBackups && QFileInfo::exists(path)) {
            const QString base = nativeFilePath(path);
            QString backupName = base + QStringLiteral(".bak");
            if (!overwriteBackup) {
                // Without overwriting, the first free name is used: a.cpp.bak, then a.cpp.bak (1),
                // then a.cpp.bak (2).
                for (int n = 1; QFileInfo::exists(backupName); ++n)
                    backupName = base + QStringLiteral(".bak (%1)").arg(n);
            }
            // The backup is copied from disk, so unsaved edits reach it only if the document is
            // saved first. Declining still makes the backup, from the last saved state.
            if (document && document->isModified() &&
                warn(QStringLiteral(
                         "Would you like to save %1 prior to the backup operation? If the "
                         "file is currently open in the editor, existing changes made will "
                         "NOT be saved to the backup file.")
                         .arg(path)))
                m_editor->save(document);
            const bool copied =
                overwriteBackup ? copyOver(path, backupName) : QFile::copy(path, backupName);
            if (!copied) {
                if (!warn(QStringLiteral("Backing up file %1 failed. All further warnings will be "
                                         "suppressed. Would you like to continue the replace "
                                         "operation?")
                              .arg(base))) {
                    // Declining leaves this file unchanged, while files handled earlier keep their
                    // replacements.
                    endedEarly = true;
                    break;
                }
                // After a Yes, this file and the remaining ones are replaced without a backup.
                giveUpBackups = true;
            }
        }

        replaced += applyMatches(lines, std::move(matches), replacement);
        const QString newText = lines.join(QLatin1Char('\n'));
        if (document) {
            // Replacing the whole text moves the cursor and the view, so both are noted first and
            // put back afterwards.
            int cursorLine = 0, cursorIndex = 0;
            document->getCursorPosition(&cursorLine, &cursorIndex);
            const int firstVisible = document->firstVisibleLine();
            // Grouping the edit lets a single undo bring back the document's former text.
            document->beginUndoAction();
            document->selectAll();
            document->replaceSelectedText(newText);
            document->endUndoAction();
            document->setFirstVisibleLine(firstVisible);
            // The length includes the line end, so the last index is one less: with a length of 5,
            // a cursor formerly at 9 goes to 4. A line that no longer exists reports -1, which
            // becomes 0.
            const int lastIndex = std::max(document->lineLength(cursorLine) - 1, 0);
            document->setCursorPosition(cursorLine, std::min(cursorIndex, lastIndex));
        } else if (!replaceFileContents(path, encodedText(format, newText))) {
            if (!quiet && !warn(QStringLiteral("The file '%1' could not be written to. All further "
                                               "warnings will be suppressed. Would you like to "
                                               "continue the replace operation with the remaining "
                                               "files?")
                                    .arg(path))) {
                endedEarly = true;
                break;
            }
            quiet = true;
        }
    }

    setControlsEnabled(true);
    m_backupOriginal->setEnabled(true);
    // Overwriting only has meaning with backups on, so its box follows the backup box instead of
    // simply being enabled again.
    m_overwriteBackup->setEnabled(m_backupOriginal->isChecked());
    // A run ended by answering No to a warning gives no summary; one halted through stopRequested
    // still does.
    if (!endedEarly)
        emit statusChanged(
            QStringLiteral("Replaced %1 matches in %2 files.").arg(replaced).arg(files));
    QApplication::restoreOverrideCursor();
}
