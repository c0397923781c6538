// The dialog in which the user picks a text encoding for one open source
// document, to reload its file's bytes in it or to save its text in it.
// For a file that did not decode, only the encodings that reproduce a
// sample of its bytes are listed.
#pragma once

#include <QtWidgets/QDialog>

#include "framework/utils/widgets.h"

class QAbstractButton;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTextCodec;
class SourceDocument;

namespace TextEditor {
namespace Internal {

// The encoding name of a list entry "[MIB] name / alias...".
QString codecNameFromListEntry(const QString& text);

class CodecListWidget : public Utils::ListWidget {
  public:
    using Utils::ListWidget::ListWidget;
    QSize sizeHint() const override;
};

class CodecSelector : public QDialog {
    Q_OBJECT

  public:
    enum Result { Cancel = 0, Reload = 1, Save = 2 };

    CodecSelector(QWidget* parent, SourceDocument* document);
    ~CodecSelector() override;

    QTextCodec* selectedCodec() const;
    CodecListWidget* list() const { return m_list; }
    QLabel* label() const { return m_label; }
    QPushButton* reloadButton() const { return m_reloadButton; }
    QPushButton* saveButton() const { return m_saveButton; }

  private:
    void updateButtons();
    void buttonClicked(QAbstractButton* button);

    bool m_hasDecodingError = false;
    bool m_isModified = false;
    QLabel* m_label = nullptr;
    CodecListWidget* m_list = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QPushButton* m_reloadButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};

} // namespace Internal
} // namespace TextEditor
