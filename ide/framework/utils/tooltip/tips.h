// The label windows of the tooltip service: rich text (content kind 1), a
// colour swatch (0) or any widget (42).
#pragma once

#include <QtCore/QVariant>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

class QVBoxLayout;

namespace Utils::Internal {

// The geometry of the screen a tip at pos (for widget w) shows on.
QRect screenGeometry(const QPoint& pos, QWidget* w);

enum TipContentKind { ColorContent = 0, TextContent = 1, WidgetContent = 42 };

class QTipLabel : public QLabel {
    Q_OBJECT

  public:
    explicit QTipLabel(QWidget* parent);

    virtual void setContent(const QVariant& content) = 0;
    // Whether the user can work inside the tip: it survives clicks in it.
    virtual bool isInteractive() const = 0;
    virtual int showTime() const = 0;
    virtual void configure(const QPoint& pos, QWidget* w) = 0;
    virtual bool canHandleContentReplacement(int typeId) const = 0;
    virtual bool equals(int typeId, const QVariant& other, const QString& helpId) const = 0;
    virtual void setHelpId(const QString& id);
    virtual QString helpId() const;

  private:
    QString m_helpId;
};

class TextTip : public QTipLabel {
  public:
    explicit TextTip(QWidget* parent);

    void setContent(const QVariant& content) override;
    bool isInteractive() const override;
    void configure(const QPoint& pos, QWidget* w) override;
    bool canHandleContentReplacement(int typeId) const override;
    int showTime() const override;
    bool equals(int typeId, const QVariant& other, const QString& otherHelpId) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString m_text;
};

class ColorTip : public QTipLabel {
  public:
    explicit ColorTip(QWidget* parent);

    void setContent(const QVariant& content) override;
    void configure(const QPoint& pos, QWidget* w) override;
    bool canHandleContentReplacement(int typeId) const override;
    int showTime() const override { return 4000; }
    bool isInteractive() const override { return false; }
    bool equals(int typeId, const QVariant& other, const QString& otherHelpId) const override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_color;
    QPixmap m_tilePixmap;
};

class WidgetTip : public QTipLabel {
    Q_OBJECT

  public:
    explicit WidgetTip(QWidget* parent = nullptr);
    // Moves the held widget out of the tip into a frameless tool window of
    // its own under the parent, where the tip stood.
    void pinToolTip(QWidget* w, QWidget* parent);

    void setContent(const QVariant& content) override;
    void configure(const QPoint& pos, QWidget* w) override;
    bool canHandleContentReplacement(int typeId) const override;
    int showTime() const override { return 30000; }
    bool isInteractive() const override { return true; }
    bool equals(int typeId, const QVariant& other, const QString& otherHelpId) const override;

  private:
    QWidget* m_widget = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace Utils::Internal
