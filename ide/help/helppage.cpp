#include "help/helppage.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtHelp/QHelpContentWidget>
#include <QtHelp/QHelpEngine>
#include <QtHelp/QHelpIndexWidget>
#include <QtHelp/QHelpSearchEngine>
#include <QtHelp/QHelpSearchQueryWidget>
#include <QtHelp/QHelpSearchResultWidget>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWebKitWidgets/QWebPage>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "editorbase/abstractqsciscintilla.h"
#include "engine/bridgeutils.h"
#include "help/helpviewer.h"
#include "help/ovtooltip.h"
#include "pages/editorpageaccess.h"
#include "pages/opmainwindow.h"

namespace {

// The namespace of the help files that the build writes (scripts/help).
const char helpNamespace[] = "com.tavmor.orvik.26";
const char currentVersion[] = "5614";

QString productTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(26).arg(1);
}

} // namespace

QString HelpPage::helpFolder(const QString& engineHome, const QString& variable) {
    QString folder = QDir::cleanPath(variable.isEmpty() ? engineHome : variable);
    if (QFileInfo(folder).fileName() != QLatin1String("help")) folder += QStringLiteral("/help");
    return folder;
}

void HelpPage::prepareHelpFolder(const QString& folder, const QString& shippedFolder) {
    QDir().mkpath(folder);
    const QString versionPath = folder + QStringLiteral("/orvik.ver");
    bool current = false;
    QFile version(versionPath);
    if (version.open(QIODevice::ReadOnly | QIODevice::Text)) {
        bool ok = false;
        current = QString::fromLatin1(version.readAll()).trimmed().toInt(&ok, 10) == 5614 && ok;
        version.close();
    }
    // Each file arrives through a temporary name renamed into place, and the
    // version file is written only once every copy succeeded: a copy that
    // failed or was cut off is made again at the next start.
    bool allCopied = true;
    const QFileInfoList shipped =
        QDir(shippedFolder)
            .entryInfoList({QStringLiteral("*.q[hc][hc]")}, QDir::Files | QDir::Readable);
    for (const QFileInfo& file : shipped) {
        const QString target = folder + QLatin1Char('/') + file.fileName();
        if (current && QFileInfo::exists(target)) continue;
        const QString temporary = target + QStringLiteral(".part");
        QFile::remove(temporary);
        const bool copied = QFile::copy(file.absoluteFilePath(), temporary) &&
                            ::rename(QFile::encodeName(temporary).constData(),
                                     QFile::encodeName(target).constData()) == 0;
        if (!copied) {
            QFile::remove(temporary);
            allCopied = false;
        }
    }
    if (current || !allCopied) return;
    QSaveFile written(versionPath);
    if (written.open(QIODevice::WriteOnly | QIODevice::Text)) {
        written.write(currentVersion);
        written.commit();
    }
}

