// The catalogue of importable files: the file-type map of each import
// dialog (description -> extensions, lower case, no dot), the flat list of
// every importable extension by which the IDE tells data files from other
// files, and the filter text of the import command's file dialog. GUI
// thread only.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

class ImportFileTypes {
  public:
    // The one catalogue of the process, made on first use.
    static ImportFileTypes& instance();

    // The maps of the spreadsheet, delimited-text, data-set and statistics
    // dialogs, in that order; built anew on every call.
    static QList<QMap<QString, QStringList>> filters();
    // Built on the first call and kept for the run.
    static QStringList extensions();
    static QString fileDialogFilter();
};
