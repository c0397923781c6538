// The Help page: the project's documentation from the help collection, with
// its contents, full-text search and index beside a document viewer and a
// find drawer. Every request for help on a word ends here (F1, Shift+F1 and
// the editor's hover).
#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QUrl>
#include <QtHelp/QHelpLink>

#include "pages/helppageaccess.h"
#include "pages/orvikpage.h"

class HelpViewer;
class QHelpEngine;
class QLineEdit;
class QPushButton;
class QsciScintilla;

class HelpPage : public OrvikPage, public HelpPageAccess {
    Q_OBJECT

  public:
    explicit HelpPage(QMainWindow* parent);
    ~HelpPage() override;

    // The help folder for the engine home and the variable ORVIK26_HELP
    // (its value, unset or empty): where the collection is looked for.
    static QString helpFolder(const QString& engineHome, const QString& variable);
    // Copies the shipped help files into the folder unless its version
    // file says the copy is current.
    static void prepareHelpFolder(const QString& folder, const QString& shippedFolder);

    // What the editors and the pages' help keys ask of the page.
    QUrl urlForIdentifier(const QString& identifier) const override;
    void showIntrinsicHelp(const QString& name) override;
    void showIntrinsicTooltipAtCursor(QsciScintilla* editor) override;

    QHelpEngine* helpEngine() const { return m_engine; }
    HelpViewer* viewer() const { return m_viewer; }
    QWidget* findDrawer() const { return m_findWidget; }

    Core::Id pageId() const override { return Core::Id("Help"); }
    QVector<int> pageActionIds() const override {
        return {ActionHelpHome, ActionHelpBack, ActionHelpForward};
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

  public slots:
    void doFind() override;
    void doFindNext() override;
    bool genericCopy() override;
    bool genericPrint() override;
    bool handleCtrlF1() override;
    bool handleF1() override;
    void hideHelpPreview();
    void showIntrinsicTooltip(QUrl url, QPoint position);
    void loadUrl(QUrl url);

  private slots:
    void findPrevAction();
    void hideFindAction();
    void findHighlightMatches();
    void doSearch();
    void updateCopyAvailable(bool available);
    void updateBackwardAvailable(bool available);
    void updateForwardAvailable(bool available);
    void handleDocumentActivated(QHelpLink document, QString keyword);
    void handleDocumentsActivated(QList<QHelpLink> documents, QString keyword);

  private:
    void critical(const QString& text);

    QString m_engineHome;
    QHelpEngine* m_engine = nullptr;
    // The full-text index is being built: a search asked for meanwhile waits
    // for it, or it would search an index of no documents.
    bool m_indexing = false;
    bool m_searchPending = false;
    HelpViewer* m_viewer = nullptr;
    bool m_copyAvailable = false;
    QWidget* m_findWidget = nullptr;
    QPushButton* m_findClose = nullptr;
    QLineEdit* m_findText = nullptr;
    QPushButton* m_findPrevious = nullptr;
    QPushButton* m_findNext = nullptr;
};
