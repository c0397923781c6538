// A picture file opened from the editor page (the project folders, the
// Open dialog, the recent files) is shown as a picture in a window of its
// own rather than as text in an editor, where its bytes would read as
// control characters.
#pragma once

#include <QtWidgets/QDialog>

// A dialog that is not modal: Escape closes it, as it closes a dialog.
class PictureWindow : public QDialog {
  public:
    // A file whose suffix names an image format that Qt reads and whose
    // first bytes are of that format.
    static bool isPicture(const QString& path);
    // The file's picture in its window, a window of the main window's
    // family that goes when closed; the window already showing the file is
    // raised instead of a second one.
    static PictureWindow* showFile(const QString& path, QWidget* parent);

    QString filePath() const { return m_path; }

  private:
    PictureWindow(const QString& path, QWidget* parent);

    QString m_path;
};
