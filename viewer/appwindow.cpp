/*
 * Runs the viewer's main window: it loads a graphics file, shows it through drawView, and saves,
 * exports or prints it from the menus or on command. The current file lives in globals shared with
 * the rest of the program: gszWqmfileOrig holds its path, empty when none is loaded, and
 * gpWqmmembuf and gdwFilesize its bytes. An optional local socket brings command lines: readData
 * cuts the byte stream into messages, and handleMessage parses each one, loads the file it names,
 * starts its commands and answers with READY. The flag reading keeps messages from being handled
 * inside one another.
 */
#include "appwindow.h"

#include "drawview.h"
#include "epswriter.h"
#include "fileprop.h"
#include "viewerstate.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {
// Sent once the link is accepted, and again after each message that named a file.
const char* const READY = "huy-kwmvnm-mvtdpvb";
const char* const GRAPHICS_FILTER = "ORVIK Graphics (*.wqm);;All Files (*)";
// Height over width, about 0.762; resetaspect uses it or its inverse.
constexpr double PORTRAIT_FACTOR = 3120.0 / 4096.0;

// The link is taken only from a server of this user: another account's
// process must not be able to name files for the viewer to load or delete.
bool peerIsSameUser(QLocalSocket* socket) {
    // SO_PEERCRED asks the kernel for the user at the other end of a connected local socket, so
    // the answer does not depend on what that process sends. A missing descriptor or a failed call
    // counts as a different user.
    ucred cred = {};
    socklen_t size = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
           cred.uid == getuid();
}
} // namespace

AppWindow::AppWindow() {
    setObjectName("ORVIK Graphics Viewer");
    setAttribute(Qt::WA_DeleteOnClose);
    if (gszOssServerName[0]) {
        socket = new QLocalSocket;
        connect(socket, &QLocalSocket::readyRead, this, &AppWindow::readData);
        socket->connectToServer(QString::fromLocal8Bit(gszOssServerName), QIODevice::ReadWrite);
        // Blocks for at most three seconds. The user check comes before anything is written, and a
        // failure of either leaves the viewer running without the link.
        if (socket->waitForConnected(3000) && peerIsSameUser(socket)) {
            writeData(READY);
        } else {
            // The object stays but is no longer connected, so writeData drops its texts.
            socket->abort();
        }
    }
    initGraphics();
    ReadCfgFile();
    ReadSettingsFile();
    // Comes after the settings are read because buildMenus looks at gbBkClrWhite and the lines
    // below at grWinPos. While the window is hidden Qt holds back move and resize events, so
    // storeGeometry does not change the width before resize reads it.
    buildMenus();
    move(int(grWinPos.left), int(grWinPos.top));
    resize(int(grWinPos.width), int(grWinPos.height));
    statusBar()->showMessage("Ready", 2000);
}

// Closing the window ends here because of WA_DeleteOnClose, so a temporary file that is still
// loaded is removed at that point.
AppWindow::~AppWindow() {
    checkDeleteTempFile();
    delete socket;
}

void AppWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&Open", this, &AppWindow::choose, QKeySequence("Ctrl+F"));
    file->addAction("&Save File As", this, &AppWindow::saveAs, QKeySequence("Ctrl+S"));
    file->addAction("&Save Settings", this, &AppWindow::savesettings);
    file->addSeparator();
    QMenu* exports = file->addMenu("&Export");
    exports->addAction("&JPEG Compressed Bitmap", this, &AppWindow::ExportJpeg);
    exports->addAction("&Encapsulated Postscript", this, &AppWindow::ExportEPS);
    file->addSeparator();
    file->addAction("&Print", this, &AppWindow::print, QKeySequence("Ctrl+P"));
    file->addSeparator();
    file->addAction("P&roperties", this, &AppWindow::fileProperties);
    file->addSeparator();
    // Closing the windows instead of exiting directly lets closeEvent run, with its automatic
    // saving of the settings.
    file->addAction("&Quit", qApp, &QApplication::closeAllWindows, QKeySequence("Ctrl+Q"));
    QMenu* view = menuBar()->addMenu("&View");
    view->addAction("&Refresh", this, &AppWindow::refresh, QKeySequence(Qt::Key_Escape));
    view->addAction("Reset &Aspect Ratio", this, &AppWindow::resetaspect, QKeySequence("Ctrl+0"));
    view->addSeparator();
    whiteBackground =
        view->addAction("&White Background", this, &AppWindow::backclr, QKeySequence("Ctrl+B"));
    // With a dark start the entry is left uncheckable; backclr makes it checkable at its first
    // use.
    if (gbBkClrWhite) {
        whiteBackground->setCheckable(true);
        whiteBackground->setChecked(true);
    }
    view->addSeparator();
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&About Viewer", this, &AppWindow::about, QKeySequence(Qt::Key_F1));
}

void AppWindow::load(const QString& name) {
    // The copy is needed: handleMessage passes text taken from gszWqmfileOrig, which is
    // overwritten next. A bare name is placed under gszCurdir, so "a.wqm" with "/home/u" becomes
    // "/home/u/a.wqm".
    const QByteArray given = name.toLocal8Bit();
    if (FilenameHasPath(given.constData()))
        CopyText(gszWqmfileOrig, sizeof gszWqmfileOrig, given.constData());
    else
        CopyText(gszWqmfileOrig, sizeof gszWqmfileOrig,
                 (QByteArray(gszCurdir) + "/" + given).constData());
    // A base name that is already set wins over the file's own. This happens before loading, so a
    // file that fails to load can still set it.
    if (!gszCvtFilenameBase[0]) {
        CopyText(gszCvtFilenameBase, sizeof gszCvtFilenameBase, gszWqmfileOrig);
        StripFileExt(gszCvtFilenameBase, ".wqm");
    }
    setWindowTitle("ORVIK Viewer");
    char message[64] = {};
    if (LoadWqmFile(gszWqmfileOrig, message) != 0) {
        // A file sent over the link has the IDE's user to answer the box:
        // only a -q of its own makes it a batch run that ends here.
        if (BatchMode()) {
            // Nothing to print or convert: the commands are dropped and the
            // program ends, with the error, once they would have run.
            const QByteArray text = QByteArray(gszWqmfileOrig) + ": " + QByteArray(message);
            ReportBatchError(text.constData());
            giCmdArg = 0;
            gbCmdQuit = true;
        } else {
            QMessageBox::critical(this, "Error", QString::fromLocal8Bit(message), QMessageBox::Ok);
        }
        // The message needs the path, so it is built before the name is cleared. The empty name
        // then means that no file is loaded: saveAs refuses, and checkDeleteTempFile removes
        // nothing.
        statusBar()->showMessage("Error reading " + QString::fromLocal8Bit(gszWqmfileOrig));
        gszWqmfileOrig[0] = '\0';
        if (drawView) drawView->update();
        return;
    }
    CopyText(gszWqmfileName, sizeof gszWqmfileName, GetFilenameNoPath(gszWqmfileOrig));
    setWindowTitle(QString("ORVIK Viewer - %1").arg(QString::fromLocal8Bit(gszWqmfileName)));
    if (drawView) drawView->update();
    statusBar()->showMessage("Loaded document " + name, 2000);
}

void AppWindow::choose() {
    const QString name =
        QFileDialog::getOpenFileName(this, "Open File", QString(), GRAPHICS_FILTER);
    if (name.isEmpty()) return;
    // A file the user picked must not be deleted by checkDeleteTempFile. The flag changes only
    // after the dialog was accepted, so cancelling leaves the loaded file's state as it was.
    gbIsTempFile = false;
    load(name);
}

