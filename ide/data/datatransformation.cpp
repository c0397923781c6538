/*
 * Holds one column transformation as a value whose fields live in a reference-counted private
 * object. Copies share that object until a setter writes through the non-const pointer, which
 * first makes a private copy if others still use it. Getters and comparisons are const and leave
 * the sharing alone. The operation code is a plain number until operationFunction turns it into a
 * function name.
 */
#include "data/datatransformation.h"

#include <QtCore/QSharedData>

#include <iterator>

class DataTransformationData : public QSharedData {
  public:
    // Column -1 means that none has been chosen yet. Operation 0 is already a real code, "ln".
    int column = -1;
    int operation = 0;
    QMap<QString, QVariant> parameters;
    bool overwrite = true;
    QString newColumnName;
    bool enabled = true;
};

namespace {

// The initializer registers the type by name when the program starts, which queued signals need in
// order to copy the value. The constructor mentions the constant so that it counts as used.
const int registered = qRegisterMetaType<DataTransformation>("DataTransformation");

} // namespace

DataTransformation::DataTransformation() : d(new DataTransformationData) {
    Q_UNUSED(registered);
}

// The default constructor runs first and allocates d, so the body can write to it.
DataTransformation::DataTransformation(int column, int operation) : DataTransformation() {
    d->column = column;
    d->operation = operation;
}

// Copying and destroying the shared pointer need the complete data class, so these members are
// defaulted here and not in the header, where it is only declared.
DataTransformation::DataTransformation(const DataTransformation& other) = default;
DataTransformation& DataTransformation::operator=(const DataTransformation& other) = default;
DataTransformation::~DataTransformation() = default;

int DataTransformation::column() const {
    return d->column;
}

int DataTransformation::operation() const {
    return d->operation;
}

QMap<QString, QVariant> DataTransformation::parameters() const {
    return d->parameters;
}

bool DataTransformation::overwrite() const {
    return d->overwrite;
}

QString DataTransformation::newColumnName() const {
    return d->newColumnName;
}

bool DataTransformation::isEnabled() const {
    return d->enabled;
}

void DataTransformation::setColumn(int column) {
    d->column = column;
}

void DataTransformation::setOperation(int operation) {
    d->operation = operation;
}

void DataTransformation::setParameters(const QMap<QString, QVariant>& parameters) {
    d->parameters = parameters;
}

void DataTransformation::setOverwrite(bool overwrite) {
    d->overwrite = overwrite;
}

void DataTransformation::setNewColumnName(const QString& name) {
    d->newColumnName = name;
}

void DataTransformation::setEnabled(bool enabled) {
    d->enabled = enabled;
}

bool DataTransformation::sameTransformation(const DataTransformation& other) const {
    // Parameters are compared by key and value. New names "a" and "b" count as the same, but "a"
    // and an empty name do not.
    return d->operation == other.d->operation && d->parameters == other.d->parameters &&
           d->overwrite == other.d->overwrite &&
           d->newColumnName.isEmpty() == other.d->newColumnName.isEmpty();
}

QString DataTransformation::operationFunction(int operation) {
    // The position in the array is the operation code: 0 is "ln", 19 is "lag" and 24 is
    // "movingave". Inserting or reordering names changes what existing codes mean.
    static const char* const functions[] = {
        "ln",        "sqrt",      "exp",       "abs",          "standardize",
        "rescale",   "upper",     "lower",     "strtrim",      "strreplace",
        "dtYear",    "dtMonth",   "dtDayName", "dtDayofMonth", "dtHour",
        "dtMinute",  "dtQuarter", "dtSecond",  "dtWeek",       "lag",
        "firstdiff", "pctchange", "cumsumc",   "impute",       "movingave"};
    if (operation < 0 || operation >= int(std::size(functions))) return QString();
    return QString::fromLatin1(functions[operation]);
}
