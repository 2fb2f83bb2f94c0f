#include "Lib/GRBase/reader.h"
