#include "shell/mainwindow.h"

#include <QtGui/QKeySequence>
#include <QtGui/QScreen>
#include <QtWidgets/QAction>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "shell/version.h"

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), m_arguments(arguments) {
    setMinimumSize(400, 300);
    setWindowTitle(
        QStringLiteral("ORVIK %1.%2").arg(orvik::VERSION_MAJOR).arg(orvik::VERSION_MINOR));

    m_exitAction = new QAction(tr("E&xit"), this);
    m_exitAction->setStatusTip(tr("Exit ORVIK"));
    // The platform's Quit keys, and Ctrl+Q also where the platform has none
    // (Windows-style key schemes, which the offscreen platform uses).
    QList<QKeySequence> exitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    const QKeySequence ctrlQ(QStringLiteral("Ctrl+Q"));
    if (!exitKeys.contains(ctrlQ)) exitKeys.prepend(ctrlQ);
    m_exitAction->setShortcuts(exitKeys);
    m_exitAction->setMenuRole(QAction::QuitRole);
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::exitOrvik);
    // Until the menu bar holds it, the window itself carries the action so
    // that its keys work.
    addAction(m_exitAction);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);

    // Three quarters of the screen that holds the window, else 1280 by 720.
    const QScreen* holder = screen();
    const QRect area = holder ? holder->geometry() : QRect();
    if (area.isValid())
        resize(static_cast<int>(std::lround(area.width() * 0.75)),
               static_cast<int>(std::lround(area.height() * 0.75)));
    else
        resize(1280, 720);
}

void MainWindow::exitOrvik() {
    close();
}
