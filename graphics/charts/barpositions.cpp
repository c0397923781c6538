/*
 * Works out one position per bar by trying a date conversion, then a label, then the plain number,
 * and falls back to the bar's index. On a category axis this also changes the axis: labels it
 * lacks are appended while positions are computed, and a local copy of the list is kept in step so
 * that later bars find them. The array helpers accept a null pointer.
 */
#include "charts/barpositions.h"

#include <QtCharts/QBarCategoryAxis>
#include <QtCore/QStringList>

#include <cmath>
#include <limits>

#include "charts/abstractchartsaxis.h"
#include "charts/abstractchartsseries.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

namespace {

// Appends a category that is not empty and differs from every other one.
int openCategory(QBarCategoryAxis* axis, QStringList& copy, QString text) {
    while (text.isEmpty() || copy.contains(text)) text += QLatin1Char(' ');
    // The size before the append is the new entry's index. A second "A" is stored with one
    // trailing blank.
    const int position = copy.size();
    axis->append(text);
    copy.append(text);
    return position;
}

} // namespace

double BarPositions::valueAt(const void* data, uint64_t length, int i) {
    if (!data || i < 0 || uint64_t(i) >= length) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<const double*>(data)[i];
}

int BarPositions::barCount(const void* data, uint64_t length) {
    if (!data) return 0;
    return int(std::min<uint64_t>(length, uint64_t(std::numeric_limits<int>::max())));
}

QVector<double> BarPositions::place(const AbstractChartsSeries* wrapper, AbstractChartsAxis* axis,
                                    const void* data, uint64_t length, bool texts, int count,
                                    bool dateTime) {
    const int kind = axis ? axis->type() : AbstractChartsAxis::NoAxis;
    auto* categories = axis ? qobject_cast<QBarCategoryAxis*>(axis->axis()) : nullptr;
    QStringList copy = categories ? categories->categories() : QStringList();
    // Decided once, before the loop: an axis that starts empty stays fresh for the whole call, so
    // equal labels each open a category of their own.
    const bool fresh = categories && copy.isEmpty();

    QVector<double> positions;
    positions.reserve(count);
    for (int i = 0; i < count; ++i) {
        const bool present = data && uint64_t(i) < length;
        const double x = present && !texts ? static_cast<const double*>(data)[i] : 0.0;
        if (dateTime && kind == AbstractChartsAxis::DateTime) {
            positions.append(present && !texts && std::isfinite(x)
                                 ? double(wrapper->msecsToEpoch(int(x - 1.0)))
                                 : double(i));
            continue;
        }
        QString label;
        if (texts) {
            if (present) {
                const char* const text = static_cast<const char* const*>(data)[i];
                label = GraphPreferencesData::fromEncoding(text);
            }
        } else if (fresh && present) {
            // Six significant digits: 1234567 reads 1.23457e+06, and numbers that agree that far
            // differ only by added blanks.
            label = QString::number(x, 'g', 6);
        }
        if (!label.isEmpty()) {
            if (!categories) {
                positions.append(-1);
            } else if (fresh) {
                positions.append(openCategory(categories, copy, label));
            } else {
                // On an axis that already had categories, equal labels share the first match.
                const int found = int(copy.indexOf(label));
                positions.append(found >= 0 ? found : openCategory(categories, copy, label));
            }
            continue;
        }
        if (present && !texts) {
            // Numbers count categories from 1: 3 gives position 2, while 0 gives -1 and opens a
            // blank category instead.
            const double p = categories ? x - 1.0 : x;
            positions.append(categories && p < 0 ? openCategory(categories, copy, QString()) : p);
        } else {
            positions.append(i);
        }
    }
    return positions;
}
