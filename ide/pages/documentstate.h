// What the editor page stores of an open document between runs: its file
// and the first line shown. Kept in the settings as a list of QVariant
// values, so the type and its stream operators are registered with Qt.
#pragma once

#include <QtCore/QDataStream>
#include <QtCore/QMetaType>
#include <QtCore/QString>

struct DocumentState {
    QString filePath;
    qint32 firstVisibleLine = 0;

    bool operator==(const DocumentState& other) const {
        return filePath == other.filePath && firstVisibleLine == other.firstVisibleLine;
    }
};

Q_DECLARE_METATYPE(DocumentState)

inline QDataStream& operator<<(QDataStream& out, const DocumentState& state) {
    return out << state.filePath << state.firstVisibleLine;
}

inline QDataStream& operator>>(QDataStream& in, DocumentState& state) {
    return in >> state.filePath >> state.firstVisibleLine;
}

// Registers the type under its name with its stream operators; returns the
// type id. Called once, during static initialisation (globaltables.h).
inline int registerDocumentState() {
    qRegisterMetaTypeStreamOperators<DocumentState>("DocumentState");
    return qRegisterMetaType<DocumentState>("DocumentState");
}
