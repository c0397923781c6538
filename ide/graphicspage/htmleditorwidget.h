// The content editor of a text box: HTML in an editor with its lexer, and
// "&Apply", which is enabled by any change of the text and sends
// editingFinished when pressed.
#pragma once

#include <QtWidgets/QWidget>

class QPushButton;
class QsciScintilla;

class HtmlEditorWidget : public QWidget {
    Q_OBJECT

  public:
    explicit HtmlEditorWidget(QWidget* parent = nullptr);

    QString text() const;
    // Loading a value leaves "&Apply" disabled.
    void setText(const QString& text);
    QsciScintilla* editor() const { return m_editor; }
    QPushButton* applyButton() const { return m_apply; }

  signals:
    void editingFinished();

  private slots:
    void enableApply();
    void disableApply();

  private:
    QsciScintilla* m_editor = nullptr;
    QPushButton* m_apply = nullptr;
};
