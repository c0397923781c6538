// The table model behind every import preview and the generated import code:
// the first rows of a file as text, the column information of the engine's
// type sniffing (types, header, start and end rows, date formats), the
// user's pending column edits, the values read as missing and the cells the
// reader reported as failed. Its preview run (scan, read, type guessing,
// header names) runs on a worker thread and reports its steps; the format
// models supply the reader, the scan, the full read and their control lines.
#pragma once

#include "data/abstractsymbolmodel.h"

#include <QtCore/QFlags>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>

#include "import_sniff.h"

class AbstractImportReader;
class SymbolView;

class AbstractFileModel : public AbstractSymbolModel {
    Q_OBJECT

  public:
    // The import kind chosen in the dialog: a set of the bits below.
    enum ImportFlag {
        ImportAsMatrix = 1,
        ImportWithFactors = 2,
        ImportAsStringArray = 4,
        ImportSelectsByType = 8,
        ImportWithoutSymbol = 16,
    };
    using ImportFlags = int;

    enum ProcessingStep {
        StepNone = 0,
        StepImporting = 1,
        StepReadingSheets = 2,
        StepReadingHeader = 3,
        StepAnalyzingSample = 4,
        StepReadingRows = 5,
        StepAnalyzingColumnTypes = 6,
        StepBuildingHeaders = 7,
        StepFinished = 8,
    };

    enum ProcessFlag { SkipPreviewScan = 1 };
    Q_DECLARE_FLAGS(ProcessFlags, ProcessFlag)

    ~AbstractFileModel() override;

    // The item model.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Column metadata: the pending edit, else what the file gave.
    bool setColumnName(int column, const QString& name) override;
    QString columnName(int column) const override;
    bool setColumnType(int column, int type) override;
    int columnType(int column) const override;
    void setColumnDateFormat(int column, const QString& format) override;
    QString columnDateFormat(int column) const override;
    void setColumnMapping(int column, const CategoryDefinitions& mapping) override;
    CategoryDefinitions columnMapping(int column) const override;
    int startRow() const override { return m_columnInfo.firstDataRow(); }
    int endRow() const override { return m_columnInfo.lastRow(); }
    bool hasSymbolData() const override { return false; }
    QString symbolName() const override { return QString(); }

    // Prepares the reader; false (with the message in lastError) when it
    // cannot be used.
    virtual bool initializeReader() = 0;
    virtual QString controlValueText(int value) const { return QString::number(value); }
    virtual QString controlValueText(const QString& value) const { return value; }
    // The data-set model reads no preview rows; the statistics-file model
    // keeps string columns from becoming categories.
    virtual bool skipsPreviewScan() const { return false; }
    virtual bool keepsStringColumns() const { return false; }
    virtual QString headerText(int section, Qt::Orientation orientation, int role) const;
    virtual QVariant cellData(int row, int column, int role) const;

    ImportFlags importFlags() const { return m_importFlags; }
    void setImportFlags(ImportFlags flags);
    QString filePath() const { return m_filePath; }
    QString defaultSymbolName() const;
    QString lastError() const { return m_errorMessage; }
    int lastErrorCode() const { return m_errorCode; }
    void setError(const QString& message, int code);
    void clearError();
    QString sourceColumnName(int column) const;
    // The name the loader gives the column: the header text as the file has
    // it (the list shows it made a name, with underscores), X and the
    // column's number for an empty one; the listed name for a text that
    // repeats, since no statement could tell those columns apart.
    QString loadedColumnName(int column) const;
    int detectedHeaderRow() const { return m_detectedHeaderRow; }
    ImportHeaderColumnInfo headerInfo() const { return m_columnInfo; }
    void setHeaderInfo(const ImportHeaderColumnInfo& info);
    QList<int> typeChangedColumns() const { return typeEdits.keys(); }
    QList<int> formatChangedColumns() const { return dateFormatEdits.keys(); }
    void setNumericMissings(const QSet<double>& values);
    void setStringMissings(const QSet<QString>& values);
    QSet<double> numericMissings() const { return m_numericMissings; }
    QSet<QString> stringMissings() const { return m_stringMissings; }
    QList<QPair<int, int>> errorCells() const { return m_errorCells; }
    bool prepareColumnMapping(int column);
    QString detectDateFormat(int column) const;
    ProcessingStep processingStep() const { return m_processingStep; }
    void setProcessingStep(ProcessingStep step, double progress = 0);
    // True while a preview run is active (set on the GUI thread before the
    // worker starts, cleared after it ended).
    bool isProcessing() const { return m_running.load(); }

