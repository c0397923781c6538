/*
 * Builds the operator maps and mode icons from which the header's inline variables take their
 * values during static initialisation, and forwards the engine's two error hooks to whatever
 * receiver their slots hold at the time of the call.
 */
#include "pages/globaltables.h"

namespace OrvikTables {

QMap<int, QString> makeNumericOperators() {
    return {{0, QStringLiteral("=")},          {1, QStringLiteral("!=")},
            {2, QStringLiteral("<")},          {3, QStringLiteral("<=")},
            {4, QStringLiteral(">")},          {5, QStringLiteral(">=")},
            {6, QStringLiteral("Is Missing")}, {7, QStringLiteral("Is Not Missing")}};
}

QMap<int, QString> makeStringOperators() {
    return {{10, QStringLiteral("Contains")},    {11, QStringLiteral("Does Not Contain")},
            {12, QStringLiteral("Starts With")}, {13, QStringLiteral("Does Not Start With")},
            {14, QStringLiteral("Ends With")},   {15, QStringLiteral("Does Not End With")},
            {16, QStringLiteral("Is Empty")},    {17, QStringLiteral("Is Not Empty")},
            {18, QStringLiteral("Is Missing")},  {19, QStringLiteral("Is Not Missing")}};
}

QMap<int, QString> makeCategoryOperators() {
    // Starts from ids 10-19 and adds 8 and 9, twelve entries in all; QMap sorts by key, so
    // iteration yields Equals and Not Equals first.
    QMap<int, QString> map = makeStringOperators();
    map.insert(8, QStringLiteral("Equals"));
    map.insert(9, QStringLiteral("Not Equals"));
    return map;
}

ModeIcons makeModeIcons(const char* image, const char* mask, Utils::Theme::Color active) {
    const QString maskName = QString::fromLatin1(mask);
    return {Icon(QString::fromLatin1(image)),
            Icon({{maskName, Utils::Theme::IconsBaseColor}}, Icon::ToolBarStyle),
            Icon({{maskName, active}}, Icon::ToolBarStyle)};
}

void engineErrorHook(const char* text) {
    // An empty slot drops the text; calling an empty std::function would throw
    // std::bad_function_call.
    if (engineErrorSlot) engineErrorSlot(text);
}

void engineFmtErrorHook(const formatted_error* record) {
    if (engineFmtErrorSlot) engineFmtErrorSlot(record);
}

} // namespace OrvikTables
