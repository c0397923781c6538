// Properties written into and read out of graph records, and whole records
// kept in a settings store under the property key names.
#include <QtCore/QTemporaryDir>
#include <QtGui/QFont>

#include <cstring>

#include "canvasbase/graphicsutil.h"
#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"
#include "qttest.h"

using GPM = GraphicsPropertyManager;

namespace {

// A zeroed record with `count` curves of one graph type, allocated as
// GraphicsUtil::clearGraph releases it.
struct Record {
    qwtGraph* g;
    // The trailing parentheses on both new expressions value-initialise the memory, so texts start
    // empty, numbers at 0 and pointers at null. Tests rely on this when they expect untouched
    // fields to read '\0' or 0.
    explicit Record(int type, int count = 5) : g(new qwtGraph()) {
        g->curves = new qwtCurve[count]();
        g->curveCount = count;
        for (int i = 0; i < count; ++i) g->curves[i].graphType = type;
    }
    // The record owns whatever hangs from it at the end of a test, so arrays put into it by hand
    // must come from new[] and must not be deleted again by the test.
    ~Record() { GraphicsUtil::clearGraph(g); }
    qwtGraph* operator->() const { return g; }
};

// Properties without a field (and ZLevelValues, which cannot be read back).
const QList<int> NO_FIELD = {0,  1,  24,  44,  64,  65,  66,  68,  70,  71,  76,  77, 89,
                             90, 91, 107, 108, 109, 110, 111, 112, 113, 114, 121, 122};

// Label fonts of the three axes (27, 47, 79) and number fonts of x and y (30, 50). They read back
// as QFont values, unlike the fonts in isTextFont, so the round trip has to compare them
// differently.
bool isAxisFont(int p) {
    return p == 27 || p == 47 || p == 79 || p == 30 || p == 50;
}
// Title, legend, legend title and contour label fonts. These read back as the QFont::toString text
// that was written, so a plain comparison of variants is enough.
bool isTextFont(int p) {
    return p == 4 || p == 8 || p == 21 || p == 75;
}
// For these properties the index selects a curve, so the round trip runs them for 0 to 4, matching
// the five curves a Record has by default.
bool isCurve(int p) {
    return p >= 92 && p <= 106;
}
// For these properties the index selects one of two axes. The z range, 119 and 120, is left out
// because the z axis ignores the index. Marker 44 falls inside the span but has no field, so its
// writes are expected to fail.
bool isXY(int p) {
    return (p >= 25 && p <= 63) || (p >= 115 && p <= 118);
}

// A value distinct for every (property, index), of the type the field holds.
QVariant sample(int p, int index) {
    // For property 25 and index 1 this gives 76, which becomes the number 76, the double 76.25 or
    // the text "v76 é", depending on the type of the field.
    const int n = p * 3 + index;
    // Fonts are picked out before the type switch because the text kinds would otherwise look like
    // ordinary strings. The size stays between 6 and 25: property 27 at index 0 gives n = 81 and a
    // size of 7.
    if (isAxisFont(p) || isTextFont(p))
        return QFont(QString("Family %1").arg(n), 6 + n % 20).toString();
    // The type is found by reading the property from a fresh zeroed record. That temporary lives
    // until the switch condition is evaluated, and only the type number is kept from it.
    switch (GPM::readSetting(Record(GRAPH_XY).g, GPM::GraphicsProperty(p), index).userType()) {
    case QMetaType::Int:
        // Property 67 is ZLevelCount, which refuses 0, so it is given a count that is positive by
        // construction: 1 + 201 = 202.
        return (p == 67) ? 1 + n : n % 1000;
    case QMetaType::Double:
        return n + 0.25;
    case QMetaType::QStringList:
        return QStringList({QString("#%1").arg(n), "red"});
    default:
        return QString("v%1 \u00e9").arg(n);
    }
}

// Saves the record under the prefix "P/" into an ini file in dir and returns the full keys, prefix
// included. Clearing first keeps keys from an earlier call with the same directory out of the
// result.
QStringList keysWritten(const qwtGraph* graph, const QString& dir) {
    GPM::SettingsPtr settings(new QSettings(dir + "/keys.ini", QSettings::IniFormat));
    settings->clear();
    GPM::saveToSettings(graph, settings, "P/");
    return settings->allKeys();
}

} // namespace

