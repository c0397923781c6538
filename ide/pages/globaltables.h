// The IDE's fixed tables: built once during static initialisation, before
// main, and read-only afterwards (except the two engine error-hook slots,
// which the engine's users fill). Inline variables, so each exists once in
// the program however many files include this header.
#pragma once

#include <QtCore/QChar>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QKeySequence>

#include <functional>
#include <vector>

#include "framework/icons/icon.h"
#include "pages/documentstate.h"
#include "preferences/preferencesdata.h"

struct formatted_error;

namespace OrvikTables {

// The file-list menus of the main window (Run, Debug, Edit).
inline const QString runCurrentFileLabel =
    QStringLiteral("Current File\t") +
    QKeySequence(QStringLiteral("Ctrl+R")).toString(QKeySequence::NativeText);
inline const QString debugCurrentFileLabel =
    QStringLiteral("Current File\t") +
    QKeySequence(QStringLiteral("Ctrl+D")).toString(QKeySequence::NativeText);
inline const QString addToListLabel = QStringLiteral("Add to List");

// Group headings of the command page's history tree.
inline const QString historyToday = QStringLiteral("Today");
inline const QString historyLastWeek = QStringLiteral("Last Week");
inline const QString historyLastMonth = QStringLiteral("Last Month");
inline const QString historyArchived = QStringLiteral("Archived");

// Orvik source files ("src", "sdf", "dec", "oss", "g", "prg", "ext", "e";
// "g" is what the engine's autoload reads) and the project view's file
// filters: the source extensions, then (once the data import dialogs exist)
// the extensions their catalogue accepts, then "plot" and "ocg". The
// preferences store owns both, since SrcProjectViewFilters defaults to the
// filters joined with ", ".
inline const QStringList& sourceFileExtensions = PreferencesData::sourceFileExtensions;
inline const QStringList& projectViewFileFilters = PreferencesData::projectViewFileFilters;

// The data filters' operators by id: numeric 0-7, string 10-19, and for
// categories 8 and 9 besides the string ones.
QMap<int, QString> makeNumericOperators();
QMap<int, QString> makeStringOperators();
QMap<int, QString> makeCategoryOperators();
inline const QMap<int, QString> numericOperators = makeNumericOperators();
inline const QMap<int, QString> stringOperators = makeStringOperators();
inline const QMap<int, QString> categoryOperators = makeCategoryOperators();

inline const QString columnChooserPlaceholder = QStringLiteral("Select column(s)...");

// Names of the column types by columnType code.
inline const QMap<int, QString> columnTypeNames = {{0, QStringLiteral("String")},
                                                   {1, QStringLiteral("Numeric")},
                                                   {2, QStringLiteral("Category")},
                                                   {3, QStringLiteral("Date")}};

// The code-analysis messages that the source document shows under the caret
// (37 is listed twice, as the analyser's table has it).
inline const std::vector<qint64> codeAnalysisMessages = {1,  32, 29, 35, 30, 37, 5, 38,
                                                         33, 36, 37, 39, 40, 34, 41};

// Background of the file search's matches.
inline const QString searchHighlightColor = QStringLiteral("#ffffaa");

// The three icons of each mode: the classic picture, the flat mask in the
// base colour and the flat mask in the mode's active colour.
struct ModeIcons {
    Icon classic;
    Icon flat;
    Icon flatActive;
};
ModeIcons makeModeIcons(const char* image, const char* mask, Utils::Theme::Color active);
inline const ModeIcons commandModeIcons = makeModeIcons(
    ":/images/command.png", ":/images/command.png", Utils::Theme::IconsModeCommandActiveColor);
inline const ModeIcons editModeIcons = makeModeIcons(":/utils/images/qtc/mode/mode_edit.png",
                                                     ":/utils/images/qtc/mode/mode_edit_mask.png",
                                                     Utils::Theme::IconsModeEditActiveColor);
inline const ModeIcons dataModeIcons = makeModeIcons(
    ":/images/data_page.png", ":/images/data_page.png", Utils::Theme::IconsModeDataActiveColor);
inline const ModeIcons debugModeIcons = makeModeIcons(":/utils/images/qtc/mode/mode_debug.png",
                                                      ":/utils/images/qtc/mode/mode_debug_mask.png",
                                                      Utils::Theme::IconsModeDebugActiveColor);
inline const ModeIcons graphicsModeIcons = makeModeIcons(
    ":/images/graph.png", ":/images/graph.png", Utils::Theme::IconsModeGraphicsActiveColor);
inline const ModeIcons helpModeIcons = makeModeIcons(":/utils/images/qtc/mode/mode_help.png",
                                                     ":/utils/images/qtc/mode/mode_help_mask.png",
                                                     Utils::Theme::IconsModeHelpActiveColor);

// Icons of the framework's widgets: the clear button of filter fields and
// history completers, a close and an extension icon.
inline const Icon editClearIcon({{QStringLiteral(":/utils/images/qtc/editclear.png"),
                                  Utils::Theme::PanelTextColorMid}},
                                Icon::Tint);
inline const Icon
    closeIcon({{QStringLiteral(":/utils/images/qtc/close.png"), Utils::Theme::PanelTextColorDark}},
              Icon::Tint);
inline const Icon extensionIcon({{QStringLiteral(":/utils/images/qtc/extension.png"),
                                  Utils::Theme::IconsBaseColor}},
                                Icon::ToolBarStyle);

// The delimiters that the CSV dialect sniffer tries, in order.
inline const QList<QChar> csvDelimiterCandidates = {
    QLatin1Char(','), QLatin1Char('\t'), QLatin1Char(';'), QLatin1Char(' '), QLatin1Char(':')};

// Where the engine's error output and formatted errors go: the bridge, the
// debugger page, the evaluators and the import readers put their receivers
// here; the two hook functions, installed as the engine's hooks, forward.
inline std::function<void(const char*)> engineErrorSlot;
inline std::function<void(const formatted_error*)> engineFmtErrorSlot;
void engineErrorHook(const char* text);
void engineFmtErrorHook(const formatted_error* record);

inline const int documentStateTypeId = registerDocumentState();

} // namespace OrvikTables
