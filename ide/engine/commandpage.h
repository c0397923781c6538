// The page of the Command mode: the console in which the user types
// commands, reads program output and answers programs that wait for input,
// with a line and column label. The page filters every key for the console
// and decides by the bridge's execution state what the key does. The
// console sits in the page's program-output dock inside its main area;
// the main window moves it to the dock of the page in front.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QMainWindow>

#include "pages/orvikpage.h"

class QLabel;
class QKeyEvent;
class QMenu;
class MainWindow;
class OVProgramOutput;

class CommandPage : public OrvikPage {
    Q_OBJECT

  public:
    explicit CommandPage(MainWindow* parent = nullptr);
    ~CommandPage() override;

    Core::Id pageId() const override { return Core::Id("Command"); }
    QVector<int> pageActionIds() const override;

    OVProgramOutput* console() const { return m_console; }
    // What moves between the pages' program-output docks.
    QWidget* consoleWidget() const;
    // The font of the console's text (its lexer's default style).
    QFont consoleFont() const;
    QLabel* positionLabel() const { return m_positionLabel; }
    QMainWindow* mainArea() const { return m_mainArea; }
    QMenu* consoleMenu() const { return m_consoleMenu; }

    // The settings key of the page's own values ("26/x64/commandwindow/...").
    static QString settingsKey(const QString& name);

    // The PC console's key code of a Qt key with its modifiers: characters
    // as their code, extended keys as 1000 plus the keyboard scan code.
    static int translateKey(int key, int modifiers);

    bool eventFilter(QObject* watched, QEvent* event) override;

  public slots:
    void setPageFont(const QFont& font) override;
    void writeCustomSettings();
    void setCursorPositionLabel(int line, int index);
    void showPGMContextMenu(const QPoint& point);
    void pgmPaste();
    void readCustomSettings();

  private:
    bool handleCommandKey(QKeyEvent* event);
    bool handleLineKey(QKeyEvent* event);

    OVProgramOutput* m_console = nullptr;
    QMainWindow* m_mainArea = nullptr;
    QMenu* m_consoleMenu = nullptr;
    QLabel* m_positionLabel = nullptr;
};
