// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "enorvik.h"
#include "globals.h"
#include "hooks.h"
#include "lib_descriptor.h"
#include "rwlock.h"
#include "strucsup.h"
#include "value.h"
#include "workspace.h"
#include "uidebug/ide_session.h"
#include "values/delete_command.h"

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/workspaceaccess.h"
#include "preferences/preferencesdata.h"

#include <algorithm>
#include <cstring>

namespace {

// A missing bridge counts as busy.
bool engineIdle() {
    CommandAction* bridge = CommandAction::instance();
    return bridge && bridge->state() == CommandAction::ModeIdle;
}

// The length is capped at size because a fixed array may be full and carry no terminator: eight
// characters in a char[8] give a text of eight, while an earlier NUL ends it sooner.
QString boundedLatin1(const char* text, size_t size) {
    return QString::fromLatin1(text, int(strnlen(text, size)));
}

// The listing flags of the delete statement that select every kind of
// global, without the question before each (bit 0): the Symbols tree
// deletes the symbol the user chose in it, whatever its kind.
constexpr uint32_t DeleteEveryKind = 510;

} // namespace

WorkspaceAccess::WorkspaceAccess() {
    // Leaving here keeps m_handle null, which tells the destructor that there is no lock to
    // release and the readers that there is nothing to read.
    if (!engineIdle()) return;
    m_handle = mainWorkspace();
    if (m_handle) rwlock_read_lock(&m_handle->lock);
}

WorkspaceAccess::~WorkspaceAccess() {
    if (m_handle) rwlock_unlock(&m_handle->lock);
}

QVector<WorkspaceAccess::Global> WorkspaceAccess::globals() const {
    QVector<Global> list;
    // A set m_handle means the constructor found a bridge, which is why instance() is used here
    // without a null check.
    IdeSession_struct* session = m_handle ? CommandAction::instance()->ideSession() : nullptr;
    const int n = session ? ide_session_global_count(session) : 0;
    for (int i = 0; i < n; ++i) {
        char name[1024] = {};
        uint32_t kind = 0;
        uint64_t rows = 0, cols = 0, nonzeros = 0;
        int32_t complexFlag = 0, emptyFlag = 0;
        // A global whose query fails is skipped and the others keep their session index: if index
        // 1 of three fails, the list holds indexes 0 and 2, so a position in the list is no
        // substitute for Global::index.
        if (ide_session_global_info(session, uint32_t(i), name, &kind, &rows, &cols, &nonzeros,
                                    &complexFlag, &emptyFlag) == 0)
            list.append({i, QString::fromLatin1(name), kind});
    }
    return list;
}

ValueDescriptor* WorkspaceAccess::findValue(const QByteArray& name, bool globalsOnly, bool* isLocal,
                                            bool* asScalar) const {
    IdeSession_struct* session = m_handle ? CommandAction::instance()->ideSession() : nullptr;
    int32_t local = 0;
    int32_t scalar = 0;
    ValueDescriptor* value = session ? ide_session_find_value(session, name.constData(), &local,
                                                              &scalar, globalsOnly ? 1 : 0)
                                     : nullptr;
    // Without a session both flags come back false, so a caller need not set them beforehand.
    if (isLocal) *isLocal = local != 0;
    if (asScalar) *asScalar = scalar != 0;
    return value;
}

QString WorkspaceAccess::structTypeName(int symbolIndex) const {
    WorkspaceInfo* ws = m_handle ? m_handle->info : nullptr;
    const GlobalSymbolTable* table = ws ? ws->globals : nullptr;
    // Slot 0 of names is passed over, so index i reads slot i + 1 and count includes the extra
    // slot: with a count of 3, indexes 0 and 1 go on and 2 gives an empty name.
    if (!table || symbolIndex < 0 || uint32_t(symbolIndex) + 1 >= table->count) return QString();
    const GlobalSymbolRecord* record =
        global_symbol_record(ws, int64_t(table->names[symbolIndex + 1].record_offset));
    const StructDefList* defs = record ? struct_defs_working(ws) : nullptr;
    if (!defs) return QString();
    const uint32_t id = record->value.inl.st.def_id;
    for (int32_t i = 0; i < defs->count; ++i)
        if (defs->defs[i].id == id)
            return QString::fromLocal8Bit(
                defs->defs[i].name, int(strnlen(defs->defs[i].name, sizeof defs->defs[i].name)));
    return QString();
}

StructDefListRecord* WorkspaceAccess::structDefinitions() const {
    return m_handle ? struct_def_list_create(m_handle->info) : nullptr;
}

QVector<WorkspaceAccess::StructMember>
WorkspaceAccess::structMembers(const ValueDescriptor* structure, qint64 element) {
    QVector<StructMember> members;
    if (!structure || !structure->data || type_code(structure) != GSTRUCT) return members;
    const int count = structure->inl.st.members;
    // A structure whose rows times cols is 0 still counts as one element, so element 0 is accepted
    // and a higher one refused.
    if (count < 1 || element < 0 ||
        element >= std::max<int64_t>(1, structure->rows * structure->cols))
        return members;
    // The slots of one element lie together, element after element: with 4 members, element 5
    // starts at slot 20. The value pointers returned go into this array, so they last no longer
    // than the structure's data.
    const auto* slots_ = static_cast<const StructMemberSlot*>(structure->data) + element * count;
    members.reserve(count);
    for (int i = 0; i < count; ++i)
        members.append({boundedLatin1(slots_[i].name, sizeof slots_[i].name), slots_[i].type,
                        &slots_[i].value});
    return members;
}

QString WorkspaceAccess::missingValueText() {
    WorkspaceHandle_struct* handle = mainWorkspace();
    if (!handle || !handle->info) return QStringLiteral(".");
    const char* text = handle->info->missing_value_text;
    return boundedLatin1(text, sizeof handle->info->missing_value_text);
}

int WorkspaceAccess::deleteGlobals(const QString& name) {
    WorkspaceHandle_struct* workspace = engineIdle() ? mainWorkspace() : nullptr;
    if (name.isEmpty() || !workspace) return 0;
    // The scope ends only after delete_matching has returned its count, so the output hook stays
    // cleared for the whole deletion and is back for the caller.
    EngineHookScope hooks;
    hooks.clearOutputHook();
    return delete_matching(workspace->info, name.toLocal8Bit().constData(), DeleteEveryKind);
}

// The whole set is saved, so that one install in the destructor undoes setErrorHooks and
// clearOutputHook alike. Nested scopes must end in reverse order, on the thread that made them, or
// a set that is no longer wanted gets installed.
EngineHookScope::EngineHookScope() : m_saved(std::make_unique<HostHookSet>(get_thread_hooks())) {}

EngineHookScope::~EngineHookScope() {
    install_thread_hooks(*m_saved);
}

void EngineHookScope::setErrorHooks(TextHook errorText, RecordHook errorRecord) {
    set_error_hook(errorText);
    set_fmt_error_hook(errorRecord);
}

void EngineHookScope::clearOutputHook() {
    set_output_hook(nullptr);
}

void engineOutput(const QString& text) {
    call_output_hook(PreferencesData::instance().encode(text).constData());
}

void engineErrorOutput(const QString& text) {
    call_error_hook(PreferencesData::instance().encode(text).constData());
}
