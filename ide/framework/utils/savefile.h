// Utils::SaveFile: a file written through a temporary file beside the target.
// The data goes to the temporary file; commit forces it to disk and puts it
// in the target's place with one rename, so the target's name always holds
// either the old content or the new, whole.
#pragma once

#include <QtCore/QFile>

class QTemporaryFile;

namespace Utils {

class SaveFile : public QFile {
    Q_OBJECT

  public:
    explicit SaveFile(const QString& fileName);
    ~SaveFile() override;

    bool open(OpenMode flags = QIODevice::WriteOnly) override;
    bool commit();
    void rollback();

    // The permissions the process umask takes away; read once.
    static void readUmask();

  private:
    QString m_finalFileName;
    QTemporaryFile* m_tempFile = nullptr;
    bool m_finalized = true;
    static QFile::Permissions m_umask;
};

} // namespace Utils