void AppWindow::saveAs() {
    if (!gszWqmfileOrig[0] || !gpWqmmembuf) {
        statusBar()->showMessage("Nothing to save", 5000);
        return;
    }
    QFileDialog dialog(this, "Save as", QString(), GRAPHICS_FILTER);
    dialog.setObjectName("Save Graphic File");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString name = dialog.selectedFiles().first();
    if (name.isEmpty()) return;
    AppendFileExt(name, ".wqm");
    QFile out(name);
    // Writes the bytes held in memory, not a new encoding of the drawing. A short write is treated
    // like a failed open.
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(gpWqmmembuf, qint64(gdwFilesize)) != qint64(gdwFilesize)) {
        QMessageBox::critical(this, "Error", "Error opening" + name, QMessageBox::Ok);
        return;
    }
    out.close();
    statusBar()->showMessage(name + " saved.", 5000);
}

QString AppWindow::conversionName(unsigned command, const char* caption, const char* filter,
                                  const char* ext) {
    QString name;
    // When the export was asked for by command its bit is set in giCmdArg and no dialog appears.
    // Otherwise the user chooses, and cancelling returns an empty name, on which the callers stop.
    if (giCmdArg & command) {
        name = QString::fromLocal8Bit(gszCvtFilenameBase);
    } else {
        QFileDialog dialog(this, caption, QString(), filter);
        dialog.setObjectName("Export Graphic File");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            name = dialog.selectedFiles().first();
    }
    if (name.isEmpty()) return name;
    AppendFileExt(name, ext);
    // Only a name without any separator gets a folder: "plot.jpg" with gszCurrentWorkingDir
    // "/work" becomes "/work/plot.jpg". If that global is empty, the process's current folder is
    // used.
    if (!name.contains('/') && !name.contains('\\')) {
        const QString dir = gszCurrentWorkingDir[0] ? QString::fromLocal8Bit(gszCurrentWorkingDir)
                                                    : QDir::currentPath();
        name = dir + "/" + name;
    }
    // The full name is also left in this global; ExportEPS hands drawIt no name of its own.
    CopyText(gszCvtFilename, sizeof gszCvtFilename, name.toLocal8Bit().constData());
    return name;
}

void AppWindow::ExportJpeg() {
    const bool command = giCmdArg & CMD_JPEG;
    const QString name =
        conversionName(CMD_JPEG, "Export JPEG image", "JPEG image (*.jpg);;All Files (*)", ".jpg");
    if (name.isEmpty() || !drawView) return;
    // The picture is the view as drawn on the screen, so its size follows the window.
    const QImage image = drawView->grab().toImage();
    // Qt takes a quality from 0 to 100; a giExportQuality of 7 gives 70.
    if (!image.save(name, "JPEG", 10 * giExportQuality)) {
        if (command && BatchMode())
            ReportBatchError(("Export failed for file: " + name).toLocal8Bit().constData());
        else
            QMessageBox::critical(nullptr, "Save failed", "Export failed for file: " + name,
                                  QMessageBox::Ok);
    }
    // Reached after a failed save too, so one bad export does not hold up the remaining commands.
    if (command) drawView->PostCmdargDone(2);
}

void AppWindow::ExportEPS() {
    const bool command = giCmdArg & CMD_EPS;
    const QString name =
        conversionName(CMD_EPS, "Export EPS file", "EPS file (*.eps);;All Files (*)", ".eps");
    if (name.isEmpty() || !drawView) return;
    if (!drawView->drawIt(nullptr, false, 3) && command) {
        const QByteArray text = ("Export failed for file: " + name).toLocal8Bit();
        // A session's failure is told, but not held against the status of
        // a later batch run.
        if (BatchMode())
            ReportBatchError(text.constData());
        else
            fprintf(stderr, "wqmview: %s\n", text.constData());
    }
    if (command) drawView->PostCmdargDone(3);
}

void AppWindow::print() {
    if (drawView) drawView->printIt();
}

