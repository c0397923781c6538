// The parts of the annotation commands: the record's initial state, its
// style from a plotAnnotation structure, shape codes and point pairs.
#pragma once

#include <vector>

#include "graph_records.h"
#include "value.h"

// All zero but lineStyle -1 and lineWidth -1 (keep the receiver's defaults).
void annotation_record_init(plotAnnotation* a);
void annotation_style_from_struct(plotAnnotation* a, const ValueDescriptor* style);
// A text by its beginning ("ellipse" 1, "rectangle" 0, "line" or "arrow" 2)
// or a number; false when neither.
bool annotation_shape_code(const ValueDescriptor* v, int32_t* code);
// count (x, y) pairs from the first columns of xs and ys.
void annotation_points_from_values(std::vector<plotPoint>* out, const ValueDescriptor* xs,
                                   const ValueDescriptor* ys, int64_t count);
