/*
 * Keeps the separator and quote boxes in step with the model's dialect, in both directions. A box
 * change runs updateCSVSettings, which hands the chosen pair to the model's setDialect; the
 * model's dialectChanged signal runs dialectFound, which moves the boxes with their signals
 * blocked so that nothing is sent back. Both paths translate between item ids and characters
 * through the static tables and store the result with currentDialect. customOptions must have
 * created the boxes before either path runs.
 */
#include "import/csvfileimportdialog.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>

QMap<int, QChar> CSVFileImportDialog::separatorCharacters;
QMap<int, QChar> CSVFileImportDialog::quoteCharacters;

namespace {

// Key of the one table entry that changes at run time; it must equal the position of "Other" in
// customOptions, where the ids are loop indexes.
constexpr int otherSeparator = 4;

// The smallest id whose character is c, or fallback.
int idOf(const QMap<int, QChar>& table, QChar c, int fallback) {
    // QMap iterates by ascending key, so a comma typed as the custom separator is found as id 0,
    // not 4.
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it.value() == c) return it.key();
    return fallback;
}

void selectId(QComboBox* box, int id) {
    const int index = box->findData(id);
    if (index >= 0) box->setCurrentIndex(index);
}

} // namespace

CSVFileImportDialog::CSVFileImportDialog(const QString& filePath, QWidget* parent)
    : AbstractFileImportDialog(new CSVFileModel(filePath), parent) {
    if (separatorCharacters.isEmpty())
        separatorCharacters = {{0, QChar(',')},
                               {1, QChar(' ')},
                               {2, QChar(';')},
                               {3, QChar('\t')},
                               {otherSeparator, QChar(0)}};
    if (quoteCharacters.isEmpty()) quoteCharacters = {{0, QChar('"')}, {1, QChar('\'')}};
    connect(static_cast<CSVFileModel*>(model), &CSVFileModel::dialectChanged, this,
            &CSVFileImportDialog::dialectFound);
    setupUi();
}

QList<FormWidget> CSVFileImportDialog::customOptions() {
    separatorCombo = new QComboBox;
    separatorCombo->setObjectName(QStringLiteral("separatorCombo"));
    const char* const separators[] = {"Comma", "Whitespace", "Semi-colon", "Tab", "Other"};
    for (int id = 0; id < 5; ++id) separatorCombo->addItem(QLatin1String(separators[id]), id);
    quoteCombo = new QComboBox;
    quoteCombo->setObjectName(QStringLiteral("quoteCombo"));
    quoteCombo->addItem(QStringLiteral("Double quote (\")"), 0);
    quoteCombo->addItem(QStringLiteral("Single quote (')"), 1);
    // Connected after both boxes are filled: the first addItem moves the index from -1 to 0 and
    // emits currentIndexChanged, which would start updateCSVSettings during setup.
    connect(separatorCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CSVFileImportDialog::updateCSVSettings);
    connect(quoteCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CSVFileImportDialog::updateCSVSettings);
    return {{QStringLiteral("Separator"), separatorCombo}, {QStringLiteral("Quote"), quoteCombo}};
}

// Also overwrites the stored pair, which is what a cancelled delimiter prompt puts back into the
// boxes.
QPair<QChar, QChar> CSVFileImportDialog::currentDialect() {
    dialect = {separatorCharacters.value(separatorCombo->currentData().toInt(), QChar(0)),
               quoteCharacters.value(quoteCombo->currentData().toInt(), QChar(0))};
    return dialect;
}

void CSVFileImportDialog::updateCSVSettings() {
    auto* csv = qobject_cast<CSVFileModel*>(model);
    if (!csv) return;
    if (separatorCombo->currentData().toInt() == otherSeparator) {
        // The quote compared with is the one being applied: comparing with
        // the last applied quote lets a separator through that the loader
        // then refuses.
        const QChar quote = quoteCharacters.value(quoteCombo->currentData().toInt(), QChar(0));
        const QString title = QStringLiteral("ORVIK %1.%2").arg(26).arg(1);
        for (;;) {
            bool ok = false;
            const QString text = QInputDialog::getText(this, QStringLiteral("Custom Delimiter"),
                                                       QStringLiteral("Delimiter:"),
                                                       QLineEdit::Normal, QString(), &ok);
            if (!ok) {
                // Nothing is applied: both boxes show the dialect in effect
                // again, also the quote when its change asked the question,
                // so that the boxes never show a quote the import does not use.
                const QSignalBlocker blocker(separatorCombo);
                // Unblocked, restoring the boxes would call updateCSVSettings again and could
                // reopen the prompt.
                const QSignalBlocker quoteBlocker(quoteCombo);
                selectId(separatorCombo, idOf(separatorCharacters, dialect.first, 0));
                selectId(quoteCombo, idOf(quoteCharacters, dialect.second, 0));
                return;
            }
            // The size counts UTF-16 units, so a character outside the basic plane counts as 2 and
            // is refused.
            if (text.isEmpty() || text.size() > 1) {
                QMessageBox::critical(this, title,
                                      QStringLiteral("Delimiter must not be empty or longer than 1 "
                                                     "character"),
                                      QMessageBox::Ok);
                continue;
            }
            if (text.at(0) == quote) {
                QMessageBox::critical(
                    this, title,
                    QStringLiteral("Delimiter can't be the same as the quote separator"),
                    QMessageBox::Ok);
                continue;
            }
            // Stored before currentDialect runs below, since that looks the character up in this
            // table.
            separatorCharacters.insert(otherSeparator, text.at(0));
            break;
        }
    }
    clearMessages();
    const QPair<QChar, QChar> chosen = currentDialect();
    csv->setDialect(chosen.first, chosen.second);
}

void CSVFileImportDialog::dialectFound(CSVDialect found) {
    const QSignalBlocker separatorBlocker(separatorCombo);
    const QSignalBlocker quoteBlocker(quoteCombo);
    // Where char is signed, the uchar cast keeps codes above 127 positive: byte 0xA7 becomes
    // U+00A7.
    const QChar delimiter = QChar(uchar(found.delimiter));
    int id = idOf(separatorCharacters, delimiter, -1);
    // A semicolon is found as id 2 and leaves the table alone; a colon, unless already stored,
    // gives -1, is stored under 4 and shown as "Other".
    if (id < 0 || id == otherSeparator) {
        separatorCharacters.insert(otherSeparator, delimiter);
        id = otherSeparator;
    }
    selectId(separatorCombo, id);
    selectId(quoteCombo, idOf(quoteCharacters, QChar(uchar(found.quoteChar)), 0));
    // Called for its side effect: a later cancel then returns to the boxes as set here.
    currentDialect();
}
