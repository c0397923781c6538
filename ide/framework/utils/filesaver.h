// The savers through which the IDE writes whole files. Callers write freely;
// the first failure is kept as a ready message, and finalize says once
// whether everything reached the disk.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <memory>

class QDataStream;
class QTextStream;
class QWidget;
class QXmlStreamWriter;

namespace Utils {

class FileSaverBase {
  public:
    FileSaverBase() = default;
    virtual ~FileSaverBase();
    FileSaverBase(const FileSaverBase&) = delete;
    FileSaverBase& operator=(const FileSaverBase&) = delete;

    QString fileName() const { return m_fileName; }
    QFile* file() const { return m_file.get(); }
    bool hasError() const { return m_hasError; }
    QString errorString() const { return m_errorString; }

    virtual bool finalize();
    bool finalize(QString* errorString);
    bool finalize(QWidget* parent);

    bool write(const char* data, int length);
    bool write(const QByteArray& bytes);
    bool recordResult(bool ok);
    bool recordResult(QTextStream* stream);
    bool recordResult(QDataStream* stream);
    bool recordResult(QXmlStreamWriter* stream);

  protected:
    std::unique_ptr<QFile> m_file;
    QString m_fileName;
    QString m_errorString;
    bool m_hasError = false;
};

// Writes a named file; with the safe-write preference on (and unless the
// mode reads or appends) through a Utils::SaveFile.
class FileSaver : public FileSaverBase {
  public:
    explicit FileSaver(const QString& fileName, QIODevice::OpenMode mode = QIODevice::NotOpen);
    // Whether a saver that writes a whole file goes through a SaveFile, which
    // replaces the file whole or not at all. The preferences store, which
    // stands above the framework, answers with its "safe write" preference;
    // without an answer a file is written in place.
    static void setSafeWriteQuery(bool (*query)());
    bool finalize() override;
    using FileSaverBase::finalize;
    bool isSafe() const { return m_isSafe; }

  private:
    bool m_isSafe = false;
};

class TempFileSaver : public FileSaverBase {
  public:
    explicit TempFileSaver(const QString& templ = QString());
    ~TempFileSaver() override;
    void setAutoRemove(bool on) { m_autoRemove = on; }

  private:
    bool m_autoRemove = true;
};

} // namespace Utils
