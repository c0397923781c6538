// The column of large action buttons below the mode tabs, one button per
// action, top first.
#pragma once

#include <QtWidgets/QWidget>

class QAction;
class QVBoxLayout;

namespace Core::Internal {

class FancyActionBar : public QWidget {
    Q_OBJECT

  public:
    explicit FancyActionBar(QWidget* parent = nullptr);

    void paintEvent(QPaintEvent* event) override;
    void insertAction(int index, QAction* action);
    void addSelectorAction(QAction* action);
    QLayout* actionsLayout() const;
    QSize minimumSizeHint() const override;

  private:
    QVBoxLayout* m_actionsLayout;
};

} // namespace Core::Internal
