// The meta-objects of the engine/ classes that the tables describe.
#include "classregistry.h"

#include "debugger/debugeventthread.h"
#include "debugger/debugmode.h"
#include "debugger/debugpage.h"
#include "debugger/watchvarslist.h"
#include "engine/commandaction.h"
#include "engine/commandhistoryfilter.h"
#include "engine/commandmode.h"
#include "engine/commandpage.h"
#include "engine/orvikthread.h"
#include "engine/ovprogramoutput.h"
#include "engine/sleepthread.h"

void addMetaObjects_engine(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("CommandAction"), &CommandAction::staticMetaObject);
    all.insert(QStringLiteral("CommandHistoryFilter"), &CommandHistoryFilter::staticMetaObject);
    all.insert(QStringLiteral("CommandMode"), &CommandMode::staticMetaObject);
    all.insert(QStringLiteral("CommandPage"), &CommandPage::staticMetaObject);
    all.insert(QStringLiteral("DebugEventThread"), &DebugEventThread::staticMetaObject);
    all.insert(QStringLiteral("DebugMode"), &DebugMode::staticMetaObject);
    all.insert(QStringLiteral("DebugPage"), &DebugPage::staticMetaObject);
    all.insert(QStringLiteral("ExecuteThread"), &ExecuteThread::staticMetaObject);
    all.insert(QStringLiteral("OVProgramOutput"), &OVProgramOutput::staticMetaObject);
    all.insert(QStringLiteral("OrvikThread"), &OrvikThread::staticMetaObject);
    all.insert(QStringLiteral("SleepThread"), &SleepThread::staticMetaObject);
    all.insert(QStringLiteral("WatchVarsList"), &WatchVarsList::staticMetaObject);
}
