// A page's error output: engine records rendered as HTML fragments, one
// entry each, kept until the main window flushes them into the page's error
// view in one insertion, and the error dock shown on request.
//
// The engine's record header comes first: the engine's headers use words
// that Qt's headers define as macros.
#include "errors.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtCore/QUrl>

#include "common/idehelpers.h"
#include "common/messagetext.h"
#include "pages/dockroom.h"
#include "pages/errorview.h"
#include "pages/orvikpage.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpushbutton.h"
#include "pages/pagebridgeaccess.h"

namespace {

const char* const LinkStyle = "cursor: pointer;";

QString link(const QString& target, const QString& text) {
    return QStringLiteral("<a style=\"%1\" href=\"%2\">%3</a>")
        .arg(QLatin1String(LinkStyle), target, text);
}

// The target of a link to a file: its local-file URL, fully encoded, so
// that no character of the name can end the attribute.
QString fileUrl(const QString& path) {
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

// The source line of a traceback record: the line-th line of the file,
// cut at its first NUL, read as Latin-1 and trimmed; empty when the file
// cannot be read or is shorter.
QString sourceLine(const QString& path, int line) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    QByteArray text;
    for (int n = 1; n <= line; ++n) {
        if (file.atEnd()) return QString();
        text = file.readLine();
    }
    const int nul = text.indexOf('\0');
    if (nul >= 0) text.truncate(nul);
    return QString::fromLatin1(text).trimmed();
}

} // namespace

// The console's message conversion: addresses are found in the text itself,
// so that a link ends where the address does (not at a full stop after it,
// nor in the "&nbsp;" of a following blank), and every kind of line break
// becomes one "<br/>".
QString OrvikPage::messageToHtml(const QString& text, bool nonBreakingSpaces) {
    return plainTextToHtml(text, nonBreakingSpaces);
}

void OrvikPage::appendError(const formatted_error& record) {
    const int kind = static_cast<int>(record.kind);
    const int line = static_cast<int>(record.line);
    const QString text =
        QString::fromLocal8Bit(record.text, qstrnlen(record.text, sizeof record.text));
    const QString name =
        QString::fromLocal8Bit(record.name, qstrnlen(record.name, sizeof record.name));
    const QString file =
        QString::fromLocal8Bit(record.file, qstrnlen(record.file, sizeof record.file));
    const bool boxed = !text.isEmpty() && (kind == 0 || kind == 2);
    QString message;
    QString fragment;

    if (kind != 1 && !text.isEmpty()) {
        message = messageToHtml(text, true);
        const QString quotedName = name.isEmpty() ? QString() : messageToHtml(name, true);
        if (!quotedName.isEmpty())
            message += QStringLiteral("&nbsp;'") + quotedName + QLatin1Char('\'');
        if (kind == 0 || kind == 2) {
            fragment += QStringLiteral(
                "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\" "
                "style=\"margin-bottom:10px;\"><tr><td width=\"24\" style=\"padding: 12px 12px "
                "6px 12px; background-color:#eee; border:1px solid #ccc; text-align:center; "
                "vertical-align:middle; white-space:nowrap;\">");
            fragment += QStringLiteral("<img src=\"%1\" style=\"vertical-align:middle;\"/>")
                            .arg(kind == 0 ? QStringLiteral("qrc:/images/statuserror.png")
                                           : QStringLiteral("qrc:/images/statuswarning.png"));
            fragment += QStringLiteral(
                "</td><td style=\"padding: 12px 12px 6px 12px; background-color:#fff; "
                "border:1px solid #ccc; border-left:0; vertical-align:middle;\">");
        }
        // The number belongs to the message: a record without a text (or a
        // traceback line) shows none, only its file part.
        if (record.number >= 1)
            fragment +=
                QString::asprintf("<b>G%04d</b>&nbsp;:", record.number) + QStringLiteral("&nbsp;");
        if (kind == 3) message = QStringLiteral("<h4>") + message + QStringLiteral("</h4>");
    }
    fragment += message;

    const bool namesFile =
        !file.isEmpty() &&
        (kind != 3 || text.startsWith(QStringLiteral("Currently active call: ")));
    if (namesFile) {
        const QString lineText = QString::number(line);
        const QString path = nativeFilePath(file);
        const QString target = fileUrl(path) + QLatin1Char('#') + lineText;
        // The name is shown as text: escaped, so that it can neither break
        // the view nor carry markup of its own.
        const QString shortName = QFileInfo(path).fileName().toHtmlEscaped();
        const QString lineLink = link(target, QStringLiteral("line ") + lineText);
        if (kind == 1) {
            const QString call = messageToHtml(text, false).trimmed();
            fragment += QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;File ") + shortName;
            if (QFileInfo::exists(path) && line >= 1) {
                fragment += QStringLiteral(", ") + lineLink + QStringLiteral(", in <code>") + call +
                            QStringLiteral("</code>");
                const QString source = messageToHtml(sourceLine(path, line), true);
                if (!source.isEmpty())
                    fragment += QStringLiteral("<br/>") + QStringLiteral("&nbsp;").repeated(8) +
                                QStringLiteral("<code>") + source + QStringLiteral("</code>");
            }
            fragment += QStringLiteral("<br/>");
        } else if (line < 1) {
            fragment += QStringLiteral(" [") +
                        link(fileUrl(path) + QStringLiteral("#0"),
                             QStringLiteral("<i>") + shortName + QStringLiteral("</i>")) +
                        QLatin1Char(']');
        } else {
            fragment += QStringLiteral(" [<i>") + shortName + QStringLiteral("</i>, ") + lineLink +
                        QLatin1Char(']');
            emit requestLineMarker(path, QStringLiteral("<html>") + message, line - 1, kind);
        }
    }

    if (boxed)
        fragment += QStringLiteral("</td></tr></table>") +
                    (record.number >= 1 ? QStringLiteral("<hr>") : QStringLiteral("<br/>"));
    else if (record.number >= 1)
        fragment += QStringLiteral("<hr>");
    if (kind == 4) fragment.prepend(QStringLiteral("<br/>"));
    // The fragment goes into the view as rich text, where a backslash is an
    // ordinary character: it stays single, as the message and the file name
    // hold it.
    if (!fragment.isEmpty()) m_pendingErrors << fragment;
}

void OrvikPage::flushErrorHtml() {
    const QStringList entries = m_pendingErrors;
    m_pendingErrors.clear();
    if (!entries.isEmpty()) m_errorView->appendErrorEntries(entries);
}

void OrvikPage::errorBtnToggled(bool show, bool manualChange) {
    m_errorButton->setChecked(show);
    const bool blocked = m_errorDock->blockSignals(true);
    if (manualChange) {
        m_errorDock->setWantVisible(show);
        m_errorDock->setVisible(show);
        if (show) {
            m_errorDock->raise();
            DockRoom::makeRoom(m_innerWindow, m_errorDock);
        }
    } else if (!show) {
        m_errorDock->hide();
    } else {
        PageBridgeAccess* bridge = PageBridgeAccess::instance();
        if (bridge && bridge->postedErrorOrMessage()) {
            m_errorDock->show();
            m_errorDock->raise();
        }
    }
    m_errorDock->blockSignals(blocked);
}
