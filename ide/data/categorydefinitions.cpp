/*
 * Holds a column's categories as an ordered list with two lookup tables, from lower-cased label
 * and from key to list position, and turns pending changes into statements. Lookups take the
 * original label or key and answer with the pending one where it is set. setEntries fills the
 * list, rebuilds the tables and records a baseline hash, against which isModified compares the
 * current state. labelCode and reclassifyCode walk the list itself and do not depend on the
 * tables.
 */
#include "data/categorydefinitions.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QLocale>
#include <QtCore/QSharedData>
#include <QtCore/QStringList>

#include <algorithm>

#include "data/symbolutil.h"

class CategoryDefinitionData : public QSharedData {
  public:
    double value = 0;
    int key = 0;
    // A negative number means no new key; 0 is a valid key and so cannot be the default.
    int newKey = -1;
    QString label;
    QString newLabel;
};

class CategoryDefinitionsData : public QSharedData {
  public:
    QList<CategoryDefinition> entries;
    // Both tables store positions in entries, so a reordering makes them stale until reindex runs.
    QHash<QString, int> labelIndex;
    QHash<int, int> keyIndex;
    // 0 stands for no baseline yet; it is also what hash gives for an empty list.
    quint32 savedHash = 0;
};

CategoryDefinition::CategoryDefinition() : d(new CategoryDefinitionData) {}

CategoryDefinition::CategoryDefinition(double value, int key, const QString& label, int newKey,
                                       const QString& newLabel)
    : d(new CategoryDefinitionData) {
    d->value = value;
    d->key = key;
    d->newKey = newKey;
    d->label = label;
    d->newLabel = newLabel;
}

// Defaulted here because QSharedDataPointer needs the complete data class to copy or delete it. A
// copy shares its data until a setter writes through d, which detaches first.
CategoryDefinition::CategoryDefinition(const CategoryDefinition& other) = default;
CategoryDefinition& CategoryDefinition::operator=(const CategoryDefinition& other) = default;
CategoryDefinition::~CategoryDefinition() = default;

double CategoryDefinition::value() const {
    return d->value;
}
int CategoryDefinition::key() const {
    return d->key;
}
int CategoryDefinition::newKey() const {
    return d->newKey;
}
QString CategoryDefinition::label() const {
    return d->label;
}
QString CategoryDefinition::newLabel() const {
    return d->newLabel;
}
void CategoryDefinition::setValue(double value) {
    d->value = value;
}
void CategoryDefinition::setKey(int key) {
    d->key = key;
}
void CategoryDefinition::setNewKey(int key) {
    d->newKey = key;
}
void CategoryDefinition::setLabel(const QString& label) {
    d->label = label;
}
void CategoryDefinition::setNewLabel(const QString& label) {
    d->newLabel = label;
}

int CategoryDefinition::effectiveKey() const {
    return d->newKey >= 0 ? d->newKey : d->key;
}

QString CategoryDefinition::displayLabel() const {
    return d->newLabel.isEmpty() ? d->label : d->newLabel;
}

CategoryDefinitions::CategoryDefinitions() : d(new CategoryDefinitionsData) {}

CategoryDefinitions::CategoryDefinitions(const QList<CategoryDefinition>& entries)
    : CategoryDefinitions() {
    setEntries(entries);
}

CategoryDefinitions::CategoryDefinitions(const QHash<int, QString>& labels)
    : CategoryDefinitions() {
    QList<int> keys = labels.keys();
    // QHash has no defined order; sorting makes the positions, and with them the hash and the
    // generated code, repeatable.
    std::sort(keys.begin(), keys.end());
    QList<CategoryDefinition> entries;
    entries.reserve(keys.size());
    for (const int key : qAsConst(keys))
        entries << CategoryDefinition(double(key), key, labels.value(key));
    setEntries(entries);
}

CategoryDefinitions::CategoryDefinitions(const CategoryDefinitions& other) = default;
CategoryDefinitions& CategoryDefinitions::operator=(const CategoryDefinitions& other) = default;
CategoryDefinitions::~CategoryDefinitions() = default;

const QList<CategoryDefinition>& CategoryDefinitions::entries() const {
    return d->entries;
}

// Detaches when the data is shared, so edits stay out of other copies. A non-const object picks
// this overload even for reading.
QList<CategoryDefinition>& CategoryDefinitions::entries() {
    return d->entries;
}

void CategoryDefinitions::setEntries(const QList<CategoryDefinition>& entries) {
    // A list that already shares its storage with the held one needs no assignment, but its tables
    // are still rebuilt.
    if (!d->entries.isSharedWith(entries)) d->entries = entries;
    reindex();
    // Later calls keep the first baseline, so replacing the entries can count as a modification.
    if (d->savedHash == 0) d->savedHash = hash();
}

// Both positions must exist in the list. After move(0, 2) on A, B, C the list is B, C, A, yet
// looking up "a" still gives position 0, now B, until reindex runs.
void CategoryDefinitions::move(int from, int to) {
    d->entries.move(from, to);
}

