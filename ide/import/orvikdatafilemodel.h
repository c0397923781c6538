// The import preview of the language's own files: no preview scan; the
// whole value read by the engine, the data set's names and types, the import
// kind fixed by the value's type, and a plane at a time of an N-dimensional
// array.
#pragma once

#include "data/modeldimensioninterface.h"
#include "import/abstractfilemodel.h"

class ORVIKDataReader;

class ORVIKDataFileModel : public AbstractFileModel, public ModelDimensionInterface {
    Q_OBJECT
    Q_INTERFACES(ModelDimensionInterface)

  public:
    explicit ORVIKDataFileModel(const QString& filePath, QObject* parent = nullptr);
    ~ORVIKDataFileModel() override;

    bool initializeReader() override { return true; }
    bool skipsPreviewScan() const override { return true; }
    SymbolView* dimensionSource() const override;

  signals:
    void dimensionsAboutToChange() override;
    void dimensionsChanged() override;
    // Declared for the dialogs; nothing emits it.
    void arrayLoaded(QStringList planes);

  protected:
    qint64 cellPlaneOffset() const override { return planeOffset; }
    ImportHeaderColumnInfo loadPreviewRows() override { return ImportHeaderColumnInfo(-1); }
    AbstractImportReader* loadData() override;

  private:
    ORVIKDataReader* m_reader;
    // The kind the last run's value fixed, told by forceImportType.
    int m_forcedKind = 0;
};
