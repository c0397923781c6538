// The IDE's one top-level window. For now an empty window titled with the
// version; the pages, modes, tool bars and the engine bridge come into it.
#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QMainWindow>

class QAction;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    explicit MainWindow(const QStringList& arguments, QWidget* parent = nullptr);

    // The window's Exit action (the standard Quit keys and Ctrl+Q).
    QAction* exitAction() const { return m_exitAction; }

  private slots:
    void exitOrvik();

  private:
    QStringList m_arguments;
    QAction* m_exitAction = nullptr;
};
