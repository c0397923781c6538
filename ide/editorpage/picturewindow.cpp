/*
 * Tells picture files from others and shows each in a scrollable dialog sized to fit it. showFile
 * brings the path into one form and looks through the application's top-level widgets for a
 * visible window with that path; there is no separate list to keep up to date. Otherwise it
 * constructs one, which decodes the file at once and shows either the picture or the reader's
 * error text. A window deletes itself when closed, so callers must not hold on to the returned
 * pointer.
 */
#include "picturewindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "common/idehelpers.h"

bool PictureWindow::isPicture(const QString& path) {
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || !QImageReader::supportedImageFormats().contains(suffix)) return false;
    QImageReader reader(path);
    // The suffix only has to be a known one; the format itself is taken from the content, so a
    // JPEG named "a.png" passes. canRead does not decode the whole picture, so reading can still
    // fail later.
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

PictureWindow* PictureWindow::showFile(const QString& path, QWidget* parent) {
    const QString file = nativeFilePath(path);
    // A closed window may linger until its deferred deletion, hence the test for visibility.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<PictureWindow*>(top);
            window && window->filePath() == file && window->isVisible()) {
            window->raise();
            window->activateWindow();
            return window;
        }
    auto* window = new PictureWindow(file, parent);
    // A dialog shows over the middle of the window it was opened from.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

PictureWindow::PictureWindow(const QString& path, QWidget* parent) : QDialog(parent), m_path(path) {
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(path).fileName());
    auto* area = new QScrollArea;
    area->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("picture"));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // Applies the orientation stored in the file, without which some photographs would lie on
    // their side.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        label->setText(
            QCoreApplication::translate("PictureWindow", "%1 could not be read as a picture: %2")
                .arg(QFileInfo(path).fileName(), reader.errorString()));
        label->setMargin(fontMetrics().height());
    } else {
        label->setPixmap(QPixmap::fromImage(image));
    }
    // The area sizes the label to its hint at this point and does not resize it later, so the text
    // or pixmap must be set before.
    area->setWidget(label);
    // As large as the picture, within most of the screen; a small picture
    // centred in a window that a person finds and grabs.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableSize() * 0.8 : QSize(800, 600);
    const QSize least(30 * fontMetrics().averageCharWidth(), 10 * fontMetrics().height());
    const int frame = 2 * area->frameWidth();
    // The screen limit is applied last and wins over the least size. With 1920x1080 available,
    // room is 1536x864: a 3000 pixel wide picture gets a width of 1536 and scrolls.
    resize(std::min(std::max(label->sizeHint().width() + frame, least.width()), room.width()),
           std::min(std::max(label->sizeHint().height() + frame, least.height()), room.height()));
}
