/*
 * Holds the loaded class and sizes its storage from the counts already set in it.
 */
#include "grading/class_data.h"

namespace grading {

ClassData Class{ClassData::InZeroedStorage{}};

void ResetClassData() { Class = ClassData{}; }

void SizeClass(ClassData& cls) {
  // With 30 students this makes 31 entries, so index 30 is valid.
  cls.Students.resize(static_cast<std::size_t>(cls.StudentCount) + 1);
  for (ScoreTable* t : {&cls.RawTable, &cls.ProcessedTable, &cls.ConvertedTable})
    SizeTable(*t, cls.TestCount, cls.StudentCount);
}

}  // namespace grading
