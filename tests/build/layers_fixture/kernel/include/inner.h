// An engine header no layer of the fixture may read.
#pragma once
