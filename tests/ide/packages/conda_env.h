// The package dialogs' tests run against the stand-in conda of tests/conda:
// each test process gets a scratch folder with its own settings, an engine
// home and a conda prefix holding the stand-in as bin/conda beside a
// bin/python that prints a version. Modal windows that the code under test
// opens (the output dialog, the error report, message boxes, prompts, the
// installer) are answered by a timer that looks at the active modal widget.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTextEdit>

#include <functional>
#include <memory>

#include "enorvik.h"
#include "packages/condainstaller.h"
#include "packages/enhancederrordialog.h"
#include "packages/packageaddresses.h"
#include "packages/packageoutputdialog.h"
#include "preferences/preferencesdata.h"

namespace conda_test {

inline QString standInPath() {
    return QStringLiteral(ORVIK_TEST_SOURCE_DIR "/../../conda/conda");
}

inline void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text);
}

inline QByteArray readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One scratch world per test process.
struct Stand {
    std::unique_ptr<QTemporaryDir> scratch;
    QString root;
    QString home;   // the engine home, ending with a slash
    QString prefix; // the conda installation

    void setUp() {
        // Under the temporary folder, which a Qt Test process points into
        // its own scratch folder.
        scratch =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/conda.XXXXXX"));
        root = scratch->path();
        home = root + QStringLiteral("/home/");
        prefix = root + QStringLiteral("/conda");
        QDir().mkpath(home);
        qputenv("HOME", QFile::encodeName(root));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        QCoreApplication::setOrganizationName(QStringLiteral("OrvikTests"));
        QCoreApplication::setApplicationName(QStringLiteral("ORVIK"));
        QCoreApplication::setApplicationVersion(QStringLiteral("26"));
        set_home_dir(QFile::encodeName(home).constData());
        installStandIn(prefix);
        {
            QSettings settings;
            settings.setValue(PackageAddresses::settingsKey(QStringLiteral("RepositoryAddress")),
                              QStringLiteral("https://repo.orvik.test"));
        }
        setCondaHome(prefix);
    }

    static void installStandIn(const QString& dir) {
        QDir().mkpath(dir + QStringLiteral("/bin"));
        QFile::remove(dir + QStringLiteral("/bin/conda"));
        QFile::copy(standInPath(), dir + QStringLiteral("/bin/conda"));
        QFile::setPermissions(dir + QStringLiteral("/bin/conda"), QFileDevice::ReadOwner |
                                                                      QFileDevice::WriteOwner |
                                                                      QFileDevice::ExeOwner);
        writeText(dir + QStringLiteral("/bin/python"), "#!/bin/sh\necho 'Python 3.11.4'\n");
        QFile::setPermissions(dir + QStringLiteral("/bin/python"), QFileDevice::ReadOwner |
                                                                       QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner);
    }

    static void setCondaHome(const QString& dir) {
        PreferencesData::instance().setValue(PreferencesData::OptCondaHome, dir);
    }

    void setState(const QJsonObject& state) const {
        writeText(prefix + QStringLiteral("/state.json"), QJsonDocument(state).toJson());
    }
    QJsonObject state() const {
        return QJsonDocument::fromJson(readText(prefix + QStringLiteral("/state.json"))).object();
    }
    void setScenario(const QJsonObject& scenario) const {
        writeText(prefix + QStringLiteral("/scenario.json"), QJsonDocument(scenario).toJson());
    }
    void clearScenario() const { QFile::remove(prefix + QStringLiteral("/scenario.json")); }

    // The runs made by the runners (those that carry the runners'
    // environment), oldest first.
    QList<QJsonObject> calls() const {
        QList<QJsonObject> list;
        for (const QByteArray& line :
             readText(prefix + QStringLiteral("/calls.jsonl")).split('\n')) {
            const QJsonObject call = QJsonDocument::fromJson(line).object();
            if (!call.isEmpty() && !call.value("env").toObject().value("CONDA_EXE").isNull())
                list << call;
        }
        return list;
    }
    QStringList lastArgv() const {
        const QList<QJsonObject> list = calls();
        QStringList argv;
        if (list.isEmpty()) return argv;
        for (const QJsonValue& v : list.last().value("argv").toArray()) argv << v.toString();
        return argv;
    }
    QList<QStringList> argvs() const {
        QList<QStringList> result;
        for (const QJsonObject& call : calls()) {
            QStringList argv;
            for (const QJsonValue& v : call.value("argv").toArray()) argv << v.toString();
            result << argv;
        }
        return result;
    }
    void clearCalls() const { QFile::remove(prefix + QStringLiteral("/calls.jsonl")); }
};

// What the answerer saw of one error report.
struct Report {
    QString title;
    QString details;
    QString report;
};

class ModalAnswerer : public QObject {
  public:
    QList<Report> reports;
    QStringList outputs;  // the output dialogs' texts once their runs ended
    QStringList messages; // message boxes
    QStringList answers;  // texts given to prompts, in order (a null text cancels)
    // Called on every look while an output dialog's run goes on.
    std::function<void(PackageOutputDialog*)> whileRunning;
    // Called when an installer dialog is open; rejects it when unset.
    std::function<void(CondaInstaller*)> onInstaller;
    // Clicks OK in an error report instead of recording its diagnostics.
    QTimer timer;

    ModalAnswerer() {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, &ModalAnswerer::look);
        timer.start();
    }

    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* error = qobject_cast<EnhancedErrorDialog*>(modal)) {
            Report r;
            r.title = error->windowTitle();
            if (auto* box = error->findChild<QTextEdit*>()) r.details = box->toPlainText();
            r.report = error->generateReport();
            reports << r;
            error->accept();
        } else if (auto* output = qobject_cast<PackageOutputDialog*>(modal)) {
            if (output->state() == 1) {
                outputs << output->outputText();
                QMetaObject::invokeMethod(output, "closeDialog");
            } else if (whileRunning) {
                whileRunning(output);
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->text();
            box->accept();
        } else if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
            const QString text = answers.isEmpty() ? QString() : answers.takeFirst();
            if (text.isNull()) {
                prompt->reject();
            } else {
                prompt->setTextValue(text);
                prompt->accept();
            }
        } else if (auto* installer = qobject_cast<CondaInstaller*>(modal)) {
            if (onInstaller)
                onInstaller(installer);
            else
                installer->reject();
        }
    }
};

} // namespace conda_test
