#include "graphicspage/htmleditorwidget.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "preferences/preferencesdata.h"

HtmlEditorWidget::HtmlEditorWidget(QWidget* parent) : QWidget(parent) {
    m_editor = new QsciScintilla;
    m_editor->setFixedHeight(300);
    m_editor->setMarginWidth(0, 0);
    m_editor->SendScintilla(QsciScintilla::SCI_SETHSCROLLBAR, 0UL);
    m_editor->setWrapMode(QsciScintilla::WrapCharacter);
    auto* lexer = new QsciLexerHTML(m_editor);
    lexer->setFont(PreferencesData::defaultEditorFont(10), -1);
    m_editor->setLexer(lexer);

    m_apply = new QPushButton(tr("&Apply"));
    m_apply->setEnabled(false);
    connect(m_apply, &QPushButton::clicked, this, &HtmlEditorWidget::editingFinished);
    connect(m_apply, &QPushButton::clicked, this, &HtmlEditorWidget::disableApply);
    connect(m_editor, &QsciScintilla::textChanged, this, &HtmlEditorWidget::enableApply);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_editor, 2, Qt::AlignTop);
    layout->addWidget(m_apply, 1, Qt::AlignBottom);
}

QString HtmlEditorWidget::text() const {
    return m_editor->text();
}

void HtmlEditorWidget::setText(const QString& text) {
    m_editor->setText(text);
    disableApply();
}

void HtmlEditorWidget::enableApply() {
    m_apply->setEnabled(true);
}

void HtmlEditorWidget::disableApply() {
    m_apply->setEnabled(false);
}