class PropertyMappingTest : public QObject {
    Q_OBJECT

  private slots:
    // Every property with a field takes a value of its own and gives it back:
    // no two properties (or axes, or curves) share a field.
    void everyFieldRoundTripsWithoutAliasing() {
        Record r(GRAPH_XY);
        QList<QPair<int, int>> written;
        // The loop covers the whole span of numbers, markers and the unnamed 0 included, so that
        // refusals are checked along with successful writes.
        for (int p = 0; p <= 122; ++p) {
            const QList<int> indexes = isCurve(p) ? QList<int>{0, 1, 2, 3, 4}
                                       : isXY(p)  ? QList<int>{0, 1}
                                                  : QList<int>{0};
            for (int i : indexes) {
                const bool stored =
                    GPM::writeSetting(r.g, sample(p, i), GPM::GraphicsProperty(p), i);
                // The contour format keeps a single letter of what is written, so the sample text
                // could not come back unchanged. contourFormatLetters covers this property
                // instead.
                if (p == GPM::ContourLabelsFormat) continue;
                // A write must succeed exactly when the property has a field. ZLevelValues is
                // exempt: it is listed in NO_FIELD because it cannot be read, yet it can be
                // written, so either result passes.
                QVERIFY2(stored == !NO_FIELD.contains(p) || p == GPM::ZLevelValues,
                         qPrintable(GPM::keyName(GPM::GraphicsProperty(p))));
                if (stored && p != GPM::ZLevelValues) written << qMakePair(p, i);
            }
        }
        // Reading starts only after the last write. Checking each value straight after writing it
        // would miss a later property that overwrites the same field.
        for (auto [p, i] : written) {
            const QVariant read = GPM::readSetting(r.g, GPM::GraphicsProperty(p), i);
            const QVariant want = sample(p, i);
            const QString what =
                QString("%1 index %2").arg(GPM::keyName(GPM::GraphicsProperty(p))).arg(i);
            if (isAxisFont(p)) {
                QCOMPARE(read.userType(), int(QMetaType::QFont));
                // The sample is a font text, so it is parsed into a QFont first. Only family and
                // point size are compared, not the other font attributes.
                QFont f;
                f.fromString(want.toString());
                QVERIFY2(read.value<QFont>().family() == f.family(), qPrintable(what));
                QVERIFY2(read.value<QFont>().pointSize() == f.pointSize(), qPrintable(what));
            } else if (p == 7 || (p >= 12 && p <= 15)) {
                // Comparing variants can convert between number types, so 21 and 21.0 could count
                // as equal. The separate type check makes sure the legend choices really come back
                // as Int.
                QVERIFY2(read == QVariant(want.toInt()) && read.userType() == QMetaType::Int,
                         qPrintable(what));
            } else {
                QVERIFY2(read == want,
                         qPrintable(what + ": " + read.toString() + " / " + want.toString()));
            }
        }
        for (int p : NO_FIELD)
            QVERIFY(!GPM::readSetting(r.g, GPM::GraphicsProperty(p), 0).isValid());
        // 121 is an end marker and -1 is UnknownProperty. Neither names a field, so the write has
        // to report failure.
        QVERIFY(!GPM::writeSetting(r.g, 1, GPM::GraphicsProperty(121), 0));
        QVERIFY(!GPM::writeSetting(r.g, 1, GPM::GraphicsProperty(-1), 0));
    }

