// The editor of one open source file: reads and writes it in its own codec,
// byte-order mark and line endings, names new files, notices changes made by
// other programs, picks a lexer from the suffix and carries the margins for
// line numbers, marks and folding. Under the Orvik lexer it runs the
// engine's scanner and parser over the text after each pause in typing and
// marks errors, unused locals, globals in procedures and the usages of the
// word at the caret; a background worker lists the file's definitions.
//
// The two views of a split tab share one record (SourceDocumentPrivate).
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QUrl>

#include "editor/markermessage.h"
#include "editorbase/abstractqsciscintilla.h"
#include "framework/utils/fileutils.h"
#include "framework/utils/textfileformat.h"

class QMenu;
class QTextCodec;
class SmartReader;
class SourceDocumentPrivate;
class SourceWindow;
struct TokenEntry;

class SourceDocument : public AbstractQsciScintilla {
    Q_OBJECT

  public:
    enum Markers {
        BreakpointMarker = 1,
        BookmarkMarker = 3,
        RunErrorMarker = 4,
        RunWarningMarker = 5,
        DebugArrowMarker = 6,
        DebugLineMarker = 7,
        AnalysisWarningMarker = 8,
        AnalysisErrorMarker = 9
    };
    enum AnalysisIndicators {
        GlobalInProcIndicator = 29,
        UnusedVariableIndicator = 30,
        ErrorIndicator = 31,
        UsageIndicator = 32
    };

    // The largest file the editor reads. Its text must also come back
    // whole as one string when it is saved (two bytes a character, within
    // a string's limit of about 2 GiB, however the file was encoded): a
    // larger file is refused with a message, and so never written over.
    static constexpr qint64 MaxFileBytes = qint64(512) << 20;

    explicit SourceDocument(QWidget* parent = nullptr);
    // A second view of `other`'s text and record.
    SourceDocument(SourceDocument* other, QWidget* parent);
    ~SourceDocument() override;

    bool event(QEvent* event) override;
    void setEditorFont(const QFont& font) override;
    bool autocompleteManual() override;

    void setFileName(const QString& name);
    QString fileName() const;
    bool isUntitled() const;
    QString displayName() const;
    SourceWindow* sourceWindow() const;

    bool reload(QString* errorString);
    bool reloadWithCodec(QString* errorString, const QTextCodec* codec);
    void refreshFromDisk();
    void resetLastModified();
    bool saveFile(QString* errorString, const QString& fileName = QString());
    bool maybeSave();
    // The lexer of the file's kind, by its name's suffix: of fileName, else
    // of the document's own name.
    void updateLexer(const QString& fileName = QString());

    const QTextCodec* codec() const;
    Utils::FileName filePath() const;
    Utils::TextFileFormat format() const;
    bool hasDecodingError() const;
    QByteArray decodingErrorSample() const;
    void setCodec(const QTextCodec* codec);
    QString lastErrorString() const;

    void clearRunMessages();
    // The paused program's current line (zero-based): the debug arrow in the
    // margin and the whole line in the debug colour over a faded caret line;
    // clearDebugLine takes both away and makes the caret line opaque again.
    void markDebugLine(int line);
    void clearDebugLine();
    void addRunMessage(const MarkerMessage& message);
    QList<MarkerMessage> runMessages(int line) const;
    QList<MarkerMessage> analysisMessages(int line) const;

    // Code analysis.
    void parseDocument(bool textChanged);
    bool hasParseResult() const;
    void analyzeCode();
    void addAnalysisMessage(const MarkerMessage& message);
    const TokenEntry* tokenAtCursor() const;
    bool gotoDefinition();
    bool gotoDefinitionAtCaret() override { return gotoDefinition(); }
    QList<const TokenEntry*> tokenUsages(const TokenEntry* entry) const;
    void highlightUsages(bool force);
    void startFunctionWorker();
    QMap<int, QString> functionMap() const;
    QString procedureAtLine(int line) const;
    int functionLine(const QString& name) const;
    void gotoSymbolOnLine(int line, const QString& name);
    SmartReader* reader() const;
    // The HTML of the margin tooltip of a line.
    QString marginToolTip(int line) const;
    // The statement F4 runs with the caret at `position`: its start and end.
    void statementAt(int position, int* start, int* end) const;
    // Where F4 leaves the caret after a statement that ends at `end`.
    int positionAfterStatement(int end) const;

    void buildContextMenu();
    QMenu* contextMenu() const;

  signals:
    void customLexerAdded();
    void changeWindowTitle(QString title);
    void navbarEventCaught(QEvent* event);
    void receivingFocus();
    void requestDelete(QWidget* window);
    void requestHelpPreview(QString word, QUrl url, QPoint point);
    void requestHideHelpPreview();
    void requestCtrlF1();
    void breakpointRequested(int margin, int line);
    void bookmarkRequested(int margin, int line);
    void requestFunctionRefresh();
    void symbolHovered(QString word, QUrl url, QPoint point);
    void workerPreparationCancelled();
    void workerPreparationStarted();
    void workerPreparationFinished();
    void functionListUpdated(QStringList functions);
    void aboutToOpen(QString fileName);
    void openFinishedSuccessfully();
    void aboutToReload();
    void reloadFinished(bool success);
    void changed();
    void filePathChanged(Utils::FileName oldName, Utils::FileName newName);

  public slots:
    void newFile(const QString& filePath);
    bool loadFile(const QString& fileName);
    bool save();
    bool saveAs();
    void resizeMargin();
    void toggleBlockComment();
    bool checkReload();
    void formatText();
    bool findLibrarySymbol();
    void findInlineHelp();
    void runSelectedText() override;

  private slots:
    void handleMarginClicked(int margin, int line, Qt::KeyboardModifiers modifiers);
    void showContextMenu(const QPoint& pos);
    void findHelpIntrinsic();
    void findUsages();

  private:
    void setupView();
    bool readFile(const QString& fileName, bool isReload, QString* errorString);
    bool askYesNo(const QString& text);
    bool handleToolTip(class QHelpEvent* event);
    bool handleWorkerFinished();
    void fillIndicator(int indicator, const TokenEntry& token);
    int positionOf(int line1, int column1) const;
    bool engineBusy() const;

    SourceDocumentPrivate* d;
};
