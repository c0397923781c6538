// The viewer's main window: loading and saving the picture, JPEG and EPS
// export, printing, properties, About, the pending commands of a command
// line and the link to the IDE over a local socket.
#pragma once

#include <QtCore/QByteArray>
#include <QtWidgets/QMainWindow>

class DrawView;
class QAction;
class QLocalSocket;

class AppWindow : public QMainWindow {
    Q_OBJECT
  public:
    AppWindow();
    ~AppWindow() override;

    void setDrawView(DrawView* view) { drawView = view; }
    void load(const QString& name);
    void writeData(const QString& text);
    void checkDeleteTempFile();
    // Ends the program once the commands are done (also before the event
    // loop runs).
    void quitProgram();
    // Runs the commands of the program's own command line; link messages
    // that arrive meanwhile are handled after them.
    void runStartupCommands();

  public slots:
    void choose();
    void ExportJpeg();
    void ExportEPS();

  private slots:
    void saveAs();
    void print();
    void backclr();
    void savesettings();
    void refresh();
    void resetaspect();
    void fileProperties();
    void about();
    void readData();
    void deleteSocket();

  protected:
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void buildMenus();
    // The output name of a conversion, or empty when none was chosen.
    QString conversionName(unsigned command, const char* caption, const char* filter,
                           const char* ext);
    void handleMessage(const QString& text);
    void storeGeometry();

    DrawView* drawView = nullptr;
    QLocalSocket* socket = nullptr;
    // Bytes received from the IDE and not yet handled as whole messages.
    QByteArray received;
    bool reading = false;
    QAction* whiteBackground = nullptr;
};
