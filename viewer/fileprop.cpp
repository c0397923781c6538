/*
 * Shows the path, name, size and segment count of the current file in a small dialog. The
 * constructor builds the labels and fills them with placeholders through languageChange(); Init()
 * then replaces these with the values from the viewer's global state, so it has to run before the
 * dialog is shown.
 */
#include "fileprop.h"

#include "viewerstate.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

FileProp::FileProp(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name);
    setModal(modal);
    setMinimumSize(452, 158);
    groupBox1 = new QGroupBox(this);
    groupBox1->setObjectName("groupBox1");
    auto* grid = new QGridLayout(groupBox1);
    // The order here must match the names below and the captions in languageChange(), since all
    // are paired by index.
    QLabel** values[] = {&textFilenameOrig, &textFilename, &textFilesize, &textVectorcnt};
    const char* names[] = {"textFilenameOrig", "textFilename", "textFilesize", "textVectorcnt"};
    for (int i = 0; i < 4; ++i) {
        captions[i] = new QLabel(groupBox1);
        *values[i] = new QLabel(groupBox1);
        (*values[i])->setObjectName(names[i]);
        grid->addWidget(captions[i], i, 0);
        grid->addWidget(*values[i], i, 1);
    }
    butOk = new QPushButton(this);
    butOk->setObjectName("butOk");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(groupBox1);
    layout->addWidget(butOk, 0, Qt::AlignHCenter);
    connect(butOk, &QPushButton::clicked, this, &FileProp::butOk_clicked);
    // Comes last because it writes to every label and the button, which must exist by then.
    languageChange();
}

void FileProp::languageChange() {
    setWindowTitle("File Properties");
    const char* texts[] = {"Full Path:", "Filename:", "File Size:", "Vector Count:"};
    for (int i = 0; i < 4; ++i) captions[i]->setText(texts[i]);
    // These overwrite whatever Init() has set, so Init() must follow any later call.
    textFilenameOrig->setText("filename1");
    textFilename->setText("filename1");
    textFilesize->setText("filesize");
    textVectorcnt->setText("vector count");
    butOk->setText("Ok");
}

void FileProp::Init() {
    char number[32];
    textFilenameOrig->setText(QString::fromLocal8Bit(gszWqmfileOrig));
    textFilename->setText(QString::fromLocal8Bit(gszWqmfileName));
    // The buffer can be used twice because arg() has already copied the first number into a
    // QString.
    FormatInteger(long(gdwFilesize), number);
    textFilesize->setText(QString("%1 bytes").arg(number));
    // The count belongs to the latest drawing: ViewerWqmMeta::BeginPicture() restarts it at 0.
    FormatInteger(gdwVectorCnt, number);
    textVectorcnt->setText(QString("%1 line segments").arg(number));
}

void FileProp::butOk_clicked() {
    done(0);
}
