// The common base of the import readers: the file to read, the three result
// views that every reader fills (header names, numbers, texts), their hand-
// over to the preview model, and two services of the text previews: raw lines
// of the file, and the texts of the string data as rows for the column-type
// sniffer.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <string>
#include <vector>

class SymbolView;

class AbstractImportReader : public QObject {
    Q_OBJECT

  public:
    explicit AbstractImportReader(const QString& fileName, QObject* parent = nullptr);
    ~AbstractImportReader() override;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // Deletes the header, numeric and string views; every read calls it
    // before it stores new results.
    virtual void clearData();

    // The views, kept by the reader.
    SymbolView* header() const { return m_header; }
    SymbolView* matrixData() const { return m_matrixData; }
    SymbolView* stringArrayData() const { return m_stringArrayData; }
    // The views handed to the caller, which owns them from then on.
    SymbolView* takeHeader();
    SymbolView* takeMatrixData();
    SymbolView* takeStringArrayData();
    // Replaces a view (deleting the old one); the view already held stays.
    void setHeader(SymbolView* view);
    void setMatrixData(SymbolView* view);
    void setStringArrayData(SymbolView* view);

    // Up to maxLines raw lines of the file (each with its line ending) as a
    // one-column string array "sadata" that the caller owns; null when the
    // file cannot be opened or no line was read.
    SymbolView* readLines(int maxLines) const;
    // Rows first to last (exclusive; to the end when last is not above the
    // start or beyond the rows) of the string data as UTF-8 texts.
    std::vector<std::vector<std::string>> stringRows(int first, int last) const;

  signals:
    void stepProgressChanged(double value);

  protected:
    static void replace(SymbolView*& slot, SymbolView* view);

    QString m_fileName;
    // The last answer of the external loader.
    int m_status = 0;

  private:
    SymbolView* m_header = nullptr;
    SymbolView* m_matrixData = nullptr;
    SymbolView* m_stringArrayData = nullptr;
};
