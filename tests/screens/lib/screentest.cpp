#include "screentest.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTextEdit>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace screentest {
namespace {

int failures = 0;

void xdotool(const QStringList& args) {
    if (QProcess::execute("xdotool", args) != 0)
        expect(false, "xdotool " + args.join(' ') + " failed");
}

QImage grab(QWidget* window) {
    const QRect area = window->frameGeometry();
    return window->screen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

bool showAndWait(QWidget* window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window, 20000)) {
        expect(false, "the window was not shown");
        return false;
    }
    return true;
}

QImage shot(QWidget* window, const QString& name) {
    QImage previous = grab(window), current;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QTest::qWait(50);
        current = grab(window);
        if (current == previous) break;
        if (timer.elapsed() > 10000) {
            expect(false, name + ": the window does not stop changing");
            break;
        }
        previous = current;
    }
    const QString dir = qEnvironmentVariable("ORVIK_SCREENS_DIR", QDir::currentPath());
    QDir().mkpath(dir);
    expect(current.save(dir + "/" + name + ".png"), "cannot write " + name + ".png");
    return current;
}

void keys(QWidget* window, const QString& keys) {
    const QString id = QString::number(window->winId());
    xdotool({"windowfocus", "--sync", id});
    xdotool(QStringList{"key", "--delay", "20"} + keys.split(' ', Qt::SkipEmptyParts));
    QApplication::processEvents();
}

void click(QWidget* window, QPoint at, int button) {
    xdotool({"mousemove", "--window", QString::number(window->winId()), QString::number(at.x()),
             QString::number(at.y()), "click", QString::number(button)});
    QApplication::processEvents();
}

QStringList visibleTexts(QWidget* window) {
    QStringList texts;
    if (!window->windowTitle().isEmpty()) texts << window->windowTitle();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->text();
        if (auto* t = qobject_cast<QTextEdit*>(w)) texts << t->toPlainText();
        if (auto* t = qobject_cast<QPlainTextEdit*>(w)) texts << t->toPlainText();
        if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
        if (auto* m = qobject_cast<QMenuBar*>(w))
            for (const QAction* a : m->actions()) texts << a->text();
    }
    texts.removeAll(QString());
    return texts;
}

void expect(bool ok, const QString& what) {
    if (ok) return;
    fprintf(stderr, "FAIL: %s\n", qPrintable(what));
    ++failures;
}

void expectPixel(const QImage& image, QPoint at, const QColor& colour, int tolerance) {
    const QColor got = image.pixelColor(at);
    expect(near(got, colour, tolerance), QString("pixel (%1, %2) is %3, expected %4")
                                             .arg(at.x())
                                             .arg(at.y())
                                             .arg(got.name(), colour.name()));
}

void expectRegion(const QImage& image, const QRect& area, const QColor& colour, int tolerance,
                  double share) {
    const QRect r = area & image.rect();
    long matching = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            matching += near(image.pixelColor(x, y), colour, tolerance);
    const double got = r.isEmpty() ? 0 : double(matching) / (double(r.width()) * r.height());
    expect(got >= share, QString("only %1 of the region is %2").arg(got).arg(colour.name()));
}

void expectText(QWidget* window, const QString& text) {
    const QStringList texts = visibleTexts(window);
    expect(texts.contains(text), "no text \"" + text + "\" among: " + texts.join(" | "));
}

int finish() {
    return failures == 0 ? 0 : 1;
}

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

QString prepareScratchEngine(const QString& configLines) {
    const QString work = qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath());
    QDir().mkpath(work + "/home");
    QDir().mkpath(work + "/cfg");
    writeFile(work + "/home/liborvik.so", "not a library\n");
    chmod(QFile::encodeName(work + "/home/liborvik.so").constData(), 0755);
    writeFile(work + "/cfg/orvik.cfg",
              (QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\n") + configLines)
                  .arg(work)
                  .toUtf8());
    qputenv("ORVIK26_CFG", QFile::encodeName(work + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(work + "/home"));
    qputenv("TMPDIR", QFile::encodeName(work));
    // A home of its own: the IDE makes its working folder orvik26 there and
    // keeps its caches below it, never in the home of whoever runs the test.
    QDir().mkpath(work + "/user");
    qputenv("HOME", QFile::encodeName(work + "/user"));
    for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME"}) qunsetenv(name);
    return work;
}

} // namespace screentest
