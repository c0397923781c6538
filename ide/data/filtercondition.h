// A row filter as Orvik text: the expression template with "%1" where the
// column's values go, the element-wise comparison operator and the
// right-hand side, for the column the condition tests.
#pragma once

#include <QtCore/QString>

struct FilterCondition {
    QString expression;
    QString comparison;
    QString value;
    int variableIndex = -1;
};
