// The preferences store and dialog, offscreen, median of 20 runs each: the
// store made and loaded from a settings file that holds all 70 keys (each
// run a process of its own, as the store is one object per process), also
// with the font database already open, as the IDE's first window has it; the
// dialog built with every page loaded; Apply of one page (which saves the
// whole store); switching to another graph profile (sections rebuilt and
// loaded). Each line: what, the median in milliseconds, the goal.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "preferences/orvikpreferences.h"
#include "preferences/preferencesdata.h"

namespace {

constexpr int RUNS = 20;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One line bench/run reads: the key, the time in seconds and its ratio to
// the goal, then what was timed.
void report(const char* key, const char* what, double ms, double goal) {
    printf("%-26s time %9.5f s   orvik/goal %.3f (%s: %.2f ms, goal < %g ms)%s\n", key, ms / 1e3,
           ms / goal, what, ms, goal, ms < goal ? "" : "  missed");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    const bool child = argc == 2 && strncmp(argv[1], "--store", 7) == 0;
    if (!child) {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    }
    QCoreApplication::setOrganizationName("OrvikBench");
    QCoreApplication::setApplicationName("preferences");
    QApplication app(argc, argv);

    if (child) {
        // The IDE's first window opens the font database anyway; with it
        // open, what remains is the store's own work.
        if (strcmp(argv[1], "--store-warm") == 0) QFontDatabase().families();
        QElapsedTimer timer;
        timer.start();
        PreferencesData::instance();
        printf("%lld\n", static_cast<long long>(timer.nsecsElapsed()));
        return 0;
    }

    // A settings file with every key.
    PreferencesData& store = PreferencesData::instance();
    store.save();

    auto storeRuns = [](const QString& mode) {
        std::vector<double> made;
        for (int i = 0; i < RUNS; ++i) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {mode});
            p.waitForFinished(30000);
            made.push_back(p.readAllStandardOutput().trimmed().toDouble() / 1e6);
        }
        return median(made);
    };
    const double cold = storeRuns("--store");
    const double warm = storeRuns("--store-warm");

    std::vector<double> built, applied, switched;
    for (int i = 0; i < RUNS; ++i) {
        QElapsedTimer timer;
        timer.start();
        OrvikPreferences dialog;
        built.push_back(timer.nsecsElapsed() / 1e6);
        QPushButton* apply = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply);
        timer.restart();
        apply->click();
        applied.push_back(timer.nsecsElapsed() / 1e6);
        // Another profile of another category: the editors written back,
        // the sections rebuilt and loaded.
        QComboBox* profiles = dialog.profileList();
        const int target = profiles->findData(i % 2 ? "xy" : "contour", Qt::UserRole + 1);
        timer.restart();
        profiles->setCurrentIndex(target);
        switched.push_back(timer.nsecsElapsed() / 1e6);
    }

    report("prefs_dialog_store", "store made and loaded, 70 keys", cold, 5);
    report("prefs_dialog_store_warm", "the same, font database already open", warm, 5);
    report("prefs_dialog_build", "dialog built, pages loaded, profiles copied", median(built), 150);
    report("prefs_dialog_apply", "Apply of one page, store saved", median(applied), 20);
    report("prefs_dialog_switch", "switch to another profile", median(switched), 30);
    return 0;
}