void AppWindow::backclr() {
    gbBkClrWhite = !gbBkClrWhite;
    // Qt shows a check mark only on a checkable action. Triggering such an action already flips
    // its mark, so the mark is set from gbBkClrWhite, which stays the one source of the state.
    whiteBackground->setCheckable(true);
    whiteBackground->setChecked(gbBkClrWhite);
    if (drawView) drawView->update();
}

void AppWindow::savesettings() {
    WriteSettingsFile();
}

void AppWindow::refresh() {
    if (!drawView) return;
    drawView->setZoomState(DrawView::NO_ZOOM);
    drawView->update();
}

// Keeps the width and computes the height, corrected for screens whose dots are not square. On
// square dots a width of 1000 gives a height of 761, or 1312 when giCmdPrintOrientation is 1.
void AppWindow::resetaspect() {
    const QScreen* s = screen();
    const double f = giCmdPrintOrientation == 1 ? 1.0 / PORTRAIT_FACTOR : PORTRAIT_FACTOR;
    const double ratio = s ? s->logicalDotsPerInchY() / s->logicalDotsPerInchX() : 1.0;
    resize(width(), int(width() * f * ratio));
}

void AppWindow::fileProperties() {
    FileProp dialog(this, "testdlg", true);
    dialog.Init();
    dialog.exec();
}

void AppWindow::about() {
    QMessageBox::about(this, "About Viewer",
                       QString("WQM File Viewer version %1\n\n"
                               "Part of the ORVIK system. All rights reserved.\n\n"
                               "This program uses the Qt toolkit and software of the "
                               "Independent JPEG Group.")
                           .arg(gszVersion));
}

void AppWindow::storeGeometry() {
    // The last two arguments are the right and bottom edges, not a size: a window of 800 by 600 at
    // 100, 50 passes 100, 50, 900, 650. Move and resize events both come here, so grWinPos is
    // current whenever the settings are written.
    SetRect(&grWinPos, x(), y(), x() + width(), y() + height());
}

void AppWindow::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    storeGeometry();
}

void AppWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    storeGeometry();
}

void AppWindow::closeEvent(QCloseEvent* e) {
    e->accept();
    if (giAutosave) WriteSettingsFile();
    // The buffer is released with free, so it has to come from malloc or its kin. Pointer and size
    // are reset together because saveAs relies on them.
    free(gpWqmmembuf);
    gpWqmmembuf = nullptr;
    gdwFilesize = 0;
}

// giExitStatus is read when the queued call runs, so an error reported in between still reaches
// the exit status.
void AppWindow::quitProgram() {
    // Queued, so that it also works when the event loop has not started yet.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(giExitStatus); });
}

void AppWindow::runStartupCommands() {
    // A message that the IDE sent at once (a -q waiting for the next file)
    // belongs to the commands of the messages after it, not to these.
    reading = true;
    if (drawView) drawView->PostCmdargDone(0);
    reading = false;
    // Data that arrived meanwhile was only collected in received, and readyRead does not announce
    // it again. This queued call handles it.
    QTimer::singleShot(0, this, &AppWindow::readData);
}

// Must run before gszWqmfileOrig is given another name, since it deletes whatever file that global
// names. The canonical path resolves symbolic links, so the file a link points to is removed and
// not the link.
void AppWindow::checkDeleteTempFile() {
    qDebug() << "Existing file name: " << gszWqmfileOrig;
    if (!gbIsTempFile || !gszWqmfileOrig[0]) return;
    const QFileInfo info(QString::fromLocal8Bit(gszWqmfileOrig));
    if (!info.exists()) return;
    if (!QFile::remove(info.canonicalFilePath())) qDebug() << "Could not delete file";
}

