// The dock of a page that hosts the one program input and output console:
// whenever it becomes visible it asks for the console.
#pragma once

#include "pages/ovdockwidget.h"

class OVPGMDockWidget : public OVDockWidget {
    Q_OBJECT

  public:
    explicit OVPGMDockWidget(const QString& title, QWidget* parent = nullptr,
                             Qt::WindowFlags flags = Qt::WindowFlags());

  signals:
    void requestPGM();

  private slots:
    void handleVisibilityChange(bool visible);
};
