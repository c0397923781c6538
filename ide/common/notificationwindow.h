// The IDE's transient notice: a small frameless, semi-transparent black window
// with white rich text and the application icon, near the bottom-right
// corner of the desktop, shown without taking the focus. It stays for five
// seconds, fades out over one second and deletes itself. Notices shown in a
// row stack upwards; the stack starts again at the bottom only when every
// notice of it has closed.
#pragma once

#include <QtWidgets/QLabel>

class QTimeLine;

class NotificationWindow : public QLabel {
    Q_OBJECT

  public:
    explicit NotificationWindow(QWidget* parent = nullptr);
    ~NotificationWindow() override;

    virtual void showNotification(const QString& text);
    // The text of the notice, as it was given.
    QString message() const { return shownText; }

    // The stack counters, for the tests that follow a stack of notices.
    static int openNotices();
    static int closedNotices();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private slots:
    void startTimeline();

  private:
    void countClosed();
    void release();

    QTimeLine* timeLine;
    double restOpacity;
    double hoverOpacity;
    bool counted = false;
    QString shownText;
};
