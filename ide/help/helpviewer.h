// The web view that shows help documents, in the Help page and in the help
// tool-tip window. It reads everything through its own help URL handler,
// zooms by keys and wheel, goes back and forward by the extra mouse
// buttons, and runs the selected text as a command on F4.
#pragma once

#include <QtCore/QUrl>
#include <QtWebKitWidgets/QWebView>

class QHelpEngine;

class HelpViewer : public QWebView {
    Q_OBJECT

  public:
    HelpViewer(QHelpEngine* engine, QWidget* parent = nullptr);

    void setSource(const QUrl& url);
    void zoomIn(int steps = 1);
    void zoomOut(int steps = 1);
    void resetZoom();
    // The page zoom for a screen of the given logical dots per inch.
    static double zoomFactorForDpi(double dpi);

  signals:
    void copyAvailable(bool enabled);
    void forwardAvailable(bool enabled);
    void backwardAvailable(bool enabled);
    void highlighted(QString link);
    void sourceChanged(QUrl url);
    void networkReplyFinished();

  public slots:
    void home();
    void backward();

  private slots:
    void actionChanged();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The text-size multiplier the zoom keys move, apart from the page's
    // zoom for the screen's resolution.
    double textZoom() const;
    void setTextZoom(double multiplier);

    QHelpEngine* m_engine;
};