void CategoryDefinitions::reindex() {
    const int count = std::max(1, d->entries.size());
    d->labelIndex = QHash<QString, int>();
    d->keyIndex = QHash<int, int>();
    d->labelIndex.reserve(count);
    d->keyIndex.reserve(count);
    for (int i = 0; i < d->entries.size(); ++i) {
        const CategoryDefinition& entry = d->entries.at(i);
        // Labels that differ only in case share one slot, and the last position wins; the same
        // holds for repeated keys.
        d->labelIndex.insert(entry.label().toLower(), i);
        d->keyIndex.insert(entry.key(), i);
    }
}

QString CategoryDefinitions::displayLabel(const QString& text) const {
    const int i = indexOf(text);
    return i < 0 ? QString() : d->entries.at(i).displayLabel();
}

// With label "Low", key 2 and new key 0, the text "LOW" gives 0. A pending new label is not
// searched.
int CategoryDefinitions::keyForLabel(const QString& text) const {
    const int i = indexOf(text);
    return i < 0 ? -1 : d->entries.at(i).effectiveKey();
}

// Takes the original key, not a pending new one.
QString CategoryDefinitions::labelForKey(int key) const {
    const int i = d->keyIndex.value(key, -1);
    if (i < 0 || i >= d->entries.size()) return QString();
    return d->entries.at(i).displayLabel();
}

int CategoryDefinitions::indexOf(const QString& text) const {
    const int i = d->labelIndex.value(text.toLower(), -1);
    // Entries may have been removed through the writable list since the last reindex; a position
    // past the end counts as not found.
    return i < d->entries.size() ? i : -1;
}

// Depends on the order: two entries with hashes a and b give 17a + b, swapped 17b + a, so a move
// alone counts as a change. Overflow wraps, as the arithmetic is unsigned.
quint32 CategoryDefinitions::hash() const {
    quint32 h = 0;
    for (const CategoryDefinition& entry : d->entries) {
        quint32 e = quint32(qHash(entry.value(), 0));
        e = e * 17u + quint32(entry.effectiveKey());
        e = e * 17u + quint32(qHash(entry.displayLabel(), 0));
        h = h * 17u + e;
    }
    return h;
}

quint32 CategoryDefinitions::savedHash() const {
    return d->savedHash;
}

bool CategoryDefinitions::isModified() const {
    return d->savedHash != hash();
}

int CategoryDefinitions::changes() const {
    int bits = 0;
    for (const CategoryDefinition& entry : d->entries) {
        if (entry.displayLabel() != entry.label()) bits |= 2;
        // A new key equal to the old one is no change.
        if (entry.newKey() >= 0 && entry.newKey() != entry.key()) bits |= 1;
        if (bits == 3) break;
    }
    return bits;
}

namespace {

QString quoted(const QString& text) {
    return QLatin1Char('"') + SymbolUtil::escapeString(text) + QLatin1Char('"');
}

} // namespace

QString CategoryDefinitions::labelCode(const QString& name, const QString& column) const {
    if (d->entries.isEmpty()) return QString();
    QStringList keys;
    QStringList labels;
    bool sequence = true;
    for (int i = 0; i < d->entries.size(); ++i) {
        const CategoryDefinition& entry = d->entries.at(i);
        keys << QString::number(entry.effectiveKey());
        labels << quoted(entry.displayLabel());
        // The short form needs each key to equal its position: keys 0, 1, 2 become seqa(0, 1, 3),
        // while 1, 2, 3 are written out as 1|2|3.
        if (entry.effectiveKey() != i) sequence = false;
    }
    QString keyText;
    if (sequence) {
        const int first = d->entries.first().effectiveKey();
        const int last = d->entries.last().effectiveKey();
        keyText = QStringLiteral("seqa(%1, 1, %2)").arg(first).arg(last - first + 1);
    } else {
        keyText = keys.join(QLatin1Char('|'));
    }
    // One arg call with all three texts replaces the markers in a single pass, so a "%1" inside a
    // label stays as it is.
    QString code = QStringLiteral("%1 = setcollabels(move(%1), %2, %3")
                       .arg(name, labels.join(QLatin1String("$|")), keyText);
    if (!column.isEmpty()) code += QLatin1String(", ") + quoted(column);
    return code + QLatin1Char(')');
}

QString CategoryDefinitions::reclassifyCode(const QString& name) const {
    // Entries whose value differs from their key do not cause a statement by themselves; some new
    // key must differ first.
    if (!(changes() & 1)) return QString();
    QStringList from;
    QStringList to;
    for (const CategoryDefinition& entry : d->entries) {
        // Where value and key agree, only changed entries are listed: key 1 with new key 4 adds 1
        // and 4. Otherwise the entry is listed even without a new key: value 2.5 with key 1 adds
        // 2.5 and 1.
        if (entry.value() == double(entry.key())) {
            if (entry.newKey() >= 0 && entry.newKey() != entry.key()) {
                from << QString::number(entry.key());
                to << QString::number(entry.newKey());
            }
        } else {
            // The shortest text that reads back as the same double: a
            // rounded value would match no element and move nothing.
            from << QString::number(entry.value(), 'g', QLocale::FloatingPointShortest);
            to << QString::number(entry.effectiveKey());
        }
    }
    return QStringLiteral("%1 = reclassify(%1, %2, %3)")
        .arg(name, from.join(QLatin1Char('|')), to.join(QLatin1Char('|')));
}
