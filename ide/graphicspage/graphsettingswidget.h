// A tree of the "Graph Settings" dock: one row per setting of the graph,
// shape, text box or canvas shown. It tells when the pointer enters or
// leaves it, so the page can tell whether the user is at the settings.
#pragma once

#include <QtWidgets/QTreeWidget>

class GraphSettingsWidget : public QTreeWidget {
    Q_OBJECT

  public:
    using QTreeWidget::QTreeWidget;

  signals:
    void settingsEntered(bool entered);

  protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
