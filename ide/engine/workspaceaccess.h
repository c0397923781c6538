// The one place where the IDE's views reach the main workspace's own
// memory: its value slots, its global and structure-definition tables and
// its delete statement. A running program holds the workspace for writing
// and may be waiting for an answer from the GUI thread, so an access opens
// only while the bridge says the engine is idle, and then holds the
// workspace's read lock until it goes. The views never take the lock or
// look at the bridge's state themselves.
//
// Beside it, EngineHookScope gives a thread's engine hooks to a caller for
// a while (a preview's error reports, a deletion's silenced output) and
// puts the thread's own back when it goes; engineOutput and
// engineErrorOutput send a text through the calling thread's hooks.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <cstdint>
#include <memory>

struct ValueDescriptor;
struct StructDefListRecord;
struct WorkspaceHandle_struct;
struct HostHookSet;
struct formatted_error;

class WorkspaceAccess {
  public:
    // One member of one element of a structure value, pointing into the
    // structure's own slots.
    struct StructMember {
        QString name;
        quint32 type = 0;
        const ValueDescriptor* value = nullptr;
    };

    // One global of the session's list: its index there, name and type code.
    struct Global {
        int index = 0;
        QString name;
        quint32 kind = 0;
    };

    WorkspaceAccess();
    ~WorkspaceAccess();
    WorkspaceAccess(const WorkspaceAccess&) = delete;
    WorkspaceAccess& operator=(const WorkspaceAccess&) = delete;

    // False while a program runs or waits for input, and without a
    // workspace: every reader below then finds nothing.
    bool isOpen() const { return m_handle != nullptr; }
    explicit operator bool() const { return isOpen(); }

    // The globals of the session, in its order.
    QVector<Global> globals() const;
    // A value of the session by name: a local of the frame the debugger
    // stands in first unless globalsOnly. isLocal and asScalar (a scalar
    // member viewed in its slot's inline word) may be null.
    ValueDescriptor* findValue(const QByteArray& name, bool globalsOnly, bool* isLocal,
                               bool* asScalar) const;
    // The structure definition's name of the global at symbolIndex (the
    // index of the global table's names), empty for none.
    QString structTypeName(int symbolIndex) const;
    // The structure definitions and library index of the workspace, for
    // completions; the caller frees it with struct_def_list_record_free.
    StructDefListRecord* structDefinitions() const;

    // The members of element (0-based, row-major) of a structure value;
    // empty for another value or an element outside it.
    static QVector<StructMember> structMembers(const ValueDescriptor* structure, qint64 element);

    // The workspace's missing-value text ("." without a workspace). It is
    // read without the lock: the grids paint it while a program runs, and
    // it is a bounded text of fixed place that only the missing-value
    // setting changes.
    static QString missingValueText();

    // Deletes the globals that name matches, as the delete statement does,
    // with the engine's "Deleted..." lines kept off the console; nothing
    // while the engine is busy. Returns how many went.
    static int deleteGlobals(const QString& name);

  private:
    WorkspaceHandle_struct* m_handle = nullptr;
};

class EngineHookScope {
  public:
    using TextHook = void (*)(const char* text);
    using RecordHook = void (*)(const formatted_error* record);

    EngineHookScope();
    ~EngineHookScope();
    EngineHookScope(const EngineHookScope&) = delete;
    EngineHookScope& operator=(const EngineHookScope&) = delete;

    // While the scope lives, the thread's error text and formatted error
    // records go to these functions.
    void setErrorHooks(TextHook errorText, RecordHook errorRecord);
    // While the scope lives, the thread's engine output goes nowhere.
    void clearOutputHook();

  private:
    std::unique_ptr<HostHookSet> m_saved;
};

// A text through the calling thread's engine output or error hook, in the
// IDE's text encoding.
void engineOutput(const QString& text);
void engineErrorOutput(const QString& text);
