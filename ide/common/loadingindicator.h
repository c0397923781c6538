// A mix-in that gives a dialog a busy overlay: a small frame with a text and
// a busy progress bar, centred over the host. The overlay appears only when
// the busy state lasts beyond the delay, so quick work does not flicker;
// while it is shown the host is disabled and the wait cursor is set.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class LoadingIndicatorEventHandler;

class LoadingIndicator {
  public:
    LoadingIndicator(QWidget* host, const QString& text, int delay);
    virtual ~LoadingIndicator();
    LoadingIndicator(const LoadingIndicator&) = delete;
    LoadingIndicator& operator=(const LoadingIndicator&) = delete;

    void setText(const QString& text);
    void setMaximum(int maximum);
    void setValue(int value);
    bool isLoading() const { return loading; }
    // A non-empty text replaces the label's text even when the state stays.
    void setLoading(bool on, const QString& text = QString());
    void centerOverlay();

    // The overlay frame, for callers that inspect what is shown.
    QFrame* overlayFrame() const { return overlay; }

  private:
    void showOverlay();

    // Guarded: in a class that lists this base first, the host part is
    // destroyed before this destructor runs.
    QPointer<QWidget> host;
    int delay;
    bool loading = false;
    QFrame* overlay;
    QLabel* label;
    QProgressBar* progressBar;
    QTimer delayTimer;
    LoadingIndicatorEventHandler* eventHandler;
};