    void fieldsByName() {
        Record r(GRAPH_XY);
        GPM::writeSetting(r.g, "top", GPM::XAxisLabel, 1);
        QCOMPARE(QByteArray(r->xAxis[1].label.text), QByteArray("top"));
        QCOMPARE(r->xAxis[0].label.text[0], '\0');
        // Index 7 would be refused for an x or y axis. The z axis exists once, so the index plays
        // no part.
        GPM::writeSetting(r.g, "z", GPM::ZAxisLabel, 7);
        QCOMPARE(QByteArray(r->zAxis.label.text), QByteArray("z"));
        GPM::writeSetting(r.g, "#abcdef", GPM::LegendBGColor, 0);
        QCOMPARE(QByteArray(r->legendBgColor), QByteArray("#abcdef"));
        GPM::writeSetting(r.g, 3, GPM::ZAxisGridLineStyle, 0);
        QCOMPARE(r->zAxis.gridLine.style, 3);
        // 0x12345 is 74565, and taking away 65536 leaves 9029, or 0x2345. The write succeeds with
        // the shortened value instead of being refused.
        GPM::writeSetting(r.g, 0x12345, GPM::CurveLineWidth, 2);
        QCOMPARE(r->curves[2].lineThick, int16_t(0x2345)); // the low 16 bits
        // Family and size are the first two parts of the font text and land in face and size. The
        // read has to put the same ten-part text together again.
        GPM::writeSetting(r.g, "Verdana,10,-1,5,50,0,0,0,0,0", GPM::TitleFont, 0);
        QCOMPARE(QByteArray(r->title.font.face), QByteArray("Verdana"));
        QCOMPARE(r->title.font.size, 10);
        QCOMPARE(GPM::readSetting(r.g, GPM::TitleFont, 0),
                 QVariant("Verdana,10,-1,5,50,0,0,0,0,0"));
    }

    void legendChoicesAreIntegersInDoubles() {
        Record r(GRAPH_XY);
        QVERIFY(GPM::writeSetting(r.g, 1, GPM::LegendEnabled, 0));
        QCOMPARE(r->legendEnabled, 1.0);
        // 0.9 reads as 0, so the fraction is dropped and not rounded up to 1.
        r->legendPositionVertical = 0.9;
        QCOMPARE(GPM::readSetting(r.g, GPM::LegendPositionVertical, 0), QVariant(0));
        QVERIFY(GPM::writeSetting(r.g, true, GPM::LegendEnabled, 0));
        QCOMPARE(r->legendEnabled, 1.0);
        // Texts from a settings file.
        QVERIFY(GPM::writeSetting(r.g, "false", GPM::LegendEnabled, 0));
        QCOMPARE(r->legendEnabled, 0.0);
        QVERIFY(GPM::writeSetting(r.g, "2", GPM::LegendPositionHorizontal, 0));
        QCOMPARE(r->legendPositionHorizontal, 2.0);
    }

    void textsAreCutAtTheFieldWidth() {
        Record r(GRAPH_XY);
        // Of 40 characters 31 remain, since the field is read as a C string and needs room for its
        // terminating zero. The caption and the tick label format follow the same rule with 511
        // and 63 characters.
        GPM::writeSetting(r.g, QString(40, 'c'), GPM::GeneralBGColor, 0);
        QCOMPARE(QByteArray(r->bkgColor), QByteArray(31, 'c'));
        GPM::writeSetting(r.g, QString(600, 't'), GPM::TitleCaption, 0);
        QCOMPARE(QByteArray(r->title.text), QByteArray(511, 't'));
        GPM::writeSetting(r.g, QString(70, 'f'), GPM::YAxisTicLabelFormat, 1);
        QCOMPARE(QByteArray(r->yAxis[1].ticLabelFormat), QByteArray(63, 'f'));
        // A two-byte letter that would straddle the cut is left out whole.
        GPM::writeSetting(r.g, QString(30, 'a') + QString::fromUtf8("\xc3\xa4"),
                          GPM::CurveLineColor, 0);
        // The 30 letters and the two bytes of the last one make 32 bytes, one more than the 31
        // that fit. Keeping just the first of the two bytes would leave invalid UTF-8.
        QCOMPARE(GPM::readSetting(r.g, GPM::CurveLineColor, 0), QVariant(QString(30, 'a')));
    }

