// A fast reader of the JSON profile for ProfileData: one pass over the bytes
// straight into the records, without a document tree. It takes only plain
// input (ASCII, no repeated top-level members, moderate nesting) and
// declines anything else, so that the caller reads it with Qt's parser,
// whose error texts the view shows.
#pragma once

#include <QtCore/QByteArray>

class ProfileData;

// Fills the session values, file table and record lists of a cleared
// ProfileData (maxLineSelfMs included); false when it declines the input,
// with the data then to be cleared again.
bool readProfileJson(const QByteArray& bytes, ProfileData& data);
