// The Orvik code of an import: the load control, the load statement with its
// column formula, then the category, name, row-filter, missing-value and
// metadata statements. The text is all the engine receives of the dialog.
#include "import/abstractfileimportdialog.h"

#include <QtCore/QSet>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>

#include "data/filterdatamodel.h"
#include "data/symbolutil.h"

namespace {

const QString controlName = QStringLiteral("_ctl");

// The formats the loader recognises by their patterns, so that a date term
// needs no format of its own.
const QSet<QString>& patternFormats() {
    static const QSet<QString> formats = [] {
        QSet<QString> set;
        for (const auto& [pattern, format] : date_format_patterns())
            set.insert(QString::fromStdString(format));
        return set;
    }();
    return formats;
}

QString esc(const QString& text) {
    return SymbolUtil::escapeString(text);
}

QString heading(bool noComments, const char* title) {
    return noComments ? QString() : QStringLiteral("\n/*\n** %1\n*/\n").arg(QLatin1String(title));
}

// The comma-separated parts of a field, trimmed, empty parts dropped.
QStringList parts(const QLineEdit* edit) {
    QStringList list = edit->text().trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& part : list) part = part.trimmed();
    list.removeAll(QString());
    return list;
}

// A column-by-name reference of the new symbol.
QString columnReference(const QString& symbol, const QString& column) {
    return QStringLiteral("%1[., \"%2\"]").arg(symbol, esc(column));
}

} // namespace