    // Non-ASCII font families and colours read back as they were written.
    void nonAsciiTextsRoundTrip_data() {
        QTest::addColumn<int>("property");
        // Colour properties of the page, title and legend. Their fields hold plain text, so
        // arbitrary words are as good as colour names here.
        for (int p : {2, 5, 9, 10, 18, 22})
            QTest::newRow(qPrintable(GPM::keyName(GPM::GraphicsProperty(p)))) << p;
    }
    void nonAsciiTextsRoundTrip() {
        QFETCH(int, property);
        Record r(GRAPH_XY);
        // The text mixes a two-byte and a three-byte letter, and the euro sign lies outside
        // Latin-1, so a Latin-1 conversion would lose it. At 9 bytes it is well below the cut at
        // 31.
        const QString text = QString::fromUtf8("gr\xc3\xbcn \xe2\x82\xac");
        QVERIFY(GPM::writeSetting(r.g, text, GPM::GraphicsProperty(property), 0));
        QCOMPARE(GPM::readSetting(r.g, GPM::GraphicsProperty(property), 0), QVariant(text));
        const QString family = QString::fromUtf8("Caf\xc3\xa9 Sans");
        GPM::writeSetting(r.g, QFont(family, 12).toString(), GPM::LegendTitleFont, 0);
        QFont back;
        back.fromString(GPM::readSetting(r.g, GPM::LegendTitleFont, 0).toString());
        QCOMPARE(back.family(), family);
        // This write passes a QFont and the one above passes its text, so both accepted forms are
        // tried with a non-ASCII family.
        GPM::writeSetting(r.g, QFont(family, 12), GPM::YAxisNumberFont, 1);
        QCOMPARE(GPM::readSetting(r.g, GPM::YAxisNumberFont, 1).value<QFont>().family(), family);
    }