HelpPage::HelpPage(QMainWindow* parent) : OrvikPage(parent) {
    setPageName(tr("Help Window"));
    m_engineHome = QDir::cleanPath(engineHomeDirectory());

    // The help engine writes into its collection and keeps its search index
    // beside it, so the collection is used from a copy in the user's cache
    // folder, never from the program's folder (which may be read-only and is
    // shared by every user); ORVIK26_HELP names another folder.
    QString base = qEnvironmentVariable("ORVIK26_HELP");
    if (base.isEmpty()) {
        const QString cache =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        base = cache.isEmpty() ? m_engineHome : cache + QStringLiteral("/orvik26");
    }
    const QString folder = helpFolder(m_engineHome, base);
    const QString shippedFolder = m_engineHome + QStringLiteral("/help");
    if (QFileInfo(folder).absoluteFilePath() != QFileInfo(shippedFolder).absoluteFilePath())
        prepareHelpFolder(folder, shippedFolder);

    const QString collectionFile = folder + QStringLiteral("/orvik.qhc");
    const QFileInfo collectionInfo(collectionFile);
    QString collectionPath;
    if (!collectionInfo.exists() || !collectionInfo.isWritable()) {
        critical(QStringLiteral("Could not load help files from location: ") + collectionFile +
                 QStringLiteral("\n\nThe file does not exist or is not writable."));
    } else {
        collectionPath = nativeFilePath(QDir::cleanPath(collectionInfo.absoluteFilePath()));
    }

    m_engine = new QHelpEngine(collectionPath);
    bool setUp = false;
    if (!collectionPath.isEmpty()) {
        setUp = m_engine->setupData();
        if (!setUp) critical(QStringLiteral("Failed to setup help engine: ") + m_engine->error());
    }

    m_viewer = new HelpViewer(m_engine);
    m_viewer->setObjectName(QStringLiteral("docView"));
    m_viewer->installEventFilter(this);
    m_viewer->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(m_viewer, &QWebView::linkClicked, this, &HelpPage::loadUrl);
    connect(m_viewer, &HelpViewer::backwardAvailable, this, &HelpPage::updateBackwardAvailable);
    connect(m_viewer, &HelpViewer::forwardAvailable, this, &HelpPage::updateForwardAvailable);
    connect(m_viewer, &HelpViewer::copyAvailable, this, &HelpPage::updateCopyAvailable);

    if (setUp) {
        m_engine->setCustomValue(QStringLiteral("HomePage"),
                                 QStringLiteral("qthelp://") + QLatin1String(helpNamespace) +
                                     QStringLiteral("/doc/welcome.html"));
        m_viewer->home();
    }
    OVToolTip::setHelpEngine(m_engine);

    QHelpContentWidget* contents = m_engine->contentWidget();
    QHelpIndexWidget* index = m_engine->indexWidget();
    QHelpSearchEngine* search = m_engine->searchEngine();
    QHelpSearchQueryWidget* query = search->queryWidget();
    QHelpSearchResultWidget* found = search->resultWidget();
    connect(search, &QHelpSearchEngine::indexingFinished, this, [this, search] {
        m_indexing = false;
        if (!m_searchPending) return;
        m_searchPending = false;
        search->search(search->queryWidget()->searchInput());
    });
    if (setUp) {
        m_indexing = true;
        search->reindexDocumentation();
    }
    connect(query, &QHelpSearchQueryWidget::search, this, &HelpPage::doSearch);
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpPage::loadUrl);
    connect(found, &QHelpSearchResultWidget::requestShowLink, this, &HelpPage::loadUrl);
    connect(index, &QHelpIndexWidget::documentActivated, this, &HelpPage::handleDocumentActivated);
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            &HelpPage::handleDocumentsActivated);

    auto* navBar = new QTabWidget;
    navBar->setObjectName(QStringLiteral("navBar"));
    navBar->setTabShape(QTabWidget::Rounded);
    navBar->addTab(contents, tr("&Overview"));
    auto* searchTab = new QWidget;
    auto* searchColumn = new QVBoxLayout(searchTab);
    searchColumn->addWidget(query);
    searchColumn->addWidget(found);
    navBar->addTab(searchTab, tr("&Search"));
    navBar->addTab(index, tr("&Index"));

    m_findWidget = new QWidget;
    m_findWidget->setObjectName(QStringLiteral("helpFindWidget"));
    m_findWidget->setMaximumHeight(30);
    m_findWidget->hide();
    auto* findRow = new QGridLayout(m_findWidget);
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->setAlignment(Qt::AlignLeft);
    m_findClose = new QPushButton(IconFactory::icon(58), QString());
    m_findClose->setToolTip(tr("Hide search drawer"));
    m_findClose->setMaximumWidth(30);
    m_findText = new QLineEdit;
    m_findText->setFixedWidth(200);
    m_findText->installEventFilter(this);
    m_findPrevious = new QPushButton(IconFactory::icon(59), QString());
    m_findPrevious->setFixedWidth(25);
    m_findPrevious->setToolTip(tr("Find previous instance"));
    m_findNext = new QPushButton(IconFactory::icon(60), QString());
    m_findNext->setFixedWidth(25);
    m_findNext->setToolTip(tr("Find next instance (F3)"));
    m_findNext->setDefault(true);
    findRow->addWidget(m_findClose, 0, 0);
    findRow->addItem(new QSpacerItem(20, 1), 0, 1);
    findRow->addWidget(new QLabel(tr("Find:")), 0, 2, Qt::AlignRight);
    findRow->addWidget(m_findText, 0, 3, 1, 3);
    findRow->addWidget(m_findPrevious, 0, 6);
    findRow->addWidget(m_findNext, 0, 7);
    connect(m_findClose, &QPushButton::clicked, this, &HelpPage::hideFindAction);
    connect(m_findPrevious, &QPushButton::clicked, this, &HelpPage::findPrevAction);
    connect(m_findNext, &QPushButton::clicked, this, &HelpPage::doFindNext);

    auto* right = new QWidget;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(m_viewer, 2);
    rightColumn->addWidget(m_findWidget, 0);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(navBar);
    splitter->addWidget(right);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    splitter->setStretchFactor(1, 1);
    innerWindow()->setCentralWidget(splitter);
}

// The engine belongs to the page alone. What shows its models and reads its
// files goes first, while the page is whole for the engine's last signals.
HelpPage::~HelpPage() {
    if (innerWindow()) delete innerWindow()->takeCentralWidget();
    delete m_engine;
}

void HelpPage::critical(const QString& text) {
    QMessageBox::critical(innerWindow(), productTitle(), text, QMessageBox::Ok);
}

QUrl HelpPage::urlForIdentifier(const QString& identifier) const {
    const QList<QHelpLink> documents =
        m_engine->documentsForIdentifier(identifier.trimmed().toLower());
    return documents.isEmpty() ? QUrl() : documents.last().url;
}

