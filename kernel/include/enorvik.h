// The embedding interface: what a host (the IDE, the terminal programs, the
// package manager) calls to start and stop the engine, to create workspaces
// and to compile and run programs in them. A host drives it in this order:
// engine_global_init; optionally set_log_file, set_home_env_name and
// set_home_dir; the host hooks on the engine thread; engine_initialize;
// ORVIK_NewWorkspace; compilations, runs and ORVIK_FreeProgram;
// ORVIK_FreeWorkspace; engine_shutdown; engine_global_teardown.
//
// Every failing operation stores its engine error number in the calling
// thread's error slot (get_thread_error) and returns null, -1 or the number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine_global.h"
#include "hooks.h"
#include "rwlock.h"
#include "workspace.h"

constexpr uint32_t WORKSPACE_MAGIC = 0x7abcdef7;
constexpr uint32_t PROGRAM_MAGIC = 0x8abcdef8;
constexpr uint32_t FREED_MAGIC = 0x2fedcba2; // stamped on a handle as it is freed

// A workspace as the host holds it, from ORVIK_NewWorkspace to ORVIK_FreeWorkspace.
struct WorkspaceHandle_struct {
    RWLock_struct lock;
    uint32_t magic;
    WorkspaceInfo_struct* info; // the workspace record
};

struct CompiledProgram; // the compiler's compiled program record

struct ProgramInfo_struct {
    int32_t interrupt; // set by raise_program_interrupt
    // The compile and run flags of the program. They travel with the
    // compiled program record once the compiler keeps them there.
    int32_t readonly_compile;
    int32_t readonly_exec;
    int32_t alt_executer;
    CompiledProgram* cpd;
    WorkspaceHandle_struct* workspace; // the owning workspace
    char* source_dir;                  // while a compile ...WithPath runs: its source directory
};

// One compiled program bound to a workspace, from a compile or load
// operation to ORVIK_FreeProgram. Programs are freed before their workspace.
struct ProgramHandle_struct {
    RWLock_struct lock;
    uint32_t magic;
    ProgramInfo_struct* info;
};

// Process-wide settings of the configuration file: the last workspace
// created decides them.
struct ProcessSettings {
    int32_t outwidth;       // output line width, 0-256, default 256
    int32_t cache_elements; // `cache_size` kilobytes as 8-byte elements, default 4096
    int32_t exitlog;
    int32_t prompt_hist_num; // command history lines, default 500
    int32_t no_dlclose;      // dynamic libraries stay open at shutdown
    int32_t hex_tid;         // thread ids shown in hexadecimal
    int32_t gui_working_dir; // 1 cwd, 2 last
    int32_t dataloop_case;   // names in data loops are case-sensitive
    double fuzzy_tolerance;  // the comparison tolerance of the fuzzy comparisons
};
ProcessSettings& process_settings();

// Thread settings found at engine start; new workspaces copy them.
int32_t engine_max_threads();
int32_t engine_processor_count();

extern "C" {
// Engine start and shutdown. engine_initialize: 0, 482 already initialised,
// 483 no home directory, 488/85/489 the run-time procedure library
// "<home>liborvik.so" cannot be examined, is no regular file, or has no
// execute bit.
int engine_initialize();
void engine_shutdown();
int engine_is_initialized();

// Home directory (at most 1023 characters, kept with a trailing '/') and the
// name of its environment variable (at most 127 characters, default
// "ORVIKHOME26"); longer texts are refused with 486.
int set_home_dir(const char* path);
char* get_home_dir(char* buffer); // buffer of at least 1024 bytes
int set_home_env_name(const char* name);
char* get_home_env_name(char* buffer); // buffer of at least 128 bytes
// The home directory (under the variable's name), "KERNEL_VERSION",
// "KERNEL_RELEASE" or "KERNEL_TYPE", names compared without case: 0; else
// 471 null name, 472 empty name, 470 unknown name.
int get_system_value(char* value, const char* name);

// Workspaces and programs.
WorkspaceHandle_struct* ORVIK_NewWorkspace(const char* name);
void ORVIK_FreeWorkspace(WorkspaceHandle_struct* wh);
void ORVIK_FreeProgram(ProgramHandle_struct* ph);
// Fills a zeroed workspace record with its defaults and the configuration
// file; 0 or the engine error (also stored for the thread).
int ORVIK_CreateWorkspace(WorkspaceInfo_struct* info);
char* get_workspace_name(WorkspaceHandle_struct* wh, char* buffer);
void set_workspace_name(WorkspaceHandle_struct* wh, const char* name);
void set_program_alt_executer(ProgramHandle_struct* ph);
void clear_program_alt_executer(ProgramHandle_struct* ph);
void remove_used_files_list(WorkspaceInfo_struct* ws);

// Compile, load, save and run.
ProgramHandle_struct* ORVIK_CompileString(WorkspaceHandle_struct* wh, const char* text,
                                          int readonly_compile, int readonly_exec);
// The same with the directory the text came from: relative paths in it
// resolve against source_dir, as in ORVIK_CompileFileWithPath (null: none).
ProgramHandle_struct* ORVIK_CompileStringWithPath(WorkspaceHandle_struct* wh, const char* text,
                                                  int readonly_compile, int readonly_exec,
                                                  const char* source_dir);
ProgramHandle_struct* ORVIK_CompileEmpty(WorkspaceHandle_struct* wh, int readonly_exec);
ProgramHandle_struct* ORVIK_CompileFile(WorkspaceHandle_struct* wh, const char* path,
                                        int readonly_compile, int readonly_exec);
ProgramHandle_struct* ORVIK_CompileFileWithPath(WorkspaceHandle_struct* wh, const char* path,
                                                int readonly_compile, int readonly_exec,
                                                const char* source_dir);
ProgramHandle_struct* ORVIK_CompileStringViaFile(WorkspaceHandle_struct* wh, const char* text,
                                                 int readonly_compile, int readonly_exec);
ProgramHandle_struct* ORVIK_CompileExpression(WorkspaceHandle_struct* wh, const char* text,
                                              int readonly_compile, int readonly_exec);
ProgramHandle_struct* ORVIK_LoadCompiledFile(WorkspaceHandle_struct* wh, const char* path);
ProgramHandle_struct* ORVIK_LoadProgramImage(WorkspaceHandle_struct* wh, const void* image);
// The same with the image's length: nothing past length bytes is read.
ProgramHandle_struct* ORVIK_LoadProgramImageN(WorkspaceHandle_struct* wh, const void* image,
                                              size_t length);
WorkspaceHandle_struct* ORVIK_OpenCompiledFile(const char* path);
int read_compiled_file_workspace_name(const char* path, char* name);
int ORVIK_SaveProgram(ProgramHandle_struct* ph, const char* path);
int ORVIK_SaveWorkspace(WorkspaceHandle_struct* wh, const char* path);
int ORVIK_Execute(ProgramHandle_struct* ph);
int ORVIK_ExecuteProfiled(ProgramHandle_struct* ph, FILE* profile, int flag);
int ORVIK_ExecuteProfiledTimed(ProgramHandle_struct* ph, FILE* profile);
}
