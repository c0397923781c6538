/*
 * Hands the parent to QThread and adds no behaviour.
 */
#include "editor/sourceparser.h"

SourceParser::SourceParser(QObject* parent) : QThread(parent) {}
