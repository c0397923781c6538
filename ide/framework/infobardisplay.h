// The view of an info bar: one coloured panel per notice, inserted into a
// layout above a window's content and rebuilt whenever the bar changes.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>

class QBoxLayout;
class QWidget;

namespace Core {

class InfoBar;

class InfoBarDisplay : public QObject {
    Q_OBJECT

  public:
    explicit InfoBarDisplay(QObject* parent = nullptr);
    InfoBarDisplay(const QColor& textColor, const QColor& backgroundColor,
                   QObject* parent = nullptr);

    void setTarget(QBoxLayout* layout, int index);
    void setInfoBar(InfoBar* infoBar);
    void setTextColor(const QColor& color) { m_textColor = color; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    void update();

    const QList<QWidget*>& infoWidgets() const { return m_infoWidgets; }

  private:
    void infoBarDestroyed();
    void widgetDestroyed();

    QList<QWidget*> m_infoWidgets;
    QPointer<InfoBar> m_infoBar;
    QBoxLayout* m_boxLayout = nullptr;
    int m_boxIndex = 0;
    bool m_isShowingDetailsWidget = false;
    QColor m_textColor;
    QColor m_backgroundColor;
};

} // namespace Core
