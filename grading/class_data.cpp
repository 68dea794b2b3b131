#include "grading/class_data.h"

namespace grading {

ClassData Class;

void ResetClassData() { Class = ClassData{}; }

}  // namespace grading
