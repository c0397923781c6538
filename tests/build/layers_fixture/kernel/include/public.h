// An engine header the fixture's high layer may read.
#pragma once
