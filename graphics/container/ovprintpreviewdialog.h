// A print preview of a graph container beside the controls of its export
// settings (size, unit, resolution, fitting the page). The library offers
// it to hosts; the printing of the container goes through the toolkit's own
// preview dialog.
#pragma once

#include <QtWidgets/QDialog>

class GraphicsContainer;
class OVUnitGraphicsView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;

class OVPrintPreviewDialog : public QDialog {
    Q_OBJECT

  public:
    OVPrintPreviewDialog(GraphicsContainer* container, QPrinter* printer,
                         Qt::WindowFlags flags = Qt::WindowFlags());

    // Sizes the preview from the container on every opening and runs the
    // dialog.
    int exec() override;
    OVUnitGraphicsView* previewView() const { return preview; }

  public slots:
    void accept() override;

  signals:
    void paintRequested(QPrinter* printer);

  private slots:
    void updateSceneInformation();
    void checkDimensions(bool fixedAspectRatio);
    void checkWidth();
    void checkHeight();
    void checkDPI();
    void checkUnits(int index);
    void toggleOptions(bool fitPage);

  private:
    QPrintPreviewWidget* printPreview;
    GraphicsContainer* container;
    QLineEdit* widthEdit;
    QLineEdit* heightEdit;
    QComboBox* unitBox;
    QLineEdit* resolutionEdit;
    QCheckBox* keepAspectBox;
    QCheckBox* fitPageBox;
    OVUnitGraphicsView* preview;
};
