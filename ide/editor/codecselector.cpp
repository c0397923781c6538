/*
 * Fills a list with one text row per codec and ends the dialog with the Result code that matches
 * the clicked button. The constructor takes everything it needs from the document once; later the
 * buttons depend only on two stored flags and the selected row. Rows carry no codec pointer, so
 * selectedCodec() parses the name back out of the row's text: the entry format and
 * codecNameFromListEntry() must change together.
 */
#include "editor/codecselector.h"

#include <QtCore/QTextCodec>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "editor/sourcedocument.h"

namespace TextEditor {
namespace Internal {

// Undoes the entry format: "[4] ISO-8859-1 / latin1" is cut at the first " / ", then the text
// after "] " is kept, giving "ISO-8859-1".
QString codecNameFromListEntry(const QString& text) {
    QString name = text;
    const int slash = name.indexOf(QLatin1String(" / "));
    if (slash >= 0) name = name.left(slash);
    if (name.startsWith(QLatin1Char('['))) name = name.mid(name.indexOf(QLatin1Char(']')) + 2);
    return name;
}

QSize CodecListWidget::sizeHint() const {
    QSize hint = Utils::ListWidget::sizeHint();
    const int width = sizeHintForColumn(0) + verticalScrollBar()->sizeHint().width() + 4;
    hint.setWidth(std::max({hint.width(), width, 0}));
    return hint;
}

CodecSelector::CodecSelector(QWidget* parent, SourceDocument* document) : QDialog(parent) {
    m_hasDecodingError = document->hasDecodingError();
    m_isModified = document->isModified();
    const QByteArray sample = m_hasDecodingError ? document->decodingErrorSample() : QByteArray();

    setWindowTitle(tr("Text Encoding"));
    m_label = new QLabel(this);
    const QString fileName = document->filePath().toString().section(QLatin1Char('/'), -1);
    // Both texts go in with a single arg() call, so a file name that contains "%2" is not taken
    // for a place marker.
    m_label->setText(tr("Select encoding for \"%1\".%2")
                         .arg(fileName, m_hasDecodingError
                                            ? QStringLiteral("\n") +
                                                  tr("The following encodings are likely to fit:")
                                            : QString()));

    m_list = new CodecListWidget(this);
    m_list->setProperty("ActivationMode", false);

    QList<int> mibs = QTextCodec::availableMibs();
    std::sort(mibs.begin(), mibs.end());
    // Moves the negative MIBs behind the others and keeps both groups sorted: -2, -1, 3, 4 becomes
    // 3, 4, -2, -1.
    std::stable_partition(mibs.begin(), mibs.end(), [](int mib) { return mib >= 0; });

    QStringList entries;
    int current = -1;
    for (int mib : mibs) {
        QTextCodec* codec = QTextCodec::codecForMib(mib);
        if (!codec) continue;
        if (!sample.isEmpty()) {
            const QByteArray again = codec->fromUnicode(codec->toUnicode(sample));
            const int n = std::min(sample.size(), again.size());
            // The tails are compared, so a difference at the front, such as a byte order mark, is
            // tolerated. For a sample of 100 bytes, a result of 97 passes if its bytes equal the
            // last 97, while one of 95 is rejected for its length alone.
            if (sample.size() > again.size() + 4 || sample.right(n) != again.right(n)) continue;
        }
        QString entry = QStringLiteral("[%1] ").arg(mib);
        if (!codec->name().isNull()) entry += QString::fromLatin1(codec->name());
        for (const QByteArray& alias : codec->aliases())
            entry += QStringLiteral(" / ") + QString::fromLatin1(alias);
        // The row is counted in entries, as skipped codecs take none; if the document's own codec
        // was skipped, no row is preselected.
        if (codec == document->codec()) current = entries.size();
        entries << entry;
    }
    m_list->addItems(entries);
    if (current >= 0) m_list->setCurrentRow(current);
    // Connected after the preselection because updateButtons() uses buttons that are created only
    // below; the constructor calls it itself at the end.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CodecSelector::updateButtons);

    m_buttonBox = new QDialogButtonBox(this);
    m_reloadButton = new QPushButton(tr("Reload with Encoding"), this);
    m_saveButton = new QPushButton(tr("Save with Encoding"), this);
    m_buttonBox->addButton(m_reloadButton, QDialogButtonBox::DestructiveRole);
    m_buttonBox->addButton(m_saveButton, QDialogButtonBox::DestructiveRole);
    m_buttonBox->addButton(QDialogButtonBox::Cancel);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &CodecSelector::buttonClicked);
    // click() does nothing on a disabled button, so activating a row cannot get round
    // updateButtons().
    connect(m_list, &QListWidget::activated, m_reloadButton, &QAbstractButton::click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list);
    layout->addWidget(m_buttonBox);
    updateButtons();
}

CodecSelector::~CodecSelector() = default;

QTextCodec* CodecSelector::selectedCodec() const {
    QListWidgetItem* item = m_list->currentItem();
    // The current row can be deselected, so being current is not enough.
    if (!item || !item->isSelected()) return nullptr;
    return QTextCodec::codecForName(codecNameFromListEntry(item->text()).toLatin1());
}

// Reloading would drop unsaved edits, and saving text that was decoded with errors would overwrite
// the original bytes.
void CodecSelector::updateButtons() {
    const bool hasCodec = selectedCodec() != nullptr;
    m_reloadButton->setEnabled(!m_isModified && hasCodec);
    m_saveButton->setEnabled(!m_hasDecodingError && hasCodec);
}

void CodecSelector::buttonClicked(QAbstractButton* button) {
    if (button == m_saveButton)
        done(Save);
    else if (button == m_reloadButton)
        done(Reload);
    else
        done(Cancel);
}

} // namespace Internal
} // namespace TextEditor
