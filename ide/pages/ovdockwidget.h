// The dock widget of the pages: it remembers whether the user wants it shown
// (the page saves that with its layout) and can be given a preferred size.
#pragma once

#include <QtWidgets/QDockWidget>

class OVDockWidget : public QDockWidget {
    Q_OBJECT

  public:
    explicit OVDockWidget(const QString& title, QWidget* parent = nullptr,
                          Qt::WindowFlags flags = Qt::WindowFlags());
    OVDockWidget(QWidget* parent, Qt::WindowFlags flags);

    // Counts only when both dimensions are 0 or more.
    void setPreferredSize(QSize size) { m_preferredSize = size; }
    QSize preferredSize() const { return m_preferredSize; }
    QSize sizeHint() const override;

    bool wantVisible() const { return m_wantVisible; }
    void setWantVisible(bool wanted) { m_wantVisible = wanted; }

  signals:
    void toggleView(bool visible);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void connectToggleAction();

    bool m_wantVisible = false;
    QSize m_preferredSize{-1, -1};
};