void HelpPage::showIntrinsicHelp(const QString& name) {
    if (name.isEmpty()) return;
    const QUrl url = urlForIdentifier(name.toLower());
    if (url.isEmpty()) {
        QMessageBox::warning(nullptr, productTitle(), tr("The selected intrinsic was not found."),
                             QMessageBox::Ok);
        return;
    }
    loadUrl(url);
    // A page outside a main window has no mode to switch to.
    if (mainWindow()) activatePageMode();
}

void HelpPage::showIntrinsicTooltipAtCursor(QsciScintilla* editor) {
    if (!editor) return;
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    auto* smart = qobject_cast<AbstractQsciScintilla*>(editor);
    const QString word =
        smart ? smart->identifierAtCursor(false) : editor->wordAtLineIndex(line, index);
    if (word.isEmpty() || line < 0 || line >= editor->lines()) return;
    const long position = editor->positionFromLineIndex(line, index);
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (position < 0 || position > length) return;
    const long nextLine =
        line + 1 < editor->lines() ? editor->positionFromLineIndex(line + 1, 0) : position;
    const int x =
        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
    int y = int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, nextLine));
    // The last line has no next line: one line's height below it.
    if (nextLine == position)
        y += int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line));
    showIntrinsicTooltip(urlForIdentifier(word), editor->viewport()->mapToGlobal(QPoint(x, y)));
}

void HelpPage::showIntrinsicTooltip(QUrl url, QPoint position) {
    if (!url.path().isEmpty())
        OVToolTip::showTip(url, position);
    else
        QToolTip::showText(QPoint(), QString());
}

void HelpPage::hideHelpPreview() {
    OVToolTip::hideTip();
}

void HelpPage::loadUrl(QUrl url) {
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        QDesktopServices::openUrl(url);
        return;
    }
    QHelpContentWidget* contents = m_engine->contentWidget();
    const QModelIndex entry = contents->indexOf(url);
    if (entry.isValid()) contents->setCurrentIndex(entry);
    m_viewer->setSource(url);
}

void HelpPage::doFind() {
    m_findWidget->show();
    if (!m_viewer->selectedText().isEmpty()) m_findText->setText(m_viewer->selectedText());
    m_findText->setFocus();
    m_findText->selectAll();
}

void HelpPage::doFindNext() {
    m_viewer->findText(m_findText->text(), QWebPage::FindWrapsAroundDocument);
}

void HelpPage::findPrevAction() {
    m_viewer->findText(m_findText->text(),
                       QWebPage::FindWrapsAroundDocument | QWebPage::FindBackward);
}

void HelpPage::findHighlightMatches() {
    m_viewer->findText(m_findText->text(), QWebPage::HighlightAllOccurrences);
}

void HelpPage::hideFindAction() {
    m_findWidget->hide();
}

void HelpPage::doSearch() {
    QHelpSearchEngine* search = m_engine->searchEngine();
    if (m_indexing) {
        m_searchPending = true;
        return;
    }
    search->search(search->queryWidget()->searchInput());
}

void HelpPage::updateCopyAvailable(bool available) {
    m_copyAvailable = available;
}
void HelpPage::updateBackwardAvailable(bool available) {
    setActionEnabled(ActionHelpBack, available);
}
void HelpPage::updateForwardAvailable(bool available) {
    setActionEnabled(ActionHelpForward, available);
}

void HelpPage::handleDocumentActivated(QHelpLink document, QString) {
    loadUrl(document.url);
}

void HelpPage::handleDocumentsActivated(QList<QHelpLink> documents, QString) {
    if (!documents.isEmpty()) loadUrl(documents.last().url);
}

bool HelpPage::handleF1() {
    if (OrvikPage::handleF1()) return true;
    const QString selected = m_viewer->selectedText();
    if (m_copyAvailable && !selected.isEmpty()) showIntrinsicHelp(selected);
    return true;
}

bool HelpPage::handleCtrlF1() {
    if (OrvikPage::handleCtrlF1()) return true;
    const QString selected = m_viewer->selectedText();
    if (!m_copyAvailable || selected.isEmpty()) return true;
    if (auto* editor = dynamic_cast<EditorPageAccess*>(registeredObjectNamed("EditorWindow")))
        editor->selectFunctionInBrowser(selected);
    return true;
}

bool HelpPage::genericCopy() {
    if (!OrvikPage::genericCopy()) m_viewer->triggerPageAction(QWebPage::Copy);
    return true;
}

bool HelpPage::genericPrint() {
    if (OrvikPage::genericPrint()) return true;
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(tr("Print Help Resource"));
    if (dialog.exec() == QDialog::Accepted) m_viewer->print(&printer);
    return true;
}

bool HelpPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != m_viewer && watched != m_findText))
        return OrvikPage::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        hideFindAction();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (watched == m_findText) {
            if (key->modifiers() & Qt::ShiftModifier)
                findPrevAction();
            else
                doFindNext();
        }
        return true;
    }
    return OrvikPage::eventFilter(watched, event);
}
