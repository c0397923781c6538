// Source documents and their files: codecs, byte-order marks and line
// endings kept through a load and a save, untitled names, the questions
// about changes made by other programs, saves that write nothing, a failed
// write, files too large to edit, lexers by suffix, margins and run messages.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <Qsci/qscilexer.h>

#include <csignal>
#include <sys/resource.h>

#include "editor/sourcedocument.h"
#include "editor_env.h"
#include "engine/commandaction.h"
#include "qttest.h"

static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The first seven bytes of a file, however large it is.
QByteArray readHead(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(7) : QByteArray("<unreadable>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Moves a file's modification time, as another program's write would.
void touch(const QString& path, int secondsAhead) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(secondsAhead),
                          QFileDevice::FileModificationTime));
}

// Answers the next message box with `button` and records its text.
struct BoxAnswer {
    QString text;
    int boxes = 0;
};

void answerNextBox(QMessageBox::StandardButton button, BoxAnswer* seen) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, button, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen->text = box->text();
        ++seen->boxes;
        box->button(button)->click();
        timer->deleteLater();
    });
    timer->start();
}

// Runs f with writes past `bytes` refused, as a full disk refuses them
// (SIGXFSZ ignored, so that the write fails instead); the old file-size
// limit is back afterwards.
template <typename F> bool underFileSizeLimit(rlim_t bytes, F f) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool result = f();
    setrlimit(RLIMIT_FSIZE, &old);
    return result;
}

} // namespace

class SourceDocumentTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        QVERIFY(m_dir.isValid());
    }

    // First: the name counter is process-wide and never reset.
    void untitledNamesSkipExistingFiles() {
        const QString old = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        writeAll("untitled1.oss", "x = 1;\n");
        SourceDocument a;
        SourceDocument b;
        a.newFile(QString());
        b.newFile(QString());
        QCOMPARE(a.fileName(), QString("untitled2.oss"));
        QCOMPARE(b.fileName(), QString("untitled3.oss"));
        QVERIFY(a.isUntitled());
        QDir::setCurrent(old);
    }

    void aNewPathIsDeliveredQueued() {
        // Views on other threads and later passes of the event loop get the
        // old and the new path by value; a spy records them by type name.
        SourceDocument doc;
        doc.setFileName(m_dir.filePath("before.oss"));
        QSignalSpy spy(&doc, SIGNAL(filePathChanged(Utils::FileName, Utils::FileName)));
        QVERIFY(spy.isValid());
        QObject context;
        QStringList queued;
        QVERIFY(connect(
            &doc, &SourceDocument::filePathChanged, &context,
            [&](Utils::FileName from, Utils::FileName to) {
                queued << from.toString() << to.toString();
            },
            Qt::QueuedConnection));
        doc.setFileName(m_dir.filePath("after.oss"));
        QVERIFY(queued.isEmpty());
        const QStringList both{m_dir.filePath("before.oss"), m_dir.filePath("after.oss")};
        QTRY_COMPARE(queued, both);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).value<Utils::FileName>().toString(), both.at(1));
    }

    void loadAndSaveKeepTheFileFormat_data() {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("saved");
        const QString e = QString::fromUtf8("\xc3\xa9");
        QTest::newRow("utf-8") << QByteArray("UTF-8") << QByteArray("s = \"\xc3\xa9\";\n")
                               << QString("s = \"%1\";\n").arg(e)
                               << QByteArray("s = \"\xc3\xa9\";\nt = 2;\n");
        QTest::newRow("utf-8 with mark")
            << QByteArray("UTF-8") << QByteArray("\xef\xbb\xbfx = 1;\n") << QString("x = 1;\n")
            << QByteArray("\xef\xbb\xbfx = 1;\nt = 2;\n");
        QTest::newRow("utf-16") << QByteArray("UTF-8")
                                << QByteArray("\xff\xfex\0=\0001\0;\0\n\0", 12) << QString("x=1;\n")
                                << QByteArray("\xff\xfex\0=\0001\0;\0\n\0t\0 \0=\0 \0002\0;\0\n\0",
                                              26);
        QTest::newRow("latin-1") << QByteArray("ISO-8859-1") << QByteArray("s = \"\xe9\";\n")
                                 << QString("s = \"%1\";\n").arg(e)
                                 << QByteArray("s = \"\xe9\";\nt = 2;\n");
        QTest::newRow("crlf") << QByteArray("UTF-8") << QByteArray("a = 1;\r\nb = 2;\r\n")
                              << QString("a = 1;\nb = 2;\n")
                              << QByteArray("a = 1;\r\nb = 2;\r\nt = 2;\r\n");
    }

    void loadAndSaveKeepTheFileFormat() {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        const QString file = path(QString("format_%1.oss").arg(QTest::currentDataTag()));
        writeAll(file, bytes);
        SourceDocument doc;
        doc.setCodec(QTextCodec::codecForName(codec));
        QVERIFY(doc.loadFile(file));
        QCOMPARE(doc.text(), text);
        QVERIFY(!doc.hasDecodingError());
        QVERIFY(!doc.isModified());
        doc.append("t = 2;");
        QVERIFY(doc.isModified());
        QVERIFY(doc.save());
        QCOMPARE(readAll(file), saved);
        QVERIFY(!doc.isModified());
        // The final line feed went into the editor's text too.
        QVERIFY(doc.text().endsWith("t = 2;\n"));
    }

    void anEmptyDocumentSavesOneLineFeed() {
        SourceDocument doc;
        QString error;
        QVERIFY(doc.saveFile(&error, path("empty.oss")));
        QCOMPARE(readAll(path("empty.oss")), QByteArray("\n"));
        QCOMPARE(doc.fileName(), QDir::toNativeSeparators(path("empty.oss")));
        QVERIFY(!doc.isUntitled());
    }

    void theExternalChangeQuestionIsAskedOnce() {
        const QString file = path("outside.oss");
        writeAll(file, "x = 1;\n");
        SourceDocument doc;
        QVERIFY(doc.loadFile(file));
        QVERIFY(doc.checkReload()); // unchanged: no question
        writeAll(file, "x = 2;\n");
        touch(file, 5);
        BoxAnswer seen;
        answerNextBox(QMessageBox::No, &seen);
        QVERIFY(doc.checkReload());
        QCOMPARE(seen.boxes, 1);
        QCOMPARE(seen.text, "The file " + doc.fileName() +
                                " has been changed outside of ORVIK. Would you like to reload "
                                "from disk?");
        QCOMPARE(doc.text(), QString("x = 1;\n"));
        // Not asked again for the same time.
        QVERIFY(doc.checkReload());
        QCOMPARE(seen.boxes, 1);
        // Once forgotten, asked again; Yes reloads.
        doc.resetLastModified();
        answerNextBox(QMessageBox::Yes, &seen);
        // The flag is armed again by setting the name.
        doc.setFileName(file);
        doc.resetLastModified();
        QVERIFY(doc.checkReload());
        QCOMPARE(seen.boxes, 2);
        QCOMPARE(doc.text(), QString("x = 2;\n"));
    }

    // Refreshing an unchanged document reloads without a question; a
    // changed one asks first.
    void refreshingFromDisk() {
        const QString file = path("refresh.oss");
        writeAll(file, "x = 1;\n");
        SourceDocument doc;
        QVERIFY(doc.loadFile(file));
        writeAll(file, "x = 2;\n");
        touch(file, 5);
        doc.refreshFromDisk();
        QCOMPARE(doc.text(), QString("x = 2;\n"));
        doc.append("y = 3;\n");
        writeAll(file, "x = 4;\n");
        touch(file, 10);
        BoxAnswer seen;
        answerNextBox(QMessageBox::No, &seen);
        doc.refreshFromDisk();
        QCOMPARE(seen.boxes, 1);
        QCOMPARE(doc.text(), QString("x = 2;\ny = 3;\n"));
    }

    void keysTheDocumentHandles() {
        SourceDocument doc;
        QSignalSpy navigation(&doc, &SourceDocument::navbarEventCaught);
        QSignalSpy focus(&doc, &SourceDocument::receivingFocus);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(doc.event(&tab));
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(doc.event(&back));
        QCOMPARE(navigation.count(), 2);
        QFocusEvent in(QEvent::FocusIn);
        doc.event(&in);
        QCOMPARE(focus.count(), 1);
        // Focus gave the lexer an API object.
        QVERIFY(doc.lexer() == nullptr || doc.lexer()->apis() != nullptr);
    }

    void aVanishedFileAsksToClose() {
        const QString file = path("vanish.oss");
        writeAll(file, "x = 1;\n");
        SourceDocument doc;
        QVERIFY(doc.loadFile(file));
        QFile::remove(file);
        QSignalSpy closing(&doc, &SourceDocument::requestDelete);
        BoxAnswer seen;
        answerNextBox(QMessageBox::No, &seen);
        QVERIFY(doc.checkReload());
        QCOMPARE(seen.text, "The file " + doc.fileName() +
                                " does not exist anymore. Would you like to close this file?");
        QCOMPARE(closing.count(), 0);
        QCOMPARE(doc.text(), QString("x = 1;\n"));
        // Saving recreates it.
        doc.append("y = 2;\n");
        QVERIFY(doc.save());
        QCOMPARE(readAll(file), QByteArray("x = 1;\ny = 2;\n"));
        QFile::remove(file);
        answerNextBox(QMessageBox::Yes, &seen);
        QVERIFY(!doc.checkReload());
        QCOMPARE(closing.count(), 1);
    }

    // Save never replaces a file that another program changed since it was
    // read with an unedited document's text, and asks before an edited one's.
    void saveNeverOverwritesAnotherProgramsChangesUnasked() {
        const QString file = path("other.oss");
        writeAll(file, "x = 1;\n");
        SourceDocument doc;
        QVERIFY(doc.loadFile(file));
        writeAll(file, "x = 99;\n");
        touch(file, 5);
        // Unedited: the other program's text stays, and nothing is asked (a
        // question would wait here for ever).
        BoxAnswer seen;
        QVERIFY(!doc.save());
        QCOMPARE(seen.boxes, 0);
        QCOMPARE(readAll(file), QByteArray("x = 99;\n"));

        doc.append("y = 2;\n");
        answerNextBox(QMessageBox::No, &seen);
        QVERIFY(!doc.save());
        QCOMPARE(seen.boxes, 1);
        QVERIFY(seen.text.startsWith("The file " + doc.fileName() +
                                     " has been changed outside of ORVIK."));
        QCOMPARE(readAll(file), QByteArray("x = 99;\n"));
        QVERIFY(doc.isModified());
        answerNextBox(QMessageBox::Yes, &seen);
        QVERIFY(doc.save());
        QCOMPARE(readAll(file), QByteArray("x = 1;\ny = 2;\n"));
        // Saved: the next change on disk is measured from now.
        doc.append("z = 3;\n");
        QVERIFY(doc.save());
        QCOMPARE(seen.boxes, 2);
    }

    // Save writes nothing only when the file holds the editor's text: a
    // file removed behind the document's back comes back, edited or not,
    // and a forgotten time (the encoding selector's save) writes too.
    void saveWritesWhatTheDiskLacks_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("unchanged") << false << "" << false << QByteArray("x = 1;\n");
        QTest::newRow("unchanged, edited") << true << "" << true << QByteArray("x = 1;\ny = 2;\n");
        QTest::newRow("vanished") << false << "remove" << true << QByteArray("x = 1;\n");
        QTest::newRow("vanished, edited")
            << true << "remove" << true << QByteArray("x = 1;\ny = 2;\n");
        QTest::newRow("time forgotten") << false << "forget" << true << QByteArray("x = 1;\n");
        QTest::newRow("time forgotten, edited")
            << true << "forget" << true << QByteArray("x = 1;\ny = 2;\n");
    }

    void saveWritesWhatTheDiskLacks() {
        QFETCH(bool, edit);
        QFETCH(QString, disk);
        QFETCH(bool, saved);
        QFETCH(QByteArray, bytes);
        const QString file = path("lacks.oss");
        writeAll(file, "x = 1;\n");
        // An hour old, so that a write shows in the file's time.
        touch(file, -3600);
        const QDateTime before = QFileInfo(file).lastModified();
        SourceDocument doc;
        QVERIFY(doc.loadFile(file));
        if (edit) doc.append("y = 2;\n");
        if (disk == "remove") QVERIFY(QFile::remove(file));
        if (disk == "forget") doc.resetLastModified();
        // No question is asked: one would be answered No and counted.
        int boxes = 0;
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&boxes] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                box->button(QMessageBox::No)->click();
            }
        });
        answerer.start(10);
        QCOMPARE(doc.save(), saved);
        QCOMPARE(boxes, 0);
        QCOMPARE(readAll(file), bytes);
        QCOMPARE(QFileInfo(file).lastModified() != before, saved);
        QVERIFY(!doc.isModified());
        // Written once, the next save has nothing to write.
        QVERIFY(!doc.save());
        QFile::remove(file);
    }

    // A write the system refuses (here: past the file-size limit) leaves the
    // old file byte for byte, and the document's name and modified state.
    void aFailedWriteKeepsTheOldFile() {
        const QString file = path("limit.oss");
        writeAll(file, "x = 1;\n");
        SourceDocument doc;
        QVERIFY(doc.loadFile(file));
        doc.append(QString(4096, QLatin1Char('a')) + ";\n");
        QString error;
        const bool ok = underFileSizeLimit(1024, [&] { return doc.saveFile(&error, QString()); });
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(file), QByteArray("x = 1;\n"));
        QVERIFY(doc.isModified());
        QCOMPARE(doc.fileName(), QDir::toNativeSeparators(file));
        // A directory that does not exist.
        QVERIFY(!doc.saveFile(&error, path("no/such/dir/x.oss")));
        QCOMPARE(doc.fileName(), QDir::toNativeSeparators(file));
    }

    // A save of the editor's own that the disk refuses (a full disk, taken
    // here as the file-size limit) shows the error, and the document keeps
    // its edits, modified, with the old file as it was.
    void aFailedSaveSaysWhy() {
        const QString file = path("full.oss");
        writeAll(file, "x = 1;\n");
        SourceDocument doc;
        QVERIFY(doc.loadFile(file));
        doc.append(QString(4096, QLatin1Char('b')) + ";\n");
        const QString edited = doc.text();
        BoxAnswer seen;
        answerNextBox(QMessageBox::Ok, &seen);
        const bool saved = underFileSizeLimit(1024, [&] { return doc.save(); });
        QVERIFY(!saved);
        QCOMPARE(seen.boxes, 1);
        QVERIFY2(seen.text.startsWith("Cannot write file " + QDir::toNativeSeparators(file)),
                 qPrintable(seen.text));
        QCOMPARE(seen.text, doc.lastErrorString());
        QVERIFY(doc.isModified());
        QCOMPARE(doc.text(), edited);
        QCOMPARE(readAll(file), QByteArray("x = 1;\n"));
    }

    // A file the editor cannot hold (sparse files under the build tree) is
    // refused before anything is read, with a message that says why and how
    // large it is: the document stays untitled and empty, so that Ctrl+S
    // after typing asks for a name (Save As) and writes nothing over the file.
    void aFileTooLargeToEditIsRefused_data() {
        QTest::addColumn<qint64>("size");
        QTest::newRow("2 GiB and a byte") << (qint64(2) << 30) + 1;
        QTest::newRow("a byte past the limit") << SourceDocument::MaxFileBytes + 1;
    }

    void aFileTooLargeToEditIsRefused() {
        QFETCH(qint64, size);
        QTemporaryDir dir(QStringLiteral(ORVIK_TEST_BINARY_DIR "/big-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("big.oss"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write("x = 1;\n"), qint64(7));
            QVERIFY(f.resize(size));
        }
        SourceDocument doc;
        BoxAnswer seen;
        answerNextBox(QMessageBox::Ok, &seen);
        QVERIFY(!doc.loadFile(file));
        QCOMPARE(seen.boxes, 1);
        QVERIFY2(seen.text.startsWith("The file " + QDir::toNativeSeparators(file) +
                                      " is too large to edit: it holds "),
                 qPrintable(seen.text));
        QVERIFY2(seen.text.contains("(" + QString::number(size) + " bytes)"),
                 qPrintable(seen.text));
        QCOMPARE(seen.text, doc.lastErrorString());
        QVERIFY(doc.isUntitled());
        QVERIFY(doc.fileName() != QDir::toNativeSeparators(file));
        QCOMPARE(doc.text(), QString());
        doc.append(QStringLiteral("typed\n"));
        QString error;
        QVERIFY(!doc.saveFile(&error, QString()));
        QCOMPARE(QFileInfo(file).size(), size);
        QCOMPARE(readHead(file), QByteArray("x = 1;\n"));
    }

    // A file that grew past the limit since it was read is not reloaded: the
    // editor keeps its text, and a save asks before it writes over the file.
    void aFileThatGrewTooLargeIsNotReloaded() {
        QTemporaryDir dir(QStringLiteral(ORVIK_TEST_BINARY_DIR "/grown-XXXXXX"));
        const QString file = dir.filePath(QStringLiteral("grown.oss"));
        writeAll(file, "x = 1;\n");
        SourceDocument doc;
        QVERIFY(doc.loadFile(file));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(SourceDocument::MaxFileBytes + 1));
        }
        touch(file, 5);
        BoxAnswer seen;
        answerNextBox(QMessageBox::Ok, &seen);
        QSignalSpy finished(&doc, &SourceDocument::reloadFinished);
        QString error;
        QVERIFY(!doc.reload(&error));
        QCOMPARE(seen.boxes, 1);
        QVERIFY(error.contains(" is too large to edit: "));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(doc.text(), QString("x = 1;\n"));
        QCOMPARE(doc.fileName(), QDir::toNativeSeparators(file));
        doc.append(QStringLiteral("y = 2;\n"));
        answerNextBox(QMessageBox::No, &seen);
        QVERIFY(!doc.save());
        QCOMPARE(seen.boxes, 2);
        QCOMPARE(QFileInfo(file).size(), SourceDocument::MaxFileBytes + 1);
        QCOMPARE(readHead(file), QByteArray("x = 1;\n"));
    }

    void anUnreadableFileFailsToLoad() {
        SourceDocument doc;
        QVERIFY(!doc.loadFile(QString()));
        QVERIFY(!doc.loadFile(path("missing.oss")));
    }

    void aNullCodecChangesNothing() {
        const QString file = path("codec.oss");
        writeAll(file, "x = 1;\n");
        SourceDocument doc;
        QVERIFY(doc.loadFile(file));
        const QTextCodec* before = doc.codec();
        QString error;
        QVERIFY(!doc.reloadWithCodec(&error, nullptr));
        QCOMPARE(doc.codec(), before);
        QCOMPARE(doc.text(), QString("x = 1;\n"));
    }

    void lexersBySuffix_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("language");
        QTest::newRow("c") << "a.c"
                           << "C++";
        QTest::newRow("upper H") << "a.H"
                                 << "C++";
        QTest::newRow("java") << "a.java"
                              << "Java";
        QTest::newRow("js") << "a.js"
                            << "JavaScript";
        QTest::newRow("xhtml") << "a.xhtml"
                               << "HTML";
        QTest::newRow("lua") << "a.lua"
                             << "Lua";
        QTest::newRow("css") << "a.css"
                             << "CSS";
        QTest::newRow("pl") << "a.pl"
                            << "Perl";
        QTest::newRow("ddl") << "a.ddl"
                             << "SQL";
        QTest::newRow("xml") << "a.xml"
                             << "XML";
        QTest::newRow("txt") << "data.TXT"
                             << "";
        QTest::newRow("plot") << "a.plot"
                              << "";
        QTest::newRow("oss") << "a.oss"
                             << "ORVIK";
        QTest::newRow("none") << "makefile"
                              << "ORVIK";
    }

    void lexersBySuffix() {
        QFETCH(QString, file);
        QFETCH(QString, language);
        SourceDocument doc;
        doc.setFileName(path(file));
        QSignalSpy added(&doc, &SourceDocument::customLexerAdded);
        doc.updateLexer();
        QCOMPARE(doc.lexer() ? QString(doc.lexer()->language()) : QString(), language);
        QCOMPARE(added.count(), language.isEmpty() ? 0 : 1);
        // The same language again changes nothing.
        QsciLexer* lexer = doc.lexer();
        doc.updateLexer();
        QCOMPARE(doc.lexer(), lexer);
    }

    void anUnnamedDocumentGetsTheOrvikLexer() {
        SourceDocument doc;
        doc.updateLexer();
        QVERIFY(doc.lexer());
        QCOMPARE(QString(doc.lexer()->language()), QString("ORVIK"));
    }

    void theLineNumberMarginHasOneDigitToSpare() {
        SourceDocument doc;
        const QFontMetrics metrics(doc.lexer() ? doc.lexer()->font(0) : doc.font());
        doc.setText(QString(998, QLatin1Char('\n'))); // 999 lines
        QCOMPARE(doc.lines(), 999);
        QCOMPARE(doc.marginWidth(2), metrics.horizontalAdvance("0000"));
        doc.append("\n");
        QCOMPARE(doc.marginWidth(2), metrics.horizontalAdvance("00000"));
    }

    void marginClicksAskForMarks() {
        SourceDocument doc;
        QSignalSpy breakpoints(&doc, &SourceDocument::breakpointRequested);
        QSignalSpy bookmarks(&doc, &SourceDocument::bookmarkRequested);
        emit doc.marginClicked(1, 4, Qt::NoModifier);
        emit doc.marginClicked(2, 5, Qt::ShiftModifier);
        emit doc.marginClicked(1, 6, Qt::ControlModifier);
        QCOMPARE(breakpoints.count(), 1);
        QCOMPARE(breakpoints.at(0), QVariantList({1, 4}));
        QCOMPARE(bookmarks.count(), 2);
        QCOMPARE(bookmarks.at(1), QVariantList({1, 6}));
        QVERIFY(doc.SendScintilla(QsciScintillaBase::SCI_GETMARGINSENSITIVEN, 1UL));
        QVERIFY(doc.SendScintilla(QsciScintillaBase::SCI_GETMARGINSENSITIVEN, 2UL));
    }

    void runMessagesAreListedOnce() {
        SourceDocument doc;
        doc.setText("a;\nb;\nc;\n");
        MarkerMessage m;
        m.line = 1;
        m.marker = SourceDocument::RunErrorMarker;
        m.text = "G0047: Undefined symbol";
        doc.addRunMessage(m);
        doc.addRunMessage(m);
        QCOMPARE(doc.runMessages(1).size(), 1);
        QCOMPARE(doc.markersAtLine(1), 1u << SourceDocument::RunErrorMarker);
        doc.clearRunMessages();
        QCOMPARE(doc.markersAtLine(1), 0u);
        QVERIFY(doc.runMessages(1).isEmpty());
    }

    void theSplitViewSharesTheRecord() {
        const QString file = path("shared.oss");
        writeAll(file, "x = 1;\n");
        auto* primary = new SourceDocument;
        QVERIFY(primary->loadFile(file));
        auto* second = new SourceDocument(primary, nullptr);
        QCOMPARE(second->fileName(), primary->fileName());
        primary->setCodec(QTextCodec::codecForName("ISO-8859-1"));
        QCOMPARE(second->codec(), primary->codec());
        delete primary;
        // The record lives on with the last view.
        QCOMPARE(second->fileName(), QDir::toNativeSeparators(file));
        delete second;
    }
};

ORVIK_QT_TEST(SourceDocumentTest)

#include "sourcedocument_test.moc"
