/*
 * Keeps a chart title's source text and interpreter as properties of the chart itself, and
 * rebuilds the shown rich text from both when either is set here.
 */
#include "charts/qtext/chartext.h"

#include "charts/qtext/textinterpreter.h"

namespace {
const char* const TITLE = "orvikTitle";
const char* const INTERPRETER = "titleInterpreter";
} // namespace

void ChartExt::setTitle(QtCharts::QChart* chart, const QString& text) {
    chart->setProperty(TITLE, text);
    chart->setTitle(TextInterpreter::toRichText(text, titleInterpreter(chart)));
}

QString ChartExt::title(const QtCharts::QChart* chart) {
    const QVariant v = chart->property(TITLE);
    return v.isValid() ? v.toString() : chart->title();
}

void ChartExt::setTitleInterpreter(QtCharts::QChart* chart, int interpreter) {
    // A title given straight to the chart has no stored source, so its shown text becomes the
    // source.
    const QString text = title(chart);
    chart->setProperty(INTERPRETER, interpreter);
    setTitle(chart, text);
}

int ChartExt::titleInterpreter(const QtCharts::QChart* chart) {
    return chart->property(INTERPRETER).toInt();
}
