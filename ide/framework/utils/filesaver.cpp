/*
 * Writes files through a QFile whose first failure is kept as a translated message. A constructor
 * opens the file, writes and stream checks go through recordResult(), and finalize() closes or
 * commits and gives the verdict. After an error further writes are skipped, so callers can check
 * once at the end. The file object is released by finalize(), which therefore has to be the last
 * operation on the file and is called once.
 */
#include "framework/utils/filesaver.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTextStream>
#include <QtCore/QXmlStreamWriter>
#include <QtWidgets/QMessageBox>

#include "framework/utils/savefile.h"

namespace Utils {

namespace {

QString tr(const char* text) {
    // The context is the lookup key in the translation files, so changing it would lose the
    // existing translations.
    return QCoreApplication::translate("Utils::FileUtils", text);
}

// Constant-initialised, so that a query installed while the program's
// statics are made is never overwritten.
bool (*safeWriteQuery)() = nullptr;

} // namespace

void FileSaver::setSafeWriteQuery(bool (*query)()) {
    safeWriteQuery = query;
}

FileSaverBase::~FileSaverBase() = default;

bool FileSaverBase::finalize() {
    m_file->close();
    // Closing flushes buffered bytes, so a late write failure shows up only in the error state
    // read afterwards.
    recordResult(m_file->error() == QFile::NoError);
    m_file.reset();
    return !m_hasError;
}

bool FileSaverBase::finalize(QString* errorString) {
    // The virtual finalize() runs here, so a FileSaver still goes through its own commit or
    // rollback.
    if (finalize()) return true;
    if (errorString) *errorString = m_errorString;
    return false;
}

bool FileSaverBase::finalize(QWidget* parent) {
    if (finalize()) return true;
    QMessageBox::critical(parent, tr("File Error"), m_errorString);
    return false;
}

bool FileSaverBase::write(const char* data, int length) {
    if (m_hasError) return false;
    return recordResult(m_file->write(data, length) == length);
}

bool FileSaverBase::write(const QByteArray& bytes) {
    if (m_hasError) return false;
    return recordResult(m_file->write(bytes) == bytes.size());
}

bool FileSaverBase::recordResult(bool ok) {
    // The first message wins.
    if (ok || m_hasError) return ok;
    const QString name = QDir::toNativeSeparators(m_fileName);
    // A device that never failed answers with the stock "Unknown error".
    const bool hasText =
        m_file && !m_file->errorString().isEmpty() &&
        m_file->errorString() != QCoreApplication::translate("QIODevice", "Unknown error");
    // Both values go into one arg() call, so a file name containing "%2" is not itself taken for a
    // placeholder.
    if (hasText)
        m_errorString = tr("Cannot write file %1: %2").arg(name, m_file->errorString());
    else
        m_errorString = tr("Cannot write file %1. Disk full?").arg(name);
    m_hasError = true;
    return false;
}

bool FileSaverBase::recordResult(QTextStream* stream) {
    // Text may still sit in the stream's buffer; its status covers the write only after a flush.
    stream->flush();
    return recordResult(stream->status() == QTextStream::Ok);
}

bool FileSaverBase::recordResult(QDataStream* stream) {
    return recordResult(stream->status() == QDataStream::Ok);
}

bool FileSaverBase::recordResult(QXmlStreamWriter* stream) {
    return recordResult(!stream->hasError());
}

FileSaver::FileSaver(const QString& fileName, QIODevice::OpenMode mode) {
    m_fileName = fileName;
    const bool safe = safeWriteQuery && safeWriteQuery();
    // ReadWrite contains the ReadOnly bit, so it too opens the file in place.
    if (safe && !(mode & (QIODevice::ReadOnly | QIODevice::Append))) {
        m_file = std::make_unique<SaveFile>(fileName);
        m_isSafe = true;
    } else {
        m_file = std::make_unique<QFile>(fileName);
    }
    if (!m_file->open(QIODevice::WriteOnly | mode)) {
        const QString name = QDir::toNativeSeparators(fileName);
        m_errorString = QFile::exists(fileName)
                            ? tr("Cannot overwrite file %1: %2").arg(name, m_file->errorString())
                            : tr("Cannot create file %1: %2").arg(name, m_file->errorString());
        m_hasError = true;
    }
}

bool FileSaver::finalize() {
    if (!m_isSafe) return FileSaverBase::finalize();
    auto* save = static_cast<SaveFile*>(m_file.get());
    if (!m_hasError)
        recordResult(save->commit());
    else if (save->isOpen())
        save->rollback();
    m_file.reset();
    return !m_hasError;
}

TempFileSaver::TempFileSaver(const QString& templ) {
    auto temp = std::make_unique<QTemporaryFile>();
    if (!templ.isEmpty()) temp->setFileTemplate(templ);
    // QTemporaryFile would otherwise delete the file as soon as finalize() releases m_file.
    // Removal is left to the destructor and m_autoRemove.
    temp->setAutoRemove(false);
    if (!temp->open()) {
        m_errorString =
            tr("Cannot create temporary file in %1: %2")
                .arg(QDir::toNativeSeparators(QFileInfo(temp->fileTemplate()).absolutePath()),
                     temp->errorString());
        m_hasError = true;
    }
    m_fileName = temp->fileName();
    m_file = std::move(temp);
}

TempFileSaver::~TempFileSaver() {
    // Closed before removal, since Windows does not normally delete a file that is still open.
    m_file.reset();
    if (m_autoRemove) QFile::remove(m_fileName);
}

} // namespace Utils
