// The item data roles of the profiler's models and their number texts.
#pragma once

#include <QtCore/QString>

enum ProfilerRole {
    TimeBarRole = 256,    // fraction 0 to 1 of column 5's bar
    SortKeyRole = 257,    // what the view's sorting compares
    FilePathRole = 258,   // source path of the row
    LineNumberRole = 259, // source line of the row
    NoSourceRole = 260,   // no source to go to (a call tree node, the hot spots' row of
                          // the time no line holds)
};

// "2.50s" from 1000 ms up, "12.3ms" below; a point and no grouping in any
// locale.
QString profilerTimeText(double milliseconds);
// "42.5%".
QString profilerPercentText(double percent);
