// Small widgets: a label that always takes the size of its longest text and
// reports clicks, a header helper that stretches one column until the user
// resizes it, item views whose Return key activates the current item, and a
// plain widget that looks like the platform's tool tip.
#pragma once

#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>

#include <QtGui/QKeyEvent>

class QHeaderView;

namespace Utils {

class FixedSizeClickLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString maxText READ maxText WRITE setMaxText)

  public:
    explicit FixedSizeClickLabel(QWidget* parent = nullptr);

    void setText(const QString& text, const QString& maxText);
    using QLabel::setText;
    QString maxText() const { return m_maxText; }
    void setMaxText(const QString& maxText) { m_maxText = maxText; }
    QSize sizeHint() const override;

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString m_maxText;
    bool m_pressed = false;
};

class HeaderViewStretcher : public QObject {
    Q_OBJECT

  public:
    HeaderViewStretcher(QHeaderView* headerView, int columnToStretch);
    void applyHiddenLayout();

  protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

  private:
    int m_columnToStretch;
};

// Return or Enter without modifiers activates the current item unless the
// view is editing.
template <class Base> class View : public Base {
  public:
    explicit View(QWidget* parent = nullptr) : Base(parent) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier && this->currentIndex().isValid() &&
            this->state() != QAbstractItemView::EditingState) {
            emit this->activated(this->currentIndex());
            return;
        }
        Base::keyPressEvent(event);
    }
};

class TreeView : public View<QTreeView> {
    Q_OBJECT
  public:
    using View::View;
};

class TreeWidget : public View<QTreeWidget> {
    Q_OBJECT
  public:
    using View::View;
};

class ListView : public View<QListView> {
    Q_OBJECT
  public:
    using View::View;
};

class ListWidget : public View<QListWidget> {
    Q_OBJECT
  public:
    using View::View;
};

class FakeToolTip : public QWidget {
    Q_OBJECT

  public:
    explicit FakeToolTip(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace Utils
