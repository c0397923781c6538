// The common base of the four import dialogs: one file opened through its
// preview model, the preview, the choices of what to import (symbol name,
// kind of value, columns and their types, row filters, header row, row
// range, values read as missing), the Orvik code that performs the import,
// regenerated on every change, and "&Import", which hands that code to the
// engine bridge to run in the main workspace.
#pragma once

#include "import/abstractfilemodel.h"

#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include "common/loadingindicator.h"

class AbstractQsciScintilla;
class FilterDataModel;
class ImportFileTypes;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class FileSymbolView;
class QLineEdit;
class SymbolFilterEngine;
class SymbolFilterModel;
class SymbolFilterSortFilterProxyModel;

// One labelled row of format options in the dialog's "&File" group; the
// widget passes to the dialog's layout.
struct FormWidget {
    QString label;
    QWidget* widget = nullptr;
};

enum MessageType { CodeMessage = 0, InfoMessage = 1, ErrorMessage = 3 };

// 0-based column indices, each list ascending: the columns to import, the
// columns switched off, and the selected columns whose type or date format
// was changed.
struct ColumnSelection {
    QList<int> selected;
    QList<int> deselected;
    QList<int> modified;
};

class QScrollArea;

class AbstractFileImportDialog : public QDialog, public LoadingIndicator {
    Q_OBJECT

  public:
    // The option groups a dialog offers (bits of supportedImportTypes).
    enum ImportOption {
        ImportGroup = 1,
        HeaderRowOption = 2,
        RowRangeOption = 4,
        SelectOption = 8
    };

    ~AbstractFileImportDialog() override;

    // The dialog of the file's kind, by the lower-cased suffix of its name:
    // the delimited-text dialog for any suffix no other kind lists.
    static AbstractFileImportDialog* create(const ImportFileTypes& types, const QString& file);

    // Prepares the reader and shows the dialog, or reports why it cannot.
    virtual void startImport();
    // The name of the symbol the import makes; empty where it makes none
    // (an import into separate variables).
    QString importedSymbolName() const;
    virtual int supportedImportTypes() const;
    virtual QList<FormWidget> customOptions();
    virtual QList<QWidget*> createViewWidgets();
    virtual QString extraText() const;

    // The code that performs the import: with comment headings unless
    // noComments; empty, with the reason in *error, when the choices cannot
    // be imported.
    QString importCode(bool noComments, QString* error) const;
    ColumnSelection columnSelection() const;
    QStringList numericMissings() const;
    QStringList stringMissings() const;
    QList<int> enabledColumns() const;
    QString controlValueText(int value) const;
    QString controlValueText(const QString& value) const;
    void clearMessages();
    // Releases the object with deleteLater() when the dialog is destroyed.
    void deleteWithDialog(QObject* object);

    AbstractFileModel* fileModel() const { return model; }
    SymbolFilterEngine* symbolFilterEngine() const { return filterEngine; }
    SymbolFilterModel* columnModel() const;
    FilterDataModel* rowFilterModel() const;

  signals:
    // For the opener's symbol-tree refresh; the dialog itself never emits it.
    void refresh();

  private slots:
    void setForcedImportType(AbstractFileModel::ImportFlags flags);
    void updateProcessing(AbstractFileModel::ProcessingStep step, double stepProgress = 0);
    void loadModel();
    void appendMessage(QString message, MessageType messageType = InfoMessage);
    void updateRowRange();
    void updateColRange();
    void updateHeaderRow();
    void headerFound(int headerRow, int startRow);
    void viewColumnCountChanged(int oldCount, int newCount);
    void updateImportType();
    void importData();
    void onGenerateCodeClicked();
    void onUserChangedType(QModelIndex index, int newType);
    void onNumericMissingsChanged();
    void onStringMissingsChanged();

  protected:
    AbstractFileImportDialog(AbstractFileModel* model, QWidget* parent);

    // Builds and connects the widgets; run by the subclass constructors,
    // after construction, since it calls the virtual operations.
    void setupUi();
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

    AbstractFileModel* model;
    FileSymbolView* previewView = nullptr;
    QLineEdit* headerRowEdit = nullptr;
    AbstractQsciScintilla* messagePane = nullptr;
    QComboBox* importAsCombo = nullptr;
    QCheckBox* keepMetadataCheck = nullptr;
    QCheckBox* stringsAsFactorsCheck = nullptr;
    QLineEdit* numericMissingsEdit = nullptr;
    QLineEdit* stringMissingsEdit = nullptr;
    QLineEdit* symbolNameEdit = nullptr;
    QLineEdit* rowStartEdit = nullptr;
    QLineEdit* rowEndEdit = nullptr;
    // The column list, the row filters and the filtered preview over the
    // preview model.
    SymbolFilterEngine* filterEngine = nullptr;

  private:
    // The scroll area around the panes, and whether the first show has
    // sized the dialog to them.
    QScrollArea* paneScroll = nullptr;
    bool sizedToPanes = false;
};

Q_DECLARE_METATYPE(FormWidget)
Q_DECLARE_METATYPE(MessageType)
