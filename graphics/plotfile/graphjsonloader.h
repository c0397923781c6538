// Turns the "graphs" array of a graph file into graph records: one complete
// qwtGraph (with its curves and data) and one SceneSettings per graph
// object. The records belong to the caller, which releases each with
// GraphicsUtil::clearGraph. A value of the wrong type reads as its default;
// the settings of curves and axes come back as written (the 16-bit fields
// of a curve keep the low 16 bits), while counts that size what is
// allocated or laid out are held to their bounds. Whatever the document
// holds, the records stay consistent with what was allocated; refusal()
// names what no chart can show.
//
// The array comes either from a QJsonDocument (readGraphs) or, for a whole
// file, from the graph file reader (readGraphFile, graphfilejson.h), which
// parses the file itself and reads its number arrays into the records
// without a JSON value per number. Both build the records with the same
// code, so that a file reads the same either way.
#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QVariant>

#include "graph_records.h"
#include "canvasbase/scenesettings.h"

// A graph file read whole by GraphJSONLoader::readGraphFile.
struct GraphFileContents {
    // NoError for a JSON document; else the code and offset that
    // QJsonDocument::fromJson gives the same bytes, and nothing else is set.
    QJsonParseError error{0, QJsonParseError::NoError};
    // The document is an object: `document` holds its top level without
    // "graphs" (the canvas, the items, the version).
    bool isObject = false;
    QJsonObject document;
    // "graphs" is an array: the records of its entries, as readGraphs
    // makes them from it. They belong to the caller.
    bool hasGraphs = false;
    QList<QPair<qwtGraph*, SceneSettings>> graphs;
};

class GraphJSONLoader : public QObject {
    Q_OBJECT

  public:
    // The most points a curve without any data array counts by its vectors'
    // lengths alone (their coordinates are then the indices 1, 2, ...): more
    // than a picture has pixels across draw nothing more, only longer.
    static constexpr uint64_t MaxPointsWithoutData = 4096;

    // The loader lives as a child of the container that reads the file.
    explicit GraphJSONLoader(QObject* owner);

    // One pair per element of the array, in order. The version does not
    // change the reading.
    QList<QPair<qwtGraph*, SceneSettings>> readGraphs(const QJsonArray& graphs, int version);
    // A graph file's bytes parsed and its graph entries turned into records
    // in one pass, without a QJsonDocument: the same records as readGraphs
    // of the document's "graphs" array, several times faster on the long
    // number arrays that graph files hold.
    static GraphFileContents readGraphFile(const QByteArray& bytes);
    // Why the charts cannot show a graph read from a file (an axis range
    // that is not finite, a grid whose lengths do not fit each other, a
    // polar curve beside a curve on a second axis), or an empty text. A
    // refused graph is not shown.
    static QString refusal(const qwtGraph* graph);
    // The whole file in one read; false with the file's error text when it
    // cannot be opened or read.
    static bool readFile(const QString& fileName, QByteArray* bytes, QString* errorString);
    // One new[]'ed UTF-8 string per element (a non-string gives ""), in a
    // new[]'ed array; null for an empty array.
    char** readLabels(const QJsonArray& array);
    // One double per element (null: the code-0 missing value; anything but a
    // number: 0), in a new[]'ed array; null for an empty array.
    double* readData(const QJsonArray& array);
    // The default when the key is absent, else the JSON value (a present
    // null included, which converts to 0).
    static QVariant objectValue(const QJsonObject& object, const QString& key,
                                const QVariant& defaultValue);
};
