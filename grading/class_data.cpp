/*
 * Holds the one loaded class and swaps in an empty one on request.
 */
#include "grading/class_data.h"

namespace grading {

ClassData Class{ClassData::InZeroedStorage{}};

void ResetClassData() { Class = ClassData{}; }

}  // namespace grading
