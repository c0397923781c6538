// A header of an engine area that reads Qt: the check must refuse it.
#pragma once

#include <QtCore/QString>