    void unusableIndexesAreRefused_data() {
        QTest::addColumn<int>("property");
        QTest::addColumn<int>("index");
        QTest::newRow("x axis 2") << 25 << 2;
        QTest::newRow("x axis -1") << 33 << -1;
        QTest::newRow("y axis 2") << 45 << 2;
        QTest::newRow("y range 5") << 118 << 5;
        // A Record has five curves by default, so index 5 is the first one past the end.
        QTest::newRow("curve 5 of 5") << 93 << 5;
        QTest::newRow("curve -1") << 104 << -1;
    }
    void unusableIndexesAreRefused() {
        QFETCH(int, property);
        QFETCH(int, index);
        Record r(GRAPH_XY);
        // The snapshot holds the raw bytes of the record itself, with its counts and pointers but
        // not the arrays behind them. A refused write must leave these bytes untouched.
        const QByteArray before(reinterpret_cast<const char*>(r.g), sizeof(qwtGraph));
        QVERIFY(!GPM::writeSetting(r.g, 7, GPM::GraphicsProperty(property), index));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(r.g), sizeof(qwtGraph)), before);
        QVERIFY(!GPM::readSetting(r.g, GPM::GraphicsProperty(property), index).isValid());
        // The z axis ignores the index.
        QVERIFY(GPM::writeSetting(r.g, 7.0, GPM::ZAxisRangeMax, index));
        QCOMPARE(r->zAxis.rangeMax, 7.0);
        QVERIFY(!GPM::writeSetting(nullptr, 7, GPM::TitleCaption, 0));
        QVERIFY(!GPM::readSetting(nullptr, GPM::TitleCaption, 0).isValid());
    }

    void curveWithoutArrayIsRefused() {
        Record r(GRAPH_XY);
        // The array goes while curveCount still says 5, so an index check against the count alone
        // would let index 0 through to a null pointer.
        delete[] r->curves;
        r->curves = nullptr;
        QVERIFY(!GPM::writeSetting(r.g, "red", GPM::CurveLineColor, 0));
        QVERIFY(!GPM::readSetting(r.g, GPM::CurveLineColor, 0).isValid());
        // The count is brought in line with the missing array before the destructor hands the
        // record to clearGraph.
        r->curveCount = 0;
    }

    void levels() {
        Record r(GRAPH_CONTOUR);
        r->zLevels = new double[3]{1, 2, 3};
        r->zLevelCount = 3;
        // A count of 0 is refused and leaves both the old count and the level array in place.
        QVERIFY(!GPM::writeSetting(r.g, 0, GPM::ZLevelCount, 0));
        QCOMPARE(r->zLevelCount, 3);
        QVERIFY(r->zLevels != nullptr);
        // Setting a new count drops the level array, since three values no longer match twelve
        // levels. Anyone writing both must therefore write the count first and the values second.
        QVERIFY(GPM::writeSetting(r.g, 12, GPM::ZLevelCount, 0));
        QCOMPARE(r->zLevelCount, 12);
        QVERIFY(r->zLevels == nullptr);
        // The array has the twelve entries just announced by the count. It travels as a void
        // pointer inside the variant, without its length, so the caller has to keep the two in
        // step.
        auto* levels = new double[12]();
        QVERIFY(GPM::writeSetting(r.g, QVariant::fromValue(static_cast<void*>(levels)),
                                  GPM::ZLevelValues, 0));
        QCOMPARE(r->zLevels, levels); // adopted, freed with the record
        QVERIFY(!GPM::readSetting(r.g, GPM::ZLevelValues, 0).isValid());
        // An empty variant counts as a valid write and clears the array pointer.
        QVERIFY(GPM::writeSetting(r.g, QVariant(), GPM::ZLevelValues, 0));
        QVERIFY(r->zLevels == nullptr);

        // At 45 characters the name is longer than the 31 that GeneralBGColor keeps, which shows
        // that level colours are not cut to such a width.
        const QString longName = QString(45, 'x');
        QVERIFY(GPM::writeSetting(r.g, QStringList({"#440154", longName}), GPM::ZLevelColors, 0));
        QCOMPARE(r->zColorCount, 2);
        QCOMPARE(QByteArray(r->zColors[1]), longName.toLatin1()); // full length
        QVERIFY(GPM::writeSetting(r.g, QStringList({"a", "b", "c"}), GPM::ZLevelColors, 0));
        // With a hole at position 1 the read stops there and returns only "a", although "c" still
        // sits at position 2 and the count says three.
        delete[] r->zColors[1];
        r->zColors[1] = nullptr;
        QCOMPARE(GPM::readSetting(r.g, GPM::ZLevelColors, 0), QVariant(QStringList({"a"})));
    }

    void contourFormatLetters_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("letter");
        QTest::newRow("option 0") << QVariant(0) << "e";
        QTest::newRow("option 1") << QVariant(1) << "E";
        QTest::newRow("option 2") << QVariant(2) << "f";
        QTest::newRow("default 3") << QVariant(3) << "g";
        QTest::newRow("option 4") << QVariant(4) << "G";
        QTest::newRow("letter") << QVariant("G") << "G";
        // Only the first character of a longer text is kept, so the full caption of a format
        // choice works as well as its letter.
        QTest::newRow("format text") << QVariant("e ([-]9.9e[+|-]999)") << "e";
        // The euro sign has no Latin-1 form and cannot be kept as a single letter. The write still
        // reports success, and the property then reads as an empty text.
        QTest::newRow("beyond Latin-1") << QVariant("\u20ac") << "";
    }
    void contourFormatLetters() {
        QFETCH(QVariant, value);
        QFETCH(QString, letter);
        Record r(GRAPH_CONTOUR);
        QVERIFY(GPM::writeSetting(r.g, value, GPM::ContourLabelsFormat, 0));
        QCOMPARE(GPM::readSetting(r.g, GPM::ContourLabelsFormat, 0).toString(), letter);
        // What was read writes the same letter again.
        Record again(GRAPH_CONTOUR);
        GPM::writeSetting(again.g, GPM::readSetting(r.g, GPM::ContourLabelsFormat, 0),
                          GPM::ContourLabelsFormat, 0);
        QCOMPARE(again->contourLabelsFormat, r->contourLabelsFormat);
        // Numbers are choices from 0 to 4, so 5 is refused instead of falling back to the default
        // letter.
        QVERIFY(!GPM::writeSetting(r.g, 5, GPM::ContourLabelsFormat, 0));
    }

    void groupedBoxPlotsShareCurveValues() {
        Record r(GRAPH_BOX, 5);
        // A write to one box curve spreads over the following box curves and ends at the first
        // curve of another type. Curves 0 to 2 get the colour; curve 4 is a box again but lies
        // behind the break and stays empty.
        r->curves[3].graphType = GRAPH_XY;
        GPM::writeSetting(r.g, "#123456", GPM::CurveLineColor, 0);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QByteArray(r->curves[i].lineColor), QByteArray(i < 3 ? "#123456" : ""));
        Record s(GRAPH_BOX, 4);
        // A non-zero groupingBehavior on curve 1 makes it start a group of its own, so the run
        // from curve 0 ends before it even though the types agree.
        s->curves[1].groupingBehavior = 1;
        GPM::writeSetting(s.g, 2.5, GPM::CurveBarWidth, 0);
        QCOMPARE(s->curves[0].barWidth, 2.5);
        QCOMPARE(s->curves[1].barWidth, 0.0);
        // From curve 2 the run goes to the end of the array and stops there.
        GPM::writeSetting(s.g, 4, GPM::CurveSymbol, 2);
        // The run only goes forward, so writing at curve 2 leaves curve 1 as it was.
        QCOMPARE(s->curves[1].lineSymbol, int16_t(0));
        QCOMPARE(s->curves[2].lineSymbol, int16_t(4));
        QCOMPARE(s->curves[3].lineSymbol, int16_t(4));
    }

    void settingsKeysPerCategory_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("keys");
        // 131 keys are 22 general ones, 17 for each of the two axes and 15 for each of the five
        // curves: 22 + 34 + 75.
        for (int t : {GRAPH_XY, GRAPH_SCATTER, GRAPH_POLAR, GRAPH_BAR, GRAPH_BOX, GRAPH_AREA})
            QTest::newRow(qPrintable(GraphicsUtil::graphTypeDisplayName(t))) << t << 131;
        // Contour adds three level properties and four label properties to the 131.
        QTest::newRow("Contour") << int(GRAPH_CONTOUR) << 138;
        // Surface has no curve keys: 22 general, 34 for the x and y axes, 3 for the levels and 9
        // of its own make 68.
        QTest::newRow("Surface") << int(GRAPH_SURFACE) << 68;
    }
    void settingsKeysPerCategory() {
        QFETCH(int, type);
        QFETCH(int, keys);
        Record r(type);
        GPM::loadBaseFromSettings(r.g);
        QTemporaryDir dir;
        const QStringList written = keysWritten(r.g, dir.path());
        QCOMPARE(written.size(), keys);
        if (type == GRAPH_XY) {
            QVERIFY(written.contains("P/TitleCaption"));
            QVERIFY(written.contains("P/XAxisLabel"));
            for (int i = 0; i < 5; ++i)
                QVERIFY(written.contains(QString("P/CurveLineColor%1").arg(i)));
            // The tick label format has a field and can be written, but it belongs to no group, so
            // saving never visits it. The sync properties are missing for the same reason, and
            // ZLevelCount because its group is not used for XY graphs.
            QVERIFY(!written.contains("P/XAxisTicLabelFormat"));
            QVERIFY(!written.contains("P/ZLevelCount"));
            QVERIFY(!written.contains("P/CurveSyncLineColor0"));
        }
        if (type == GRAPH_SURFACE) QVERIFY(!written.contains("P/CurveLabel0"));
    }

    // A record stored and read back equals the original, field by field, and
    // an empty store gives the defaults.
    void settingsRoundTrip_data() {
        QTest::addColumn<int>("type");
        for (int t : {GRAPH_XY, GRAPH_BAR, GRAPH_BOX, GRAPH_CONTOUR, GRAPH_SURFACE})
            QTest::newRow(qPrintable(GraphicsUtil::graphTypeDisplayName(t))) << t;
    }
    void settingsRoundTrip() {
        QFETCH(int, type);
        QTemporaryDir dir;
        // Two pairs are compared: base with loaded for the defaults, and stored with back for
        // changed values. All four share one type, because the type decides which properties are
        // kept.
        Record base(type), loaded(type), stored(type), back(type);
        GPM::loadBaseFromSettings(base.g);
        // Nothing is ever saved to empty.ini, so the load finds no keys and has to supply the
        // values on its own.
        GPM::SettingsPtr empty(new QSettings(dir.filePath("empty.ini"), QSettings::IniFormat));
        GPM::loadFromSettings(loaded.g, empty, "P/");
        QVERIFY(sameSettings(base.g, loaded.g));

        GPM::loadBaseFromSettings(stored.g);
        // The changes below mix text, both font forms, integers, doubles, a list and single
        // curves, so that each kind passes through the text form of an ini file. Some belong to
        // groups that a given type does not keep; sameSettings leaves those out.
        GPM::writeSetting(stored.g, QString::fromUtf8("T\xc3\xaftel"), GPM::TitleCaption, 0);
        GPM::writeSetting(stored.g, QFont("DejaVu Serif", 17).toString(), GPM::LegendFont, 0);
        GPM::writeSetting(stored.g, QFont("DejaVu Serif", 15), GPM::XAxisLabelFont, 0);
        GPM::writeSetting(stored.g, 1, GPM::LegendPositionInside, 0);
        GPM::writeSetting(stored.g, 0, GPM::LegendEnabled, 0);
        GPM::writeSetting(stored.g, 2.75, GPM::YAxisGridLineWidth, 0);
        GPM::writeSetting(stored.g, 4, GPM::ContourLabelsFormat, 0);
        GPM::writeSetting(stored.g, QStringList({"#010203"}), GPM::ZLevelColors, 0);
        GPM::writeSetting(stored.g, 3, GPM::SurfaceCameraAngle, 0);
        GPM::writeSetting(stored.g, "#0a0b0c", GPM::CurveFillColor, 4);
        GPM::writeSetting(stored.g, -3, GPM::CurveSymbol, 3);
        {
            // The inner block ends the life of the writing settings object, so its changes are in
            // the file before the next one opens it.
            GPM::SettingsPtr out(new QSettings(dir.filePath("s.ini"), QSettings::IniFormat));
            GPM::saveToSettings(stored.g, out, "Themes/A/");
        }
        GPM::SettingsPtr in(new QSettings(dir.filePath("s.ini"), QSettings::IniFormat));
        GPM::loadFromSettings(back.g, in, "Themes/A/");
        QVERIFY(sameSettings(stored.g, back.g));
        if (type != GRAPH_SURFACE) QVERIFY(!sameSettings(base.g, back.g));
    }

  private:
    // Equal in every property the category keeps in a store.
    static bool sameSettings(const qwtGraph* a, const qwtGraph* b) {
        // Differences are collected and not returned at once, so a failing test logs all the
        // properties that differ in one run.
        bool same = true;
        const auto category = GraphicsUtil::graphCategory(a->curves[0].graphType);
        // Surface graphs store no curve properties, so comparing those would report differences
        // that a store cannot carry.
        GPM::GraphicsApplyTargets kept = GPM::targets(category, category != GraphicsUtil::Surface);
        GPM::apply(
            [&](GPM::GraphicsProperty p, int i) {
                // ZLevelValues reads as an invalid variant on both sides and so always counts as
                // equal. This helper says nothing about the level values themselves.
                const QVariant x = GPM::readSetting(a, p, i), y = GPM::readSetting(b, p, i);
                if (x != y) {
                    qWarning() << GPM::keyName(p) << i << x << y;
                    same = false;
                }
            },
            kept, 5);
        return same;
    }
};
ORVIK_QT_TEST(PropertyMappingTest)
#include "mapping_test.moc"