QString AbstractFileImportDialog::importCode(bool noComments, QString* error) const {
    const QString S = symbolNameEdit->text().trimmed();
    const int flags = model->importFlags();
    const bool asMatrix = flags & AbstractFileModel::ImportAsMatrix;
    const bool asStrings = flags & AbstractFileModel::ImportAsStringArray;
    const ColumnSelection sel = columnSelection();
    const int start = model->startRow();
    const int end = model->endRow();

    auto fail = [error](const QString& message) {
        if (error) *error = message;
        return QString();
    };
    if (!(flags & AbstractFileModel::ImportWithoutSymbol) && S.isEmpty())
        return fail(QStringLiteral("Symbol name cannot be empty."));
    if (sel.selected.isEmpty()) return fail(QStringLiteral("No columns to import."));
    if (start + 1 < 1)
        return fail(QStringLiteral("Row start range must be greater than 1 and less than the row "
                                   "end range (if row end range is greater than -1)"));
    if (end != -1 && start > end)
        return fail(QStringLiteral("Row end range must be greater than row start range until "
                                   "explicity set to -1 (all rows)"));
    const int first = start + 1;
    const int last = end + 1;

    // The load control's fields.
    QString control;
    const int H = model->headerInfo().headerRow();
    if (supportedImportTypes() & HeaderRowOption) {
        // The load finds the header row itself when none is given, and it
        // takes the only line of a one-line file for names without data:
        // the preview shows that line as data, so the load is told so.
        if (H != model->detectedHeaderRow() || (H < 0 && model->rowCount() == 1))
            control += controlName + QStringLiteral(".header_row = %1;\n").arg(H + 1);
        if (first > 2 && H + 2 < first)
            control += controlName + QStringLiteral(".row_range.first = %1;\n").arg(first);
    } else if (first != 1) {
        control += controlName + QStringLiteral(".row_range.first = %1;\n").arg(first);
    }
    if (last > 1 && last < model->rowCount())
        control += controlName + QStringLiteral(".row_range.last = %1;\n").arg(last);
    if (asMatrix && stringMissingsEdit->isEnabled() &&
        !stringMissingsEdit->text().trimmed().isEmpty()) {
        // Each text escaped, so a quote or a backslash in it cannot end the
        // literal early.
        QStringList texts = parts(stringMissingsEdit);
        for (QString& text : texts) text = esc(text);
        control += controlName + QStringLiteral(".missing_vals_str = \"%1\";\n")
                                     .arg(texts.join(QStringLiteral("\"$~\"")));
    }
    control += model->generateControlCode(controlName);

    QString code;
    if (!control.isEmpty()) {
        code += heading(noComments, "File Control Options");
        code += QStringLiteral("struct LoadFileControl %1;\n").arg(controlName);
        code += controlName + QStringLiteral(" = LoadFileControlCreate();\n");
        code += control;
    }

    // The load names the columns as the file does; the list shows those
    // names made names. Every statement up to the rename names a column as
    // the load left it, and the rename and what follows it by the new name.
    const auto renamed = [this](int c) {
        const QString source = model->sourceColumnName(c);
        return !source.isEmpty() && source != model->columnName(c);
    };
    const auto afterLoad = [this, &renamed](int c) {
        return renamed(c) ? model->columnName(c) : model->loadedColumnName(c);
    };
    QStringList newNames, oldNames;
    for (int c : sel.selected) {
        if (renamed(c)) {
            newNames << model->columnName(c);
            oldNames << model->loadedColumnName(c);
        }
    }

    code += heading(noComments, "Perform import");
    QString path = model->filePath();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    code += QStringLiteral("%1 = %2(\"%3\"")
                .arg(S, asMatrix ? QStringLiteral("loadd") : QStringLiteral("loaddsa"), esc(path));

    if (model->columnCount() != sel.selected.size() || !sel.modified.isEmpty()) {
        const int selectedCount = sel.selected.size();
        bool explicitMode = sel.deselected.size() >= int(selectedCount * 0.5);
        if (!explicitMode && model->columnCount() <= 99 &&
            double(sel.modified.size()) / selectedCount > 0.8)
            explicitMode = true;
        const QList<int> columns =
            explicitMode || sel.modified.isEmpty() ? sel.selected : sel.modified;
        const QList<int> typed = model->typeChangedColumns();
        const QSet<int> changed(typed.cbegin(), typed.cend());
        const bool factors = asMatrix && stringsAsFactorsCheck->isChecked();

        QStringList terms;
        for (int c : columns) {
            const QString n = model->loadedColumnName(c);
            const bool isChanged = changed.contains(c);
            QString term;
            switch (model->columnType(c)) {
            case CategoryColumn:
                if (isChanged)
                    term = QStringLiteral("%1(%2)").arg(
                        factors ? QStringLiteral("cat") : QStringLiteral("pass"), n);
                break;
            case DateColumn: {
                // The loader reads \' as a quote inside the format.
                QString format = model->columnDateFormat(c);
                format.replace(QLatin1Char('\''), QLatin1String("\\'"));
                if (!format.isEmpty() && !patternFormats().contains(format))
                    term = QStringLiteral("date($%1, '%2')").arg(n, format);
                else if (isChanged)
                    term = QStringLiteral("date($%1)").arg(n);
                break;
            }
            case StringColumn:
                if (isChanged)
                    term = QStringLiteral("%1(%2)").arg(
                        factors ? QStringLiteral("str") : QStringLiteral("pass"), n);
                break;
            default:
                if (isChanged) term = QStringLiteral("pass(%1)").arg(n);
                break;
            }
            if (term.isEmpty() && explicitMode) term = n;
            // The whole formula stands between double quotes.
            if (!term.isEmpty()) terms << esc(term);
        }
        QString formula;
        if (explicitMode) {
            formula = terms.join(QStringLiteral(" + "));
        } else {
            formula = QStringLiteral(".");
            if (!terms.isEmpty())
                formula += QStringLiteral(" + ") + terms.join(QStringLiteral(" + "));
            for (int c : sel.deselected)
                formula += QStringLiteral(" - ") + esc(model->loadedColumnName(c));
        }
        code += QStringLiteral(", \"%1\"").arg(formula);
    }
    if (!control.isEmpty()) code += QStringLiteral(", ") + controlName;
    code += QStringLiteral(");\n");

    if (!asStrings) {
        for (int c : sel.selected) {
            const int type = model->columnType(c);
            if (type != StringColumn && type != CategoryColumn) continue;
            const CategoryDefinitions mapping = model->columnMapping(c);
            if (!mapping.isModified()) continue;
            // These statements run before the rename below.
            const QString loaded = model->loadedColumnName(c);
            const QString r = mapping.reclassifyCode(columnReference(S, loaded));
            if (!r.isEmpty()) code += heading(noComments, "Reclassify modified keys") + r + ";\n";
            const QString l = mapping.labelCode(S, loaded);
            if (!l.isEmpty()) code += heading(noComments, "Set new lookup map") + l + ";\n";
        }
        if (!newNames.isEmpty()) {
            for (QString& name : newNames) name = esc(name);
            for (QString& name : oldNames) name = esc(name);
            const QString joint = QStringLiteral("\"$|\"");
            code += heading(noComments, "Rename column headers");
            code += QStringLiteral("%1 = dfname(move(%1), \"%2\", \"%3\");\n")
                        .arg(S, newNames.join(joint), oldNames.join(joint));
        }
    }

    if (!rowFilterModel()->filters().isEmpty()) {
        QStringList expressions;
        for (int c : sel.selected) {
            const QList<FilterCondition> conditions = rowFilterModel()->filters(c);
            if (conditions.isEmpty()) continue;
            // A string array has no column names: a column is its place in
            // what the load kept (the selected columns, in their order), and
            // a number column is compared as the numbers its texts hold.
            QString reference = columnReference(S, afterLoad(c));
            if (asStrings) {
                reference = QStringLiteral("%1[., %2]").arg(S).arg(sel.selected.indexOf(c) + 1);
                if (model->columnType(c) == NumberColumn)
                    reference = QStringLiteral("strtof(%1)").arg(reference);
            }
            expressions << model->filterExpressions(reference, conditions);
        }
        if (!expressions.isEmpty()) {
            code += heading(noComments, "Filter the data");
            code += QStringLiteral("%1 = selif(%1, %2);\n\n")
                        .arg(S, expressions.size() == 1
                                    ? expressions.first()
                                    : QStringLiteral("(%1)").arg(
                                          expressions.join(QStringLiteral(" .and "))));
        }
    }

    // Only the entries that read as numbers, as the preview takes them: any
    // other text would stand in the code as a name or break it.
    const QStringList numbers = numericMissings();
    if (asMatrix && numericMissingsEdit->isEnabled() && !numbers.isEmpty()) {
        code += heading(noComments, "Filter missings");
        // miss() takes values conformable with the data, so a row of values
        // would not match a data set of other width: one call per value,
        // nested, turns each of them into a missing value.
        QString value = QStringLiteral("move(%1)").arg(S);
        for (const QString& number : numbers)
            value = QStringLiteral("miss(%1, %2)").arg(value, number);
        code += QStringLiteral("%1 = %2;\n\n").arg(S, value);
    }

    if (asMatrix && keepMetadataCheck->isEnabled() && !keepMetadataCheck->isChecked()) {
        code += heading(noComments, "Remove metadata");
        code += QStringLiteral("%1 = asmatrix(%1);\n\n").arg(S);
    }
    return code;
}
