// One message shown in a source document's margin: a run-time error or
// warning of the last program run, or a finding of the code analysis.
#pragma once

#include <QtCore/QString>

struct MarkerMessage {
    int line = 0;    // 0-based
    int index = -1;  // column of the marked text; -1 for the whole line
    int length = 0;  // characters of the marked text
    int marker = -1; // margin marker number; -1 for none
    QString text;    // rich text

    // Equal messages are listed once per line.
    bool operator==(const MarkerMessage& other) const {
        return line == other.line && marker == other.marker && text == other.text;
    }
};
