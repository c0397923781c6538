// What the GUI side of the engine bridge offers the engine-side workers: the
// slots that take program output, error records and input requests on the
// GUI thread. The bridge implements it; connectEngineCallbacks wires a
// worker's signals to it.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

struct formatted_error;

class ExecuteCallbackInterface {
  public:
    virtual ~ExecuteCallbackInterface() = default;

    virtual void OrvikErrorOutputProc(char* text) = 0;
    virtual void OrvikFmtErrorOutputProc(formatted_error* record) = 0;
    virtual void OrvikInputCharProc(int* ret) = 0;
    // Answered through InputAnswers, which drops an answer to a request
    // that was given up.
    virtual void OrvikInputCharWaitProc(int* ret) = 0;
    virtual void OrvikInputStringProc(char* pszStr, int len, int* ret) = 0;
    virtual void OrvikGetCurposProc(int* ret) = 0;
    virtual void OrvikProgramOutput(QString output) = 0;
    virtual void OrvikInputCheckProc(int* ret) = 0;
    virtual void showErrorBox(QString title, QString msg) = 0;
};

#define ExecuteCallbackInterface_iid "ORVIK.Execute.ExecuteCallbackInterface"
Q_DECLARE_INTERFACE(ExecuteCallbackInterface, ExecuteCallbackInterface_iid)
