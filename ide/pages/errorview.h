// The read-only list of a page's errors and messages, one entry per engine
// record, each shown as its rich text: "file" links open a source file at a
// line, Ctrl+C copies the selected entries as text, Ctrl+= / Ctrl+- / Ctrl+0
// zoom, and Escape asks the page to hide the view's dock. The entries live
// in an ErrorListModel; an entry is laid out only when it is drawn, so that
// a flush of thousands of records stays quick.
#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QTreeView>

class ErrorEntryDelegate;
class ErrorListModel;
class QTextDocument;

class ErrorView : public QTreeView {
    Q_OBJECT

  public:
    explicit ErrorView(QWidget* parent = nullptr);

    // The whole document of an entry around `body`: the style sheet, the
    // system font for text and the editor font for code.
    static QString documentHtml(const QString& body);

    void clearErrors();
    // One entry.
    void appendErrorHtml(const QString& html);
    // The entries of one flush, in one insertion.
    void appendErrorEntries(const QStringList& entries);

    ErrorListModel* errorModel() const { return m_model; }
    // Every entry's text, each ending with a line break.
    QString toPlainText() const;
    // The entry as the view lays it out now.
    QTextDocument* entryDocument(int row) const;
    // Where the text position of an entry's document shows in the viewport.
    QRect cursorRect(int row, int position) const;

    // The selected entries' texts, in list order, onto the clipboard;
    // nothing without a selection.
    void copy();
    void zoomIn(int range = 1);
    void zoomOut(int range = 1);
    void resetZoom();

    QSize sizeHint() const override;

  signals:
    void escapePressed();
    void openFile(QString file, int line);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The link under a viewport position, empty where there is none.
    QString anchorAt(const QPoint& position) const;
    void handleAnchor(const QUrl& url);
    // The rows measured again, after a change of the width or the font.
    void relayout();

    ErrorListModel* m_model;
    ErrorEntryDelegate* m_delegate;
    double m_basePointSize;
    QString m_pressedAnchor;
};
