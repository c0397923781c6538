// The text box of the graph canvas: a read-only rich-text box with border,
// fill and opacity, text colour, font and alignment, showing its text as
// HTML, plain text or typeset TeX. Its look on screen is a style sheet that
// each change rebuilds; printing and export draw it with renderCustom.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>
#include <QtWidgets/QTextEdit>

#include "canvasbase/graphsettingsfield.h"

class QSvgRenderer;

class OVGraphTextItem : public QTextEdit {
    Q_OBJECT

  public:
    static const QStringList CSS_BORDER_STYLES;

    explicit OVGraphTextItem(QWidget* parent = nullptr);
    ~OVGraphTextItem() override;

    // The stored source text.
    virtual QString toHtml() const { return source; }
    virtual void setHtml(const QString& text);
    // For TeX text its typeset size plus the margins; else the widget's size.
    virtual QSize size() const;
    QSize sizeHint() const override;
    // The size of a box made for its text: the text's size with the padding
    // and a border of `lineWidth` pixels around it (a negative width, the
    // default, takes off as much).
    QSizeF boxSizeForText(double lineWidth) const;

    void setInterpreter(int interpreter);
    int interpreter() const { return interp; }
    void setOpacity(int percent);
    int opacity() const { return opacityPercent; }
    void setBGColor(const QColor& c);
    QColor bgColor() const { return fill; }
    void setBorderColor(const QColor& c);
    QColor borderColor() const { return border; }
    void setColor(const QColor& c);
    QColor color() const { return textColour; }
    void setBorderWidth(int w);
    int borderWidth() const { return borderPixels; }
    void setBorderStyle(int style);
    int borderStyle() const { return borderIndex; }
    void setTextFont(const QString& description);
    void setAlignmentKey(int key);
    int alignmentKey() const { return alignKey; }
    void setOriginHorizontalPosition(int p);
    int originHorizontalPosition() const { return originH; }
    void setOriginVerticalPosition(int p);
    int originVerticalPosition() const { return originV; }
    void setMargin(int m) { marginPixels = m; }
    int margin() const { return marginPixels; }
    QSizeF latexSize() const { return texSize; }
    // Shows the text cursor (width 1) or hides it, and moves it to the start.
    void setCursorVisible(bool on);

    void renderCustom(QPainter* painter, const QPointF& position);
    void applySetting(GraphSettings::GraphSettingsField setting, const QVariant& value);
    void readJson(const QJsonObject& o);
    void writeJson(QJsonObject& o) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildStyleSheet();

    QString source;
    int opacityPercent = 0;
    int borderIndex = 0;
    int borderPixels = 0;
    QColor border = Qt::black;
    QColor fill = QColor(255, 255, 255, 0);
    QColor textColour = Qt::black;
    int alignKey = 0;
    int marginPixels = 5;
    int interp = 0;
    int originH = 0;
    int originV = 0;
    QSvgRenderer* svg = nullptr;
    QSizeF texSize{-1, -1};
};