    void clearLoadedData();
    bool load();
    bool process(ProcessFlags flags = ProcessFlags());
    bool processFile(ProcessFlags flags);

    // The views taken from the reader by the last load.
    const SymbolView* headerView() const { return m_headerView; }
    const SymbolView* textView() const { return m_textView; }
    const SymbolView* numberView() const { return m_numberView; }

  public slots:
    bool loadPreview();
    void setHeaderRow(int row);
    void resetHeaders();
    void setRange(int startRow, int endRow);
    void setStartRow(int row);
    void setEndRow(int row);
    virtual QString generateControlCode(QString structName);

  signals:
    void performingStep(AbstractFileModel::ProcessingStep step, double stepProgress);
    void beginLoadPreview();
    void endLoadPreview();
    // Declared for the dialogs; nothing emits it.
    void preprocessing();
    void columnTypeChanged(int column);
    void loadingError(QString message);
    void headerChanged(int headerRow, int startRow);
    void forceImportType(ImportFlags flags);

  protected:
    AbstractFileModel(const QString& filePath, QObject* parent);

    // Scans the preview rows and returns fresh column information.
    virtual ImportHeaderColumnInfo loadPreviewRows() = 0;
    // Reads the file; the reader whose views the model takes, or null when
    // nothing could be read.
    virtual AbstractImportReader* loadData() = 0;

    // The elements before the plane shown, for models of N-dimensional
    // arrays.
    virtual qint64 cellPlaneOffset() const { return 0; }
    // The text of a cell as the file gives it, into text; false when nothing
    // was read. Every cell is in the text view unless a model keeps some
    // columns as numbers.
    virtual bool cellText(int row, int column, QVariant* text) const;
    // The display texts of a column from the start row on, at most 200.
    std::vector<std::string> sampleColumnTexts(int column) const;
    void replaceHeaderView(SymbolView* view);
    void replaceTextView(SymbolView* view);
    void setLoadedSize(qint64 rows, qint64 cols) {
        m_rows = rows;
        m_cols = cols;
    }

    QString m_missingValueText;
    QList<QPair<int, int>> m_errorCells;
    ImportHeaderColumnInfo m_columnInfo{-1};
    QHash<int, CategoryDefinitions> m_columnMappings;

  protected slots:
    void updateProcessingStepProgress(double stepProgress);

  private:
    QVariant backgroundColor(int row, int column) const;

    qint64 m_rows = 0;
    qint64 m_cols = 0;
    QString m_filePath;
    QString m_errorMessage;
    int m_errorCode = 0;
    QStringList m_headerNames;
    QStringList m_loadedNames;
    SymbolView* m_headerView = nullptr;
    SymbolView* m_textView = nullptr;
    SymbolView* m_numberView = nullptr;
    ImportFlags m_importFlags = 3;
    std::atomic<ProcessingStep> m_processingStep{StepNone};
    QSet<double> m_numericMissings;
    QSet<QString> m_stringMissings;
    int m_detectedHeaderRow = -1;
    std::atomic<bool> m_running{false};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AbstractFileModel::ProcessFlags)
// The loading thread reports its steps through queued signals.
Q_DECLARE_METATYPE(AbstractFileModel::ProcessingStep)