// Writes two bytes for the length of what follows, four for the size of the text in bytes, then
// UTF-16, all high byte first. "Hi" becomes 00 08, 00 00 00 04, 00 48 00 69. The two-byte length
// limits a text to 32765 characters. Without a connection the text is dropped.
void AppWindow::writeData(const QString& text) {
    if (!socket || socket->state() != QLocalSocket::ConnectedState) return;
    QByteArray block(2, '\0');
    const uint32_t n = uint32_t(text.size()) * 2;
    for (int shift = 24; shift >= 0; shift -= 8) block.append(char(n >> shift));
    for (const QChar c : text) {
        block.append(char(c.unicode() >> 8));
        block.append(char(c.unicode() & 0xFF));
    }
    const int length = block.size() - 2;
    block[0] = char(length >> 8);
    block[1] = char(length & 0xFF);
    socket->write(block);
    // Pushes the bytes out at once; the constructor writes before control returns to an event
    // loop.
    socket->flush();
}

void AppWindow::deleteSocket() {
    if (!socket) return;
    // Deletion is deferred because the socket may be in the middle of emitting a signal. Clearing
    // the pointer ends the loop in readData and leaves the destructor nothing to delete.
    socket->deleteLater();
    socket = nullptr;
}

// Messages are taken only once all their bytes are there, and every whole
// message that has arrived is handled, also several in one piece. A
// message's commands process events, which may bring more data: that is kept
// for the loop of the outer call, so messages are handled in order.
void AppWindow::readData() {
    if (!socket) return;
    received.append(socket->readAll());
    if (reading) return;
    reading = true;
    while (socket && received.size() >= 2) {
        const int length = (uint8_t(received[0]) << 8) | uint8_t(received[1]);
        // An incomplete message stays in received until more data comes: a length of 8 needs 10
        // bytes in all.
        if (received.size() < 2 + length) break;
        const QByteArray body = received.mid(2, length);
        // Taken out before it is handled, because a nested call may append to received meanwhile.
        received.remove(0, 2 + length);
        QString text;
        if (body.size() >= 4) {
            const uint32_t n = (uint32_t(uint8_t(body[0])) << 24) |
                               (uint32_t(uint8_t(body[1])) << 16) |
                               (uint32_t(uint8_t(body[2])) << 8) | uint8_t(body[3]);
            // A null text (0xFFFFFFFF) or a count beyond the block reads
            // what the block holds.
            const int bytes = n == 0xFFFFFFFFu ? 0 : int(std::min<uint32_t>(n, body.size() - 4));
            // Stops before an odd last byte, so both halves of each character lie inside the body.
            for (int i = 0; i + 1 < bytes; i += 2)
                text.append(QChar(ushort((uint8_t(body[4 + i]) << 8) | uint8_t(body[5 + i]))));
        }
        handleMessage(text);
    }
    reading = false;
}

void AppWindow::handleMessage(const QString& text) {
    // Comes first because ProcessCmdline may replace the name of the file that is to be deleted.
    checkDeleteTempFile();
    std::vector<QByteArray> words;
    // Each single blank separates: there is no quoting, two blanks in a row yield an empty word,
    // and words are cut to 1023 bytes.
    for (const QString& w : text.split(' ')) words.push_back(w.toLocal8Bit().left(1023));
    std::vector<const char*> argv;
    // The pointers refer to the bytes in words, which must stay unchanged until ProcessCmdline
    // returns.
    for (const QByteArray& w : words) argv.push_back(w.constData());
    ProcessCmdline(int(argv.size()), argv.data(), 0);
    // With no file named, nothing is loaded and no READY is sent.
    if (!gszWqmfileOrig[0]) return;
    gbLinkCommands = true;
    load(QString::fromLocal8Bit(gszWqmfileOrig));
    // Lets the repaint that load requested happen before the commands start.
    QApplication::processEvents();
    if (drawView) drawView->PostCmdargDone(0);
    gbLinkCommands = false;
    // Also sent when loading failed, since load returns normally then.
    writeData(READY);
}
