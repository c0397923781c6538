// The editor tab of one source file: the primary view and a second view of
// the same text that a split shows beside or below it, the find drawer, the
// function browser (a button whose menu lists the file's definitions) and
// the notice shown when the file could not be decoded. It runs the parse
// cycle of its views after each pause in typing.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <QtWidgets/QToolButton>

#include "finddrawer/ovfindwindow.h"

class QAction;
class QMenu;
class SourceDocument;

namespace Core {
class InfoBar;
class InfoBarDisplay;
} // namespace Core

class SourceWindow : public OVFindWindow {
    Q_OBJECT

  public:
    explicit SourceWindow(QWidget* parent = nullptr);
    ~SourceWindow() override;

    SourceDocument* activeDocument() const { return m_activeDocument; }
    SourceDocument* primaryDocument() const { return m_primary; }
    QList<SourceDocument*> views() const { return m_views; }
    bool isSplit() const;
    void split(Qt::Orientation orientation);
    void unsplit();
    void setSplitHandlesEnabled(bool enabled);
    void setSkipSourceNav(bool skip) { m_skipSourceNav = skip; }
    void setFunctionBrowserSorting(bool alphabetical);
    void setEditorFont(const QFont& font);

    QToolButton* functionBrowserButton() const { return m_functionButton; }
    QMenu* functionMenu() const { return m_functionMenu; }
    QAction* sortAction() const { return m_sortAction; }
    QMenu* optionsMenu() const { return m_optionsMenu; }
    QList<QAction*> functionActions() const { return m_functionActions; }
    Core::InfoBar* infoBar() const { return m_infoBar; }
    QList<QWidget*> infoWidgets() const;

  signals:
    void receivingFocus();
    void functionBrowserUpdate(SourceWindow* window);
    void updateCurrentProc(QString name);
    void cursorPositionChanged(SourceWindow* window, int firstVisibleLine, int line, int index);
    void requestBookmarks(SourceWindow* window);
    void requestBreakpoints(SourceWindow* window);
    void functionBrowserSortingChanged(bool alphabetical);

  public slots:
    void setCurrentLineNumber(int newRow, int newCol);
    void generateFunctionList();
    void updateFunctionDisplay();
    void updateActiveDoc();
    void selectEncoding();

  private slots:
    void jumpToFunction(QAction* action);
    void updateSourceNav();
    void updateDocument(bool textChanged);
    void updateFunctionList(const QStringList& funcs);
    void updateMarginMarkers();
    void showFunctionBrowserContextMenu(const QPoint& point);
    void updateCannotDecodeInfo();
    void openFinishedSuccessfully();
    void documentReloadFinished(bool success);
    void updateDocumentLexers();

  private:
    void updateTextCodecLabel();

    SourceDocument* m_primary;
    SourceDocument* m_split = nullptr;
    SourceDocument* m_activeDocument = nullptr;
    QList<SourceDocument*> m_views;
    QPointer<QToolButton> m_functionButton;
    QMenu* m_functionMenu = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QAction* m_sortAction = nullptr;
    QList<QAction*> m_functionActions;
    Core::InfoBar* m_infoBar = nullptr;
    Core::InfoBarDisplay* m_infoBarDisplay = nullptr;
    bool m_skipLineUpdate = false;
    bool m_skipSourceNav = false;
    bool m_functionListPending = false;
};
