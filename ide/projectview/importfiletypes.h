// The file types that the data import dialogs read, as the flat list of
// their extensions (lower case, no dot) by which the project view tells data
// files from other files.
#pragma once

#include <QtCore/QStringList>

class ImportFileTypes {
  public:
    // Built on the first call and kept for the run, in the catalogue's order:
    // spreadsheets, delimited text, data sets, statistics packages.
    static QStringList extensions();
};
