/*
 * Builds a small modal-style report in one pass: the failed command, then an error icon beside the
 * message, then an OK button that accepts the dialog. The window is complete when the constructor
 * returns, so a caller has nothing to set afterwards.
 */
#include "packages/packageerrordialog.h"
#include "framework/utils/stylehelper.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

// Inside the body, command and error mean the parameters, which hide the members of the same name.
PackageErrorDialog::PackageErrorDialog(const QString& command, const QString& error,
                                       QWidget* parent)
    : QDialog(parent), command(command), error(error) {
    setWindowTitle(QStringLiteral("Package Error"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("While executing command:"), this));
    auto* commandRow = new QHBoxLayout;
    commandRow->addSpacing(20);
    // The texts come from outside (a command line, conda's message): escaped
    // so that they show as written.
    commandRow->addWidget(
        new QLabel(QStringLiteral("<pre>%1</pre>").arg(command.toHtmlEscaped()), this));
    layout->addLayout(commandRow);
    layout->addWidget(new QLabel(QStringLiteral("The following error occurred:"), this));
    auto* errorRow = new QHBoxLayout;
    errorRow->addSpacing(20);
    auto* icon = new QLabel(this);
    {
        // The style's picture may be smaller than asked: drawn up to the size.
        const int side = StyleHelper::textScaled(64);
        icon->setPixmap(StyleHelper::iconAtLeast(
                            style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this),
                            QSize(side, side))
                            .pixmap(side, side));
    }
    errorRow->addWidget(icon, 1, Qt::AlignLeft | Qt::AlignTop);
    errorRow->addSpacing(5);
    // Escaping has to come before the line breaks are put in, or the inserted break tags would be
    // escaped too and show as text. The command above needs no such step, since preformatted text
    // keeps its line feeds.
    QString html = error.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    errorRow->addWidget(
        new QLabel(QStringLiteral("<div style='color: red'>%1</div>").arg(html), this), 10,
        Qt::AlignLeft);
    layout->addLayout(errorRow);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok);
    adjustSize();
}
