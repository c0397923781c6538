// The read-only HTML list of a page's errors and messages: "file" links open
// a source file at a line, Ctrl+C copies, Ctrl+= / Ctrl+- / Ctrl+0 zoom, and
// Escape asks the page to hide the view's dock.
#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QTextBrowser>

class ErrorView : public QTextBrowser {
    Q_OBJECT

  public:
    explicit ErrorView(QWidget* parent = nullptr);

    // The whole document of the view around `body`: the style sheet, the
    // system font for text and the editor font for code.
    static QString documentHtml(const QString& body);

    void clearErrors();
    void appendErrorHtml(const QString& html);
    void resetZoom();

    QSize sizeHint() const override;

  signals:
    void escapePressed();
    void openFile(QString file, int line);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void handleAnchor(const QUrl& url);

    double m_basePointSize;
};
