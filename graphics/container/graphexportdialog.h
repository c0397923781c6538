// The export settings dialog of a graph container: the size, unit and
// resolution of an export or print, kept in a canvas view of its own under a
// live preview of the canvas. The values are checked on accepting, and
// cancelling puts back the values the dialog was opened with.
#pragma once

#include <QtWidgets/QDialog>

class GraphicsContainer;
class OVUnitGraphicsView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class GraphExportDialog : public QDialog {
    Q_OBJECT

  public:
    explicit GraphExportDialog(GraphicsContainer* container);

    // Prepares and runs the dialog; in print mode it offers to fit the
    // printer page and goes on with "&Next". The dialog's result.
    virtual int exec(bool printMode);
    // The next opening starts from the container's size again.
    void reset() { prepared = false; }
    void backupValues();
    void restoreValues();
    // The size source of the chosen export.
    OVUnitGraphicsView* previewView() const { return preview; }

  public slots:
    void accept() override;
    void reject() override;

  private slots:
    void updateSceneInformation();
    void checkDimensions(bool fixedAspectRatio);
    void checkWidth();
    void checkHeight();
    void checkDPI();
    void checkUnits(int index);
    void toggleOptions(bool fitPage);

  private:
    // The dialog runs through exec(printMode), which prepares it first: the
    // base's exec() stays out of reach.
    using QDialog::exec;
    GraphicsContainer* container;
    QPushButton* exportButton;
    QPushButton* cancelButton;
    QLineEdit* widthEdit;
    QLineEdit* heightEdit;
    QComboBox* unitBox;
    QLineEdit* resolutionEdit;
    QCheckBox* keepAspectBox;
    QCheckBox* fitPageBox;
    OVUnitGraphicsView* preview;
    QString savedWidth;
    QString savedHeight;
    int savedUnit = 0;
    QString savedResolution;
    bool savedKeepAspect = true;
    bool prepared = false;
};
