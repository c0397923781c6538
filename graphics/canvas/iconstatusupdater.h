// Shows a status icon and tool tip on a button, and the loading icon while
// the updater is attached and no final status has been set.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

class QWidget;

class IconStatusUpdater {
  public:
    // The values are icon ids of the icon table.
    enum IconStatus { None = 0, Warning = 87, Error = 88, Loading = 112 };

    explicit IconStatusUpdater(QWidget* widget);
    ~IconStatusUpdater();

    IconStatusUpdater(const IconStatusUpdater&) = delete;
    IconStatusUpdater& operator=(const IconStatusUpdater&) = delete;

    // Detaches the widget held so far (taking the loading icon off it) and
    // attaches the given one (null: none), which shows loading until the
    // owner sets a final status.
    void setWidget(QWidget* widget);
    // Records the status; a button widget shows its icon and the tool tip.
    void setStatus(IconStatus status, const QString& toolTip);
    IconStatus status() const { return status_; }

  private:
    IconStatus status_ = None;
    // Not owned; a guarded pointer, since the widget may be destroyed before
    // the updater.
    QPointer<QWidget> widget_;
};
