#include "levels/data_file_l3.hpp"

// The layouts of levels 101 to 120 are not written yet.
void DataFile_L3::WriteLevel(int) {}
