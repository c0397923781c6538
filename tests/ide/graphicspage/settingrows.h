// The settings trees of the Graphics page as text, and the expected rows of
// the files in settingrows/ (see settingrows/README), for a whole comparison.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTreeWidget>

namespace settingrows {

inline QStringList readLines(const QString& dir, const QString& name) {
    QFile f(dir + "/" + name);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {"missing " + name};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The expected rows of NAME.rows with its blocks expanded.
inline QStringList expected(const QString& dir, const QString& name) {
    QStringList out;
    for (const QString& line : readLines(dir, name)) {
        if (!line.startsWith('@')) {
            out << line;
            continue;
        }
        const int space = line.indexOf(' ');
        const QString block = line.mid(1, space < 0 ? -1 : space - 1);
        const QStringList args = space < 0 ? QStringList() : line.mid(space + 1).split(';');
        for (QString b : expected(dir, block + ".block")) {
            if (b.startsWith('{')) {
                const int end = b.indexOf('}');
                if (!args.contains(b.mid(1, end - 1))) continue;
                b = b.mid(end + 1);
            }
            for (int i = args.size(); i >= 1; --i)
                b.replace(QStringLiteral("%%1").arg(i), args[i - 1]);
            out << b;
        }
    }
    return out;
}

// The editor of a row's value cell: the first widget of its container.
inline QWidget* editorOf(QTreeWidget* tree, QTreeWidgetItem* row) {
    QWidget* box = tree->itemWidget(row, 1);
    if (!box || !box->layout() || box->layout()->count() == 0) return nullptr;
    return box->layout()->itemAt(0)->widget();
}

inline QString kindOf(QTreeWidget* tree, QTreeWidgetItem* row) {
    if (tree->itemWidget(row, 0)) return QStringLiteral("html");
    QWidget* editor = editorOf(tree, row);
    if (auto* button = qobject_cast<QPushButton*>(editor))
        return button->text().isEmpty() ? QStringLiteral("color") : QStringLiteral("select");
    if (qobject_cast<QCheckBox*>(editor)) return QStringLiteral("check");
    if (qobject_cast<QComboBox*>(editor)) return QStringLiteral("combo");
    if (qobject_cast<QSlider*>(editor)) return QStringLiteral("slider");
    // A value row without editor that cannot be edited as text is a font.
    return row->flags() & Qt::ItemIsEditable ? QStringLiteral("text") : QStringLiteral("font");
}

inline QString describe(QTreeWidget* tree, QTreeWidgetItem* row, bool topLevel) {
    const QString field = row->data(0, Qt::UserRole).toString();
    if (row->data(0, Qt::UserRole + 4).toBool()) return QStringLiteral("  ---");
    if (topLevel) return field.isEmpty() ? row->text(0) : "=" + field + "|" + kindOf(tree, row);
    return QStringLiteral("  %1|%2|%3|%4")
        .arg(row->text(0), field, row->data(1, Qt::UserRole + 1).toString(), kindOf(tree, row));
}

inline QStringList dump(QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        out << describe(tree, top, true);
        for (int j = 0; j < top->childCount(); ++j) out << describe(tree, top->child(j), false);
    }
    return out;
}

// Both lists, line by line, with the first difference marked.
inline QString difference(const QStringList& got, const QStringList& want) {
    for (int i = 0; i < std::max(got.size(), want.size()); ++i) {
        const QString g = i < got.size() ? got[i] : QStringLiteral("<end>");
        const QString w = i < want.size() ? want[i] : QStringLiteral("<end>");
        if (g != w) return QStringLiteral("line %1: got \"%2\", want \"%3\"").arg(i + 1).arg(g, w);
    }
    return QString();
}

} // namespace settingrows
