// The floating help preview: one tool window for the whole IDE that stays on
// top and shows a help document below the word being edited.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QUrl>
#include <QtWidgets/QMainWindow>

class HelpViewer;
class QHelpEngine;

class OVToolTip : public QMainWindow {
    Q_OBJECT

  public:
    // The one window, made on first use.
    static OVToolTip& instance();

    static void setHelpEngine(QHelpEngine* engine);
    static void showTip(const QUrl& url, const QPoint& position);
    static void hideTip();

    HelpViewer* viewer() const { return m_viewer; }

  protected:
    bool event(QEvent* event) override;

  private:
    OVToolTip();

    HelpViewer* m_viewer = nullptr;
};
