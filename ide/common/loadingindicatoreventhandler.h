// The event filter that keeps a loading overlay centred when its host moves.
#pragma once

#include <QtCore/QObject>

class LoadingIndicator;

class LoadingIndicatorEventHandler : public QObject {
  public:
    explicit LoadingIndicatorEventHandler(LoadingIndicator* indicator) : indicator(indicator) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    LoadingIndicator* indicator;
};
