#include "levels/data_file_l2.hpp"

// The layouts of levels 51 to 100 are not written yet.
void DataFile_L2::WriteLevel(int) {}
